/*
 * Checks output paths before a run and writes them so that an existing file is replaced whole or
 * not at all. pruefen resolves a path to the file actually written and decides between rename and
 * in-place writing; ausgabenPruefen runs it over all outputs and rejects two that resolve to one
 * file. A write goes beginnen, then the caller's writer, then abschliessen: a temporary file
 * beside the target is recorded in a fixed table for signal-time cleanup, synced, renamed over the
 * target, and the folder is synced. beginnen relies on ziel_, direkt_ and modus_ that only pruefen
 * sets, so pruefen comes first.
 */
#include "ausgabedatei.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The part before the last slash: "a/b" gives "a", "b" gives ".", "/b" gives "/".
std::string ordnerVon(const std::string &pfad)
{
    const auto schnitt = pfad.rfind('/');
    if (schnitt == std::string::npos)
        return ".";
    return schnitt == 0 ? "/" : pfad.substr(0, schnitt);
}

// A path ending in a slash gives an empty name, which pruefen reports as naming no file.
std::string nameVon(const std::string &pfad)
{
    const auto schnitt = pfad.rfind('/');
    return schnitt == std::string::npos ? pfad : pfad.substr(schnitt + 1);
}

// Empty when realpath fails, with errno left as realpath set it.
std::string echterPfad(const std::string &pfad)
{
    char *echt = realpath(pfad.c_str(), nullptr);
    if (!echt)
        return {};
    std::string ergebnis(echt);
    std::free(echt);
    return ergebnis;
}

// Fixed slots of plain char arrays, which a signal handler may read: the
// temporary files that exist at this moment.
constexpr int plaetze = 64;
// A slot is free when its first char is zero; merken skips a path of 4096 chars or more, and
// records nothing when all 64 slots are taken.
char offen[plaetze][4096];
std::mutex offenSperre;

void merken(const std::string &pfad)
{
    const std::lock_guard<std::mutex> sperre(offenSperre);
    if (pfad.size() >= sizeof offen[0])
        return;
    for (auto &platz : offen)
        if (!platz[0]) {
            std::memcpy(platz, pfad.c_str(), pfad.size() + 1);
            return;
        }
}

void vergessen(const std::string &pfad)
{
    const std::lock_guard<std::mutex> sperre(offenSperre);
    // Clears every slot holding the path, so a duplicate entry is cleared too.
    for (auto &platz : offen)
        if (pfad == platz)
            platz[0] = '\0';
}

