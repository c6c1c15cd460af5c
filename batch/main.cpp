// tollwut-batch: runs the model without any window, as the window's run loop
// does when nobody touches anything, and writes the counts of every step.

#include "ausgabedatei.h"
#include "fortschritt.h"
#include "fuchsmodell.h"
#include "gitterbild.h"
#include "laufoptionen.h"
#include "optionen.h"
#include "version.h"

#include <QImage>
#include <QString>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

int fehler(int status, const std::string &text)
{
    std::fprintf(stderr, "tollwut-batch: %s\n", text.c_str());
    return status;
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
void bildZeichnen(QImage &bild, const Fuchsmodell &m, int zelle)
{
    int **g = m.aktuell();
    for (int y = 0; y < m.zeilen; ++y) {
        uchar *zeile = bild.scanLine(y * zelle);
        for (int x = 0; x < m.spalten; ++x)
            std::memset(zeile + x * zelle, g[x][y], static_cast<std::size_t>(zelle));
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

// A seed number from the system's entropy, 1 .. 2^31 - 2: runs started in
// the same second (a sweep) must not share it.
std::int64_t saatAusEntropie()
{
    std::random_device quelle;
    const std::uint64_t zufall = (std::uint64_t{quelle()} << 32) | quelle();
    return static_cast<std::int64_t>(zufall % 2147483646u) + 1;
}

// A numeric option's default, from the option table.
int vorgabe(const char *name) { return static_cast<int>(optionen::vorgabe(name).at(0)); }

// Sets the parameters through the window's setters. P, B and Q go through
// them once each, in the window's order, so that the B/Q correction acts as
// there; a fresh run takes the defaults for those not given, a loaded state
// keeps its own. A correction is reported, since a sweep over Q would
// otherwise collapse silently into identical runs.
void parameterSetzen(Fuchsmodell &m, const Laufoptionen &o, bool frisch)
{
    const auto melden = [](char was, int verlangt) {
        return [was, verlangt](int wert) {
            if (wert != verlangt)
                std::fprintf(stderr, "tollwut-batch: %c corrected to %d: B + Q must stay below 1000 per mille\n",
                             was, wert);
        };
    };
    const auto wert = [frisch](const std::optional<int> &gegeben, const char *name) {
        return gegeben ? gegeben : frisch ? std::optional<int>(vorgabe(name)) : std::nullopt;
    };
    if (const auto p = wert(o.p, "--p"))
        m.ansteckenaendern(*p);
    if (const auto b = wert(o.b, "--b"))
        m.sterbenaendern(*b, melden('B', *b));
    if (const auto q = wert(o.q, "--q"))
        m.genesenaendern(*q, melden('Q', *q));
    if (const auto v = wert(o.mig, "--mig"))
        m.mig = *v;
    if (const auto v = wert(o.maxdist, "--maxdist"))
        m.maxdist = *v;
    if (const auto v = wert(o.periode, "--period"))
        m.wanderperiode = *v;
    if (o.fern)
        m.fern = *o.fern;
    if (o.weg)
        m.wegmitmodellierensoll = *o.weg;
    if (o.periodisch)
        m.periodisch = *o.periodisch;
    if (o.wanderung) {
        const std::array<int, 7> &w = *o.wanderung;
        m.wanderungaendern(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    }
}

// The image format from the file name's suffix; PNG without one.
std::string bildformat(const std::string &pfad, std::string &format)
{
    const std::string name = pfad.substr(pfad.rfind('/') == std::string::npos ? 0 : pfad.rfind('/') + 1);
    const auto punkt = name.rfind('.');
    std::string endung = punkt == std::string::npos ? "" : name.substr(punkt + 1);
    for (char &c : endung)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char *const formate[] = {"png", "bmp", "jpg", "jpeg", "ppm", "pgm", "pbm", "tif", "tiff", "webp"};
    if (endung.empty()) {
        format = "PNG";
        return {};
    }
    for (const char *f : formate)
        if (endung == f) {
            format = endung;
            return {};
        }
    std::string liste;
    for (const char *f : formate)
        liste += std::string(liste.empty() ? "" : ", ") + f;
    return "--image: unknown image format '." + endung + "'; the suffix names one of " + liste
           + " (PNG without a suffix)";
}

} // namespace

int main(int argc, char **argv)
{
    // A reader that goes away (| head) makes writes fail with EPIPE, which
    // ends the run with a message, instead of killing the process unseen.
    std::signal(SIGPIPE, SIG_IGN);

    const Auswertung a = optionenLesen(std::vector<std::string>(argv + 1, argv + argc));
    if (!a.fehler.empty())
        return fehler(2, a.fehler);
    const Laufoptionen &o = a.optionen;
    if (o.hilfe || o.version) {
        std::fputs(o.hilfe ? hilfetext().c_str() : "tollwut-batch " TOLLWUT_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : ausgabefehler();
    }

    std::string bildformatname;
    if (!o.bilddatei.empty())
        if (std::string f = bildformat(o.bilddatei, bildformatname); !f.empty())
            return fehler(2, f);

    Ausgabedatei gitter("--grid", o.gitterdatei);
    Ausgabedatei bild("--image", o.bilddatei);
    Ausgabedatei *const ausgaben[] = {&gitter, &bild};
    for (Ausgabedatei *aus : ausgaben)
        if (aus->gesetzt())
            if (const std::string f = aus->pruefen(); !f.empty())
                return fehler(1, f);
    // Two spellings of one file would have one output overwrite the other.
    for (Ausgabedatei *x : ausgaben)
        for (Ausgabedatei *y : ausgaben)
            if (x < y && x->gleich(*y))
                return fehler(2, y->option() + ": the same file as " + x->option());

    // The picture is made before the run, so a lack of memory shows up
    // before a long run rather than after it.
    QImage bildpuffer;
    if (bild.gesetzt()) {
        bildpuffer = QImage(o.spalten * o.zelle, o.zeilen * o.zelle, QImage::Format_Indexed8);
        if (bildpuffer.isNull())
            return fehler(1, "--image: not enough memory for a picture of "
                                 + std::to_string(o.spalten * o.zelle) + " x "
                                 + std::to_string(o.zeilen * o.zelle) + " pixels");
        bildpuffer.setColorTable({gitterbild::farben[0], gitterbild::farben[1], gitterbild::farben[2]});
    }

    const std::int64_t saat = o.saat ? *o.saat : saatAusEntropie();
    std::fprintf(stderr, "seed %lld\n", static_cast<long long>(saat));

    // The window's seed word is minus its seed number.
    Fuchsmodell m(o.spalten, o.zeilen, static_cast<std::int32_t>(-saat));
    parameterSetzen(m, o, true);
    if (o.linie)
        m.besetzen2();
    else
        m.besetzen();

    Fortschritt fortschritt(static_cast<double>(o.schritte), "steps");
    long long erledigt = 0;
    if (fortschritt.aktiv())
        m.spaltenrueckruf = [&](const Fuchsmodell::Spaltenmeldung &meldung) {
            fortschritt.melden(static_cast<double>(erledigt) + static_cast<double>(meldung.spalte) / m.spalten);
            return true;
        };

    // A failed write to standard output ends the run: its rows are lost.
    if (std::printf("step,healthy,infected,dead,infected_percent\n") < 0 || !zeileSchreiben(0, m))
        return ausgabefehler();
    for (; erledigt < o.schritte; ++erledigt) {
        m.schritt();
        if (!zeileSchreiben(m.schrittzahl, m))
            return ausgabefehler();
        fortschritt.melden(static_cast<double>(erledigt + 1));
    }
    fortschritt.beenden();

    // Every output is attempted even if one fails.
    int status = 0;
    if (gitter.gesetzt())
        if (const std::string f = gitter.schreiben([&](const std::string &pfad) { return gitterSchreiben(pfad, m); });
            !f.empty())
            status = fehler(1, f);
    if (bild.gesetzt()) {
        bildZeichnen(bildpuffer, m, o.zelle);
        if (const std::string f = bild.schreiben([&](const std::string &pfad) {
                return bildpuffer.save(QString::fromStdString(pfad), bildformatname.c_str());
            });
            !f.empty())
            status = fehler(1, f);
    }
    return status;
}
