// tollwut-batch: runs the model without any window, as the window's run loop
// does when nobody touches anything, and writes the counts of every step.

#include "fuchsmodell.h"
#include "gitterbild.h"
#include "optionen.h"

#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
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

// An output file must be writable before the run starts, so a long run is
// not lost to a typo in the path.
std::string schreibbarkeitPruefen(const char *option, const std::string &pfad)
{
    struct stat info {};
    if (stat(pfad.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return std::string(option) + ": '" + pfad + "' is a directory";
    const std::string ordner = ordnerVon(pfad);
    if (stat(ordner.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::string(option) + ": folder '" + ordner + "' does not exist";
    if (access(ordner.c_str(), W_OK | X_OK) != 0)
        return std::string(option) + ": folder '" + ordner + "' is not writable";
    return {};
}

// Writes through a temporary file beside the target and renames it into
// place, so an existing file is never left half-written.
template <typename Schreiber>
std::string ersetzen(const char *option, const std::string &pfad, Schreiber schreiben)
{
    std::string vorlage = pfad + ".XXXXXX";
    const int fd = mkstemp(vorlage.data());
    if (fd < 0)
        return std::string(option) + ": cannot write '" + pfad + "': " + std::strerror(errno);
    close(fd);
    if (!schreiben(vorlage) || std::rename(vorlage.c_str(), pfad.c_str()) != 0) {
        std::remove(vorlage.c_str());
        return std::string(option) + ": cannot write '" + pfad + "'";
    }
    // mkstemp creates the file private; give it the usual permissions.
    const mode_t maske = umask(0);
    umask(maske);
    chmod(pfad.c_str(), 0666 & ~maske);
    return {};
}

bool gitterSchreiben(const std::string &pfad, const Fuchsmodell &m)
{
    std::ofstream aus(pfad, std::ios::binary);
    int **g = m.aktuell();
    std::string zeile(static_cast<std::size_t>(m.spalten) + 1, '\n');
    for (int y = 0; y < m.zeilen && aus; ++y) {
        for (int x = 0; x < m.spalten; ++x)
            zeile[static_cast<std::size_t>(x)] = static_cast<char>('0' + g[x][y]);
        aus.write(zeile.data(), static_cast<std::streamsize>(zeile.size()));
    }
    aus.close();
    return static_cast<bool>(aus);
}

void zeileSchreiben(unsigned schritt, const Fuchsmodell &m)
{
    const Fuchsmodell::Zaehlung z = m.zaehlen();
    const double anteil = static_cast<double>(z.infiziert * 100) / (m.spalten * m.zeilen);
    std::printf("%u,%d,%d,%d,%g\n", schritt, z.gesund, z.infiziert, z.tot, anteil);
    std::fflush(stdout);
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
        return 0;
    }
    for (const auto &[option, pfad] : {std::pair{"--grid", o.gitterdatei}, std::pair{"--image", o.bilddatei}})
        if (!pfad.empty())
            if (const std::string f = schreibbarkeitPruefen(option, pfad); !f.empty())
                return fehler(1, f);

    const std::int64_t saat = o.saat ? *o.saat : static_cast<std::int64_t>(std::time(nullptr));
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

    std::puts("step,healthy,infected,dead,infected_percent");
    zeileSchreiben(0, m);
    for (long long i = 0; i < o.schritte; ++i) {
        m.schritt();
        zeileSchreiben(m.schrittzahl, m);
    }

    if (!o.gitterdatei.empty())
        if (const std::string f = ersetzen("--grid", o.gitterdatei,
                                           [&](const std::string &pfad) { return gitterSchreiben(pfad, m); });
            !f.empty())
            return fehler(1, f);
    if (!o.bilddatei.empty())
        if (const std::string f = ersetzen("--image", o.bilddatei,
                                           [&](const std::string &pfad) {
                                               return gitterbild::ganzesBild(m.aktuell(), m.spalten, m.zeilen, 4)
                                                   .save(QString::fromStdString(pfad), "PNG");
                                           });
            !f.empty())
            return fehler(1, f);
    return std::ferror(stdout) ? 1 : 0;
}
