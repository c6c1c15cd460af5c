/*
 * Reads a text held in memory one line at a time and builds the messages for faulty input. zeile()
 * moves a position forward and counts lines, and every fehler and fehltZeile message starts with
 * the reader's name and that count. The free helpers turn a character or a piece of a line into
 * printable text for these messages. gitterzeileLesen checks one row of grid digits against the
 * expected width before it appends the row.
 */
#include "textleser.h"

#include <cstdio>

bool Textleser::zeile(std::string_view &z)
{
    if (amEnde())
        return false;
    const std::size_t ende = text.find('\n', stelle);
    // Without a '\n' the line runs to the end of the text; e.g. text "ab" at stelle 0 gives laenge
    // 2.
    const std::size_t laenge = (ende == std::string_view::npos ? text.size() : ende) - stelle;
    z = text.substr(stelle, laenge);
    // The +1 skips the '\n'. On a last line without one, stelle ends one past text.size(), which
    // amEnde() still treats as the end.
    stelle += laenge + 1;
    ++zeilennummer;
    return true;
}

std::string Textleser::fehler(const std::string &was) const
{
    return name + ": line " + std::to_string(zeilennummer) + ": " + was;
}

std::string Textleser::fehler(std::size_t spalte, const std::string &was) const
{
    return name + ": line " + std::to_string(zeilennummer) + ", column " + std::to_string(spalte) + ": " +
           was;
}

std::string Textleser::fehltZeile(const std::string &erwartet) const
{
    // No line was read, so the missing line is the one after zeilennummer.
    return name + ": line " + std::to_string(zeilennummer + 1) + ": expected " + erwartet +
           ", found the end of the file";
}

std::string zeichenbeschreibung(char c)
{
    if (c == '\r')
        return "a carriage return (lines must end in a bare newline)";
    if (c == '\t')
        return "a tab";
    if (c == ' ')
        return "a blank";
    // Printable ASCII after the blank, up to '~'.
    if (c > ' ' && c < 127)
        return std::string("'") + c + "'";
    char text[16];
    // Any other byte goes through unsigned char so that the hex form has two digits, e.g. byte
    // 0x80 even where char is signed.
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned char>(c));
    return text;
}

std::string auszug(std::string_view s)
{
    constexpr std::size_t hoechstens = 40;
    std::string a;
    for (std::size_t i = 0; i < s.size() && i < hoechstens; ++i)
        a += (s[i] >= ' ' && s[i] < 127) ? s[i] : '?';
    // A line longer than 40 characters is cut to 40 and marked with "...".
    return "'" + a + (s.size() > hoechstens ? "...'" : "'");
}

std::string gitterzeileLesen(const Textleser &l, std::string_view zeile, int spalten,
                             const std::string &wieZeile, std::vector<std::int8_t> &zellen)
{
    const std::string anzahl =
        std::to_string(spalten) + " digits 0, 1 or 2" + (wieZeile.empty() ? "" : " " + wieZeile);
    if (zeile.empty())
        return l.fehler("empty line, expected " + anzahl);
    // Characters are checked before the length, so a row with a stray character reports its
    // 1-based column even if its length is also wrong.
    for (std::size_t i = 0; i < zeile.size(); ++i) {
        const char c = zeile[i];
        if (c < '0' || c > '2')
            return l.fehler(i + 1, "expected 0, 1 or 2, found " + zeichenbeschreibung(c));
    }
    if (zeile.size() != static_cast<std::size_t>(spalten))
        return l.fehler(std::to_string(zeile.size()) + " digits, expected " + anzahl);
    for (const char c : zeile)
        zellen.push_back(static_cast<std::int8_t>(c - '0'));
    return {};
}
