// tollwut-batch: runs the model without any window, as the window's run loop
// does when nobody touches anything, and writes the counts of every step.

#include "fuchsmodell.h"
#include "gitterbild.h"
#include "optionen.h"

#include <QImage>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fehler(int status, const std::string &text)
{
    std::fprintf(stderr, "tollwut-batch: %s\n", text.c_str());
    return status;
}

std::string ordnerVon(const std::string &pfad)
{
    const auto schnitt = pfad.rfind('/');
    if (schnitt == std::string::npos)
        return ".";
    return schnitt == 0 ? "/" : pfad.substr(0, schnitt);
}

std::string nameVon(const std::string &pfad)
{
    const auto schnitt = pfad.rfind('/');
    return schnitt == std::string::npos ? pfad : pfad.substr(schnitt + 1);
}

std::string echterPfad(const std::string &pfad)
{
    char *echt = realpath(pfad.c_str(), nullptr);
    if (!echt)
        return {};
    std::string ergebnis(echt);
    std::free(echt);
    return ergebnis;
}

// One output file. A regular file is replaced through a temporary file
// beside it, so an existing file is never left half-written; a device or
// pipe (/dev/null, /dev/stdout, a FIFO) is written in place, since
// renaming over it would replace the device itself.
struct Ausgabe
{
    const char *option = nullptr;
    std::string pfad;
    std::string ziel;  // the file actually written, links and ".." resolved
    bool direkt = false;
    mode_t modus = 0;  // permissions of the new file
};

// Checked before the run starts, so a long run is not lost to a typo.
std::string vorbereiten(Ausgabe &a)
{
    const std::string o = std::string(a.option) + ": ";
    struct stat info {};
    const mode_t maske = umask(0);
    umask(maske);
    a.modus = 0666 & ~maske;

    if (stat(a.pfad.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return o + "'" + a.pfad + "' is a directory";
        if (access(a.pfad.c_str(), W_OK) != 0)
            return o + "'" + a.pfad + "' is not writable";
        if (!S_ISREG(info.st_mode)) {
            a.ziel = a.pfad;
            a.direkt = true;
            return {};
        }
        a.ziel = echterPfad(a.pfad);
        if (a.ziel.empty())
            return o + "cannot write '" + a.pfad + "': " + std::strerror(errno);
        a.modus = info.st_mode & 07777;
    } else if (errno == ENOENT || errno == ENOTDIR) {
        const std::string ordner = ordnerVon(a.pfad);
        if (stat(ordner.c_str(), &info) != 0)
            return o + "folder '" + ordner + "' does not exist";
        if (!S_ISDIR(info.st_mode))
            return o + "'" + ordner + "' is not a folder";
        if (nameVon(a.pfad).empty())
            return o + "'" + a.pfad + "' names no file";
        a.ziel = echterPfad(ordner) + "/" + nameVon(a.pfad);
    } else {
        return o + "cannot write '" + a.pfad + "': " + std::strerror(errno);
    }
    const std::string ordner = ordnerVon(a.ziel);
    if (access(ordner.c_str(), W_OK | X_OK) != 0)
        return o + "folder '" + ordner + "' is not writable";
    return {};
}

template <typename Schreiber>
std::string schreiben(const Ausgabe &a, Schreiber schreiber)
{
    const std::string misslungen = std::string(a.option) + ": cannot write '" + a.pfad + "'";
    if (a.direkt)
        return schreiber(a.ziel) ? std::string() : misslungen;

    std::string vorlage = a.ziel + ".XXXXXX";
    const int fd = mkstemp(vorlage.data());
    if (fd < 0)
        return misslungen + ": " + std::strerror(errno);
    // mkstemp creates the file private; give it the permissions it would
    // have had (or had before).
    const bool gut = fchmod(fd, a.modus) == 0;
    close(fd);
    if (!gut || !schreiber(vorlage) || std::rename(vorlage.c_str(), a.ziel.c_str()) != 0) {
        std::remove(vorlage.c_str());
        return misslungen;
    }
    return {};
}

bool gitterSchreiben(const std::string &pfad, const Fuchsmodell &m)
{
    std::FILE *aus = std::fopen(pfad.c_str(), "wb");
    if (!aus)
        return false;
    int **g = m.aktuell();
    std::string zeile(static_cast<std::size_t>(m.spalten) + 1, '\n');
    bool gut = true;
    for (int y = 0; y < m.zeilen && gut; ++y) {
        for (int x = 0; x < m.spalten; ++x)
            zeile[static_cast<std::size_t>(x)] = static_cast<char>('0' + g[x][y]);
        gut = std::fwrite(zeile.data(), 1, zeile.size(), aus) == zeile.size();
    }
    return std::fclose(aus) == 0 && gut;
}

// One byte per pixel with the three territory colours as palette: a quarter
// of the memory of a full-colour picture, which matters at 16000 x 16000.
void bildZeichnen(QImage &bild, const Fuchsmodell &m)
{
    constexpr int zelle = 4;
    int **g = m.aktuell();
    for (int y = 0; y < m.zeilen; ++y) {
        uchar *zeile = bild.scanLine(y * zelle);
        for (int x = 0; x < m.spalten; ++x)
            std::memset(zeile + x * zelle, g[x][y], zelle);
        for (int i = 1; i < zelle; ++i)
            std::memcpy(bild.scanLine(y * zelle + i), zeile, static_cast<std::size_t>(bild.width()));
    }
}

bool zeileSchreiben(unsigned schritt, const Fuchsmodell &m)
{
    const Fuchsmodell::Zaehlung z = m.zaehlen();
    return std::printf("%u,%d,%d,%d,%g\n", schritt, z.gesund, z.infiziert, z.tot, m.anteil(z.infiziert)) > 0
           && std::fflush(stdout) == 0;
}

int ausgabefehler()
{
    return fehler(1, std::string("standard output: ") + std::strerror(errno));
}

} // namespace

