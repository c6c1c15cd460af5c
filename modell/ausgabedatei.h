#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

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

    // Writes through schreiber(path), which returns false on failure.
    // Returns an empty string or a message naming the option and the file.
    std::string schreiben(const std::function<bool(const std::string &)> &schreiber) const;

    // For a file written piece by piece over a run: beginnen() makes the
    // temporary file (or names the device) that the pieces go to, and
    // abschliessen() renames it into place, or removes it when gut is false.
    std::string beginnen(std::string &arbeitspfad) const;
    std::string abschliessen(const std::string &arbeitspfad, bool gut) const;

private:
    std::string fehlschlag() const;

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