// Forces what was written to a path (a file or a folder's entries) onto the
// disk: a file before its rename, the folder after it, so that a crash or a
// lost power leaves the old file or the new one, never an empty one.
bool aufPlatte(const std::string &pfad, bool ordner)
{
    const int fd = open(pfad.c_str(), O_RDONLY | O_CLOEXEC | (ordner ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool gut = fsync(fd) == 0;
    // The error of a failed fsync (a full disk may show only here), not
    // of the close after it.
    const int nummer = errno;
    const bool zu = close(fd) == 0;
    if (!gut)
        errno = nummer;
    return gut && zu;
}

} // namespace

// Takes no lock: a signal handler must not wait on the mutex.
void temporaereDateienEntfernen()
{
    for (auto &platz : offen)
        if (platz[0])
            unlink(platz);
}

Ausgabedatei::Ausgabedatei(std::string option, std::string pfad)
    : option_(std::move(option)), pfad_(std::move(pfad))
{
}

std::string Ausgabedatei::pruefen()
{
    const std::string o = option_ + ": ";
    struct stat info {};
    // umask can only be read by setting it, so it is set to 0 and put back; umask 022 gives modus_
    // 0644.
    const mode_t maske = umask(0);
    umask(maske);
    modus_ = 0666 & ~maske;

    if (stat(pfad_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return o + "'" + pfad_ + "' is a directory";
        if (access(pfad_.c_str(), W_OK) != 0)
            return o + "'" + pfad_ + "' is not writable";
        // A device or FIFO: no resolving and no permissions, it is written in place.
        if (!S_ISREG(info.st_mode)) {
            ziel_ = pfad_;
            direkt_ = true;
            return {};
        }
        ziel_ = echterPfad(pfad_);
        if (ziel_.empty())
            return o + "cannot write '" + pfad_ + "': " + std::strerror(errno);
        // An existing file keeps its own permission bits, special bits included.
        modus_ = info.st_mode & 07777;
    } else if (errno == ENOENT || errno == ENOTDIR) {
        const std::string ordner = ordnerVon(pfad_);
        if (stat(ordner.c_str(), &info) != 0)
            return o + "folder '" + ordner + "' does not exist";
        if (!S_ISDIR(info.st_mode))
            return o + "'" + ordner + "' is not a folder";
        if (nameVon(pfad_).empty())
            return o + "'" + pfad_ + "' names no file";
        // Resolving the folder lets two spellings of one new file compare equal in gleich.
        ziel_ = echterPfad(ordner) + "/" + nameVon(pfad_);
    } else {
        return o + "cannot write '" + pfad_ + "': " + std::strerror(errno);
    }
    const std::string ordner = ordnerVon(ziel_);
    // Write and search rights on the folder are needed to create the temporary file and rename it
    // there.
    if (access(ordner.c_str(), W_OK | X_OK) != 0)
        return o + "folder '" + ordner + "' is not writable";
    return {};
}

bool Ausgabedatei::gleich(const Ausgabedatei &andere) const
{
    // Files written in place never count as the same, so two outputs may both go to one device.
    return gesetzt() && andere.gesetzt() && !direkt_ && !andere.direkt_ && ziel_ == andere.ziel_;
}

std::string Ausgabedatei::fehlschlag(int fehlernummer) const
{
    return option_ + ": cannot write '" + pfad_ + "'" + (fehlernummer ? std::string(": ") + std::strerror(fehlernummer) : "");
}

std::string Ausgabedatei::beginnen(std::string &arbeitspfad) const
{
    if (direkt_) {
        arbeitspfad = ziel_;
        return {};
    }
    // mkstemp replaces the six X in place, so arbeitspfad ends up naming the created file.
    arbeitspfad = ziel_ + ".XXXXXX";
    const int fd = mkstemp(arbeitspfad.data());
    if (fd < 0)
        return fehlschlag(errno);
    merken(arbeitspfad);
    // mkstemp creates the file private; give it the permissions it would
    // have had (or had before).
    const bool gut = fchmod(fd, modus_) == 0;
    // Saved before close, which may change errno.
    const int nummer = errno;
    close(fd);
    if (!gut) {
        // A failed chmod removes the temporary file again and forgets it.
        abschliessen(arbeitspfad, false);
        return fehlschlag(nummer);
    }
    return {};
}

std::string Ausgabedatei::abschliessen(const std::string &arbeitspfad, bool gut, int fehlernummer) const
{
    if (direkt_)
        return gut ? std::string() : fehlschlag(fehlernummer);
    // Synced before the rename; either failure turns gut false with that call's errno.
    if (gut && (!aufPlatte(arbeitspfad, false) || std::rename(arbeitspfad.c_str(), ziel_.c_str()) != 0)) {
        gut = false;
        fehlernummer = errno;
    }
    if (gut) {
        // After a successful rename the temporary name no longer exists; a failed folder sync is
        // reported although the file is already in place.
        vergessen(arbeitspfad);
        return aufPlatte(ordnerVon(ziel_), true) ? std::string() : fehlschlag(errno);
    }
    // The failed temporary file is removed, then dropped from the table.
    std::remove(arbeitspfad.c_str());
    vergessen(arbeitspfad);
    return fehlschlag(fehlernummer);
}

std::string Ausgabedatei::schreiben(const std::function<bool(const std::string &)> &schreiber) const
{
    std::string arbeitspfad;
    if (std::string f = beginnen(arbeitspfad); !f.empty())
        return f;
    const bool gut = schreiber(arbeitspfad);
    // errno is read straight after the writer, before anything can change it.
    return abschliessen(arbeitspfad, gut, gut ? 0 : errno);
}

std::string ordnerVorbereiten(const std::string &option, const std::string &pfad)
{
    struct stat info {};
    std::string weg;
    // Each missing parent in turn, as mkdir -p does.
    for (std::size_t schnitt = 0; schnitt != std::string::npos;) {
        schnitt = pfad.find('/', schnitt + 1);
        weg = pfad.substr(0, schnitt);
        if (weg.empty() || stat(weg.c_str(), &info) == 0)
            continue;
        if (mkdir(weg.c_str(), 0777) != 0) {
            // EEXIST: the folder appeared between stat and mkdir, which is fine.
            if (errno != EEXIST)
                return option + ": cannot create folder '" + weg + "': " + std::strerror(errno);
        } else if (!aufPlatte(ordnerVon(weg), true)) {
            // The new folder's entry too, or its files could vanish with it.
            return option + ": cannot create folder '" + weg + "': " + std::strerror(errno);
        }
    }
    // Also catches a component that existed but is not a folder.
    if (stat(pfad.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return option + ": '" + pfad + "' is not a folder";
    if (access(pfad.c_str(), W_OK | X_OK) != 0)
        return option + ": folder '" + pfad + "' is not writable";
    return {};
}

bool dateiSchliessen(std::FILE *aus, bool gut)
{
    // Saved before fclose so a failed write's errno survives the close.
    const int nummer = errno;
    const bool zu = std::fclose(aus) == 0;
    if (!gut)
        errno = nummer;
    return gut && zu;
}

bool datenDateiSchreiben(const std::string &pfad, const char *daten, std::size_t laenge)
{
    std::FILE *aus = std::fopen(pfad.c_str(), "wb");
    if (!aus)
        return false;
    // A short write counts as failure.
    return dateiSchliessen(aus, std::fwrite(daten, 1, laenge, aus) == laenge);
}

bool textDateiSchreiben(const std::string &pfad, const std::string &text)
{
    return datenDateiSchreiben(pfad, text.data(), text.size());
}

std::string ausgabenPruefen(const std::vector<Ausgabedatei *> &ausgaben, int &status)
{
    // status names the stage being checked, so any message returned carries its stage.
    status = 1;
    for (Ausgabedatei *d : ausgaben)
        if (d->gesetzt())
            if (std::string f = d->pruefen(); !f.empty())
                return f;
    // Two spellings of one file would have one output overwrite the other.
    status = 2;
    // Each pair once; the message names the later option first.
    for (std::size_t i = 0; i < ausgaben.size(); ++i)
        for (std::size_t j = i + 1; j < ausgaben.size(); ++j)
            if (ausgaben[i]->gleich(*ausgaben[j]))
                return ausgaben[j]->option() + ": the same file as " + ausgaben[i]->option();
    status = 0;
    return {};
}
