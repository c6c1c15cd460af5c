#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// One output file of a program. It is checked before any work starts, so
// that a long run is not lost to a typo, and a regular file is replaced
// through a temporary file beside it and a rename, so that an existing file
// is never left half-written: the temporary file is forced to the disk
// before the rename and the folder after it. A device or pipe (/dev/null, /dev/stdout, a
// FIFO) is written in place, since renaming over it would replace the
// device itself.
class Ausgabedatei
{
public:
    Ausgabedatei() = default;
    Ausgabedatei(std::string option, std::string pfad);

    bool gesetzt() const { return !pfad_.empty(); }
    const std::string &pfad() const { return pfad_; }
    const std::string &option() const { return option_; }

    // Empty when the file can be written; else a message naming the option.
    std::string pruefen();
    // True when both name the same regular file (after pruefen()).
    bool gleich(const Ausgabedatei &andere) const;

    // Writes through schreiber(path), which returns false on failure with
    // errno set to the failed call's error. Returns an empty string or a
    // message naming the option, the file and that error.
    std::string schreiben(const std::function<bool(const std::string &)> &schreiber) const;

    // For a file written piece by piece over a run: beginnen() makes the
    // temporary file (or names the device) that the pieces go to, and
    // abschliessen() renames it into place, or removes it when gut is false;
    // fehlernummer, the errno of the failed write, goes into the message.
    std::string beginnen(std::string &arbeitspfad) const;
    std::string abschliessen(const std::string &arbeitspfad, bool gut, int fehlernummer = 0) const;

private:
    std::string fehlschlag(int fehlernummer = 0) const;

    std::string option_;
    std::string pfad_;
    std::string ziel_; // the file actually written, links and ".." resolved
    bool direkt_ = false;
    mode_t modus_ = 0; // permissions of the new file
};

// Makes a folder for outputs, with its parents, unless it exists; empty
// when it is (then) a writable folder, else a message naming the option.
std::string ordnerVorbereiten(const std::string &option, const std::string &pfad);

// Temporary files in the making, so that a signal that ends the program
// can remove them (async-signal-safe: unlink only).
void temporaereDateienEntfernen();

// Writes text or bytes to the file at pfad (a temporary file of
// Ausgabedatei, or a device); false when it fails, errno then the failed
// call's error.
bool textDateiSchreiben(const std::string &pfad, const std::string &text);
bool datenDateiSchreiben(const std::string &pfad, const char *daten, std::size_t laenge);
// Closes aus after writing (gut: the writes succeeded); false when a write
// or the close failed, errno then the first failure's.
bool dateiSchliessen(std::FILE *aus, bool gut);

// Checks every output that is set (pruefen) and that no two name the same
// file. Empty when all can be written; else the message, and in status 1
// (an output that cannot be written) or 2 (two options naming one file).
std::string ausgabenPruefen(const std::vector<Ausgabedatei *> &ausgaben, int &status);