int main(int argc, char **argv)
{
    const Auswertung a = optionenLesen(std::vector<std::string>(argv + 1, argv + argc));
    if (!a.fehler.empty())
        return fehler(2, a.fehler);
    const Laufoptionen &o = a.optionen;
    if (o.hilfe) {
        std::fputs(hilfetext, stdout);
        return std::fflush(stdout) == 0 ? 0 : ausgabefehler();
    }

    Ausgabe gitter;
    gitter.option = "--grid";
    gitter.pfad = o.gitterdatei;
    Ausgabe bild;
    bild.option = "--image";
    bild.pfad = o.bilddatei;
    for (Ausgabe *aus : {&gitter, &bild})
        if (!aus->pfad.empty())
            if (const std::string f = vorbereiten(*aus); !f.empty())
                return fehler(1, f);
    // Two spellings of one file would have the picture overwrite the grid.
    if (!gitter.pfad.empty() && !bild.pfad.empty() && !gitter.direkt && gitter.ziel == bild.ziel)
        return fehler(2, "--image: the same file as --grid");

    // The picture is made before the run, so a lack of memory shows up
    // before a long run rather than after it.
    QImage bildpuffer;
    if (!bild.pfad.empty()) {
        bildpuffer = QImage(o.spalten * 4, o.zeilen * 4, QImage::Format_Indexed8);
        if (bildpuffer.isNull())
            return fehler(1, "--image: not enough memory for a picture of "
                                 + std::to_string(o.spalten * 4) + " x "
                                 + std::to_string(o.zeilen * 4) + " pixels");
        bildpuffer.setColorTable({gitterbild::farben[0], gitterbild::farben[1], gitterbild::farben[2]});
    }

    const std::int64_t saat = o.saat ? *o.saat : Fuchsmodell::saatzahlZurSekunde(std::time(nullptr));
    std::fprintf(stderr, "seed %lld\n", static_cast<long long>(saat));

    // The window's seed word is minus the calendar second it started in.
    Fuchsmodell m(o.spalten, o.zeilen, static_cast<std::int32_t>(-saat));
    // The order of the window's defaults, so the B/Q correction acts as there.
    m.ansteckenaendern(o.p);
    m.sterbenaendern(o.b);
    m.genesenaendern(o.q);
    m.mig = o.mig;
    m.maxdist = o.maxdist;
    m.wanderperiode = o.periode;
    m.fern = o.fern;
    m.wegmitmodellierensoll = o.weg;
    m.periodisch = o.periodisch;
    const int *w = o.wanderung;
    m.wanderungaendern(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);

    if (o.linie)
        m.besetzen2();
    else
        m.besetzen();

    // A failed write to standard output ends the run: its rows are lost.
    if (std::printf("step,healthy,infected,dead,infected_percent\n") < 0 || !zeileSchreiben(0, m))
        return ausgabefehler();
    for (long long i = 0; i < o.schritte; ++i) {
        m.schritt();
        if (!zeileSchreiben(m.schrittzahl, m))
            return ausgabefehler();
    }

    // Both files are attempted even if one fails.
    int status = 0;
    if (!gitter.pfad.empty())
        if (const std::string f = schreiben(gitter, [&](const std::string &pfad) { return gitterSchreiben(pfad, m); });
            !f.empty())
            status = fehler(1, f);
    if (!bild.pfad.empty()) {
        bildZeichnen(bildpuffer, m);
        if (const std::string f = schreiben(bild,
                                            [&](const std::string &pfad) {
                                                return bildpuffer.save(QString::fromStdString(pfad), "PNG");
                                            });
            !f.empty())
            status = fehler(1, f);
    }
    return status;
}
