#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Line by line through a text held in memory, counting lines for the
// messages. Lines end in '\n'; the last line may lack it (a file whose
// final newline an editor dropped still reads). Nothing else is special:
// a '\r' stays in the line and is then refused as a character there.
class Textleser
{
public:
    Textleser(std::string_view text, const std::string &name) : text(text), name(name) {}

    // The next line without its '\n'; false at the end of the text.
    bool zeile(std::string_view &z);
    bool amEnde() const { return stelle >= text.size(); }
    // The number of the line last read (1 for the first); the line to come
    // before the first read.
    int nummer() const { return zeilennummer; }
    std::size_t rest() const { return text.size() - stelle; }

    // "name: line n: was", for the line last read.
    std::string fehler(const std::string &was) const;
    // "name: line n, column s: was"
    std::string fehler(std::size_t spalte, const std::string &was) const;
    // "name: line n: expected ..., found the end of the file", for a line
    // that should come and does not.
    std::string fehltZeile(const std::string &erwartet) const;

private:
    std::string_view text;
    const std::string &name;
    std::size_t stelle = 0;
    int zeilennummer = 0;
};

// A character for a message: 'x' for a printable one, else its name or
// its byte value.
std::string zeichenbeschreibung(char c);
// A piece of a line for a message: printable ASCII only, at most a few
// dozen characters.
std::string auszug(std::string_view s);

// Appends the territories of one row of digits 0, 1, 2 to zellen; a
// message (through l) when the row holds another character or has not
// exactly spalten of them. wieZeile tells where the row length came from
// ("as line 1", "the columns").
std::string gitterzeileLesen(const Textleser &l, std::string_view zeile, int spalten,
                             const std::string &wieZeile, std::vector<std::int8_t> &zellen);
