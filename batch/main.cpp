// tollwut-batch: runs the model without any window, as the window's run loop
// does when nobody touches anything, and writes the counts of every step;
// with --replicates, many runs on every core and their statistics.

#include "ausgabedatei.h"
#include "auswertung.h"
#include "bilddatei.h"
#include "bildformat.h"
#include "ensemblelauf.h"
#include "fortschritt.h"
#include "fuchsmodell.h"
#include "gifanimation.h"
#include "lauf.h"
#include "titel.h"
#include "laufbericht.h"
#include "laufoptionen.h"
#include "laufzusammenfassung.h"
#include "verlaufsbild.h"
#include "version.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace {

int fehler(int status, const std::string &text)
{
    std::fprintf(stderr, "tollwut-batch: %s\n", text.c_str());
    return status;
}

// The error of the failed write itself, taken before anything else can change errno.
int ausgabefehler(int nummer = errno) { return fehler(1, std::string("standard output: ") + std::strerror(nummer)); }

void korrekturMelden(const std::string &meldung) { std::fprintf(stderr, "tollwut-batch: %s\n", meldung.c_str()); }

// A seed number from the system's entropy, 1 .. 2^31 - 2: runs started in
// the same second (a sweep) must not share it.
std::int64_t saatAusEntropie()
{
    std::random_device quelle;
    const std::uint64_t zufall = (std::uint64_t{quelle()} << 32) | quelle();
    return static_cast<std::int64_t>(zufall % 2147483646u) + 1;
}

// SIGINT or SIGTERM. With --save-state the run ends after the step in
// progress and writes its outputs; without, temporary files are removed
// and the signal ends the program as it would have.
std::atomic<int> signalEmpfangen{0};
bool signaleSichern = false;

extern "C" void signalBehandeln(int nummer)
{
    if (signaleSichern) {
        signalEmpfangen = nummer;
        return;
    }
    temporaereDateienEntfernen();
    std::signal(nummer, SIG_DFL);
    std::raise(nummer);
}

// The outputs of a single run, checked before it starts.
struct Einzelausgaben
{
    Ausgabedatei gitter, bild, zustand, protokoll, zusammenfassung, plot, animation;
};

int einzellauf(const Laufoptionen &o, const Anfang &anfang, Einzelausgaben &aus, const QByteArray &bildformat)
{
    const auto beginn = std::chrono::steady_clock::now();
    const QDateTime begonnen = QDateTime::currentDateTimeUtc();

    const std::int64_t saat = anfang.art == Anfang::Art::zustand ? anfang.zustand.saatzahl
                              : o.saat                          ? *o.saat
                                                                : saatAusEntropie();
    std::fprintf(stderr, "seed %lld\n", static_cast<long long>(saat));
    std::unique_ptr<Fuchsmodell> modell = modellAufsetzen(o, anfang, saat, false, korrekturMelden);
    Fuchsmodell &m = *modell;

    // The picture is made before the run, so that a lack of memory shows
    // before a long run rather than after it.
    QImage bildpuffer;
    if (aus.bild.gesetzt()) {
        bildpuffer = gitterbildAnlegen(m.spalten, m.zeilen, o.zelle);
        if (bildpuffer.isNull())
            return fehler(1, "--image: not enough memory for a picture of " + std::to_string(m.spalten * o.zelle)
                                 + " x " + std::to_string(m.zeilen * o.zelle) + " pixels");
    }

    const std::uint64_t erster = m.schrittzahl;
    const std::uint64_t letzter = erster + static_cast<std::uint64_t>(o.schritte);
    const std::int64_t gebiete = static_cast<std::int64_t>(m.spalten) * m.zeilen;
    std::optional<bilder::Verlaufssammler> verlauf;
    if (aus.plot.gesetzt())
        verlauf.emplace(erster, letzter, gebiete, o.plotbreite);
    std::optional<statistik::Laufzusammenfassung> summe;
    if (aus.zusammenfassung.gesetzt())
        summe.emplace(std::to_string(saat), static_cast<std::int64_t>(erster), static_cast<std::int32_t>(gebiete));

    // The animation is written frame by frame into its temporary file.
    bilder::Gifanimation animation;
    std::string animationspfad;
    if (aus.animation.gesetzt()) {
        if (std::string f = aus.animation.beginnen(animationspfad); !f.empty())
            return fehler(1, f);
        if (!animation.oeffnen(QString::fromStdString(animationspfad), m.spalten, m.zeilen, o.zelle,
                               o.bilderJeSekunde)) {
            aus.animation.abschliessen(animationspfad, false);
            return fehler(1, "--animation: " + animation.fehler().toStdString());
        }
    }

    int status = 0;
    const auto zustandSichern = [&]() {
        const Ergebnis<Modellzustand> z = zustandVon(m, static_cast<std::int32_t>(saat));
        const std::string f = z.gut() ? aus.zustand.schreiben([&](const std::string &pfad) {
            return auswertung::textSchreiben(pfad, zustandText(z.wert));
        })
                                      : "--save-state: " + z.fehler;
        if (!f.empty())
            status = fehler(1, f);
        return f.empty();
    };

    Fortschritt fortschritt(static_cast<double>(o.schritte), "steps");
    long long erledigt = 0;
    if (fortschritt.aktiv())
        m.spaltenrueckruf = [&](const Fuchsmodell::Spaltenmeldung &meldung) {
            fortschritt.melden(static_cast<double>(erledigt) + static_cast<double>(meldung.spalte) / m.spalten);
            return true;
        };

    // After the start and after every step: the row, the plot's and the
    // summary's values, the animation's frame when due.
    bool animationGut = true;
    const auto festhalten = [&]() {
        const Fuchsmodell::Zaehlung z = m.zaehlen();
        if (!zeileSchreiben(stdout, m, z) || std::fflush(stdout) != 0)
            return false;
        if (verlauf)
            verlauf->hinzufuegen(m.schrittzahl, z.gesund, z.infiziert, z.tot);
        if (summe)
            summe->eintragen(z.infiziert);
        if (animationGut && aus.animation.gesetzt()
            && (erledigt % o.jedes == 0 || erledigt == o.schritte))
            animationGut = animation.bild(m);
        return true;
    };

    // A failed write to standard output ends the run: its rows are lost.
    if (std::fputs(laufkopf, stdout) < 0 || !festhalten()) {
        const int nummer = errno;
        aus.animation.abschliessen(animationspfad, false);
        return ausgabefehler(nummer);
    }
    while (erledigt < o.schritte && !signalEmpfangen) {
        m.schritt();
        ++erledigt;
        if (!festhalten()) {
            const int nummer = errno;
            if (aus.animation.gesetzt())
                aus.animation.abschliessen(animationspfad, false);
            return ausgabefehler(nummer);
        }
        if (o.sicherungsabstand > 0 && erledigt % o.sicherungsabstand == 0 && erledigt < o.schritte)
            zustandSichern();
        fortschritt.melden(static_cast<double>(erledigt));
    }
    fortschritt.beenden();
    m.spaltenrueckruf = nullptr;

    // Every output is attempted even if one fails.
    if (aus.animation.gesetzt()) {
        // A run ended by a signal still gets its last frame.
        if (animationGut && erledigt < o.schritte && erledigt % o.jedes != 0)
            animationGut = animation.bild(m);
        animationGut = animation.schliessen() && animationGut;
        if (std::string f = aus.animation.abschliessen(animationspfad, animationGut); !f.empty())
            status = fehler(1, f + ": " + animation.fehler().toStdString());
    }
    if (aus.zustand.gesetzt())
        zustandSichern();
    if (aus.gitter.gesetzt())
        if (std::string f = aus.gitter.schreiben(
                [&](const std::string &pfad) { return auswertung::textSchreiben(pfad, gitterText(m)); });
            !f.empty())
            status = fehler(1, f);
    if (aus.bild.gesetzt()) {
        gitterbildZeichnen(bildpuffer, m, o.zelle);
        if (std::string f = aus.bild.schreiben([&](const std::string &pfad) {
                return auswertung::bildSchreiben(pfad, bildpuffer, bildformat.constData());
            });
            !f.empty())
            status = fehler(1, f);
    }
    if (summe)
        if (std::string f = aus.zusammenfassung.schreiben([&](const std::string &pfad) {
                return auswertung::textSchreiben(pfad, statistik::Laufzusammenfassung::kopf() + summe->zeile());
            });
            !f.empty())
            status = fehler(1, f);
    if (verlauf) {
        const auto format = *bilder::bildformat(QString::fromStdString(aus.plot.pfad()));
        const auto unterbrochen = erledigt < o.schritte ? std::optional<std::uint64_t>(m.schrittzahl) : std::nullopt;
        const QString titel = QString::fromStdString(bilder::lauftitel(saat, laufangaben(anfang, m), unterbrochen));
        auswertung::zeichnenVorbereiten();
        if (std::string f = aus.plot.schreiben([&](const std::string &pfad) {
                return bilder::verlaufschreiben(QString::fromStdString(pfad), format,
                                                QSize(o.plotbreite, o.plothoehe), *verlauf, titel);
            });
            !f.empty())
            status = fehler(1, f);
    }
    if (aus.protokoll.gesetzt()) {
        Laufbericht b;
        b.programm = "tollwut-batch";
        b.version = TOLLWUT_VERSION;
        b.saat = saat;
        b.schritte = static_cast<std::uint64_t>(erledigt);
        b.start = anfang.name;
        b.spalten = m.spalten;
        b.zeilen = m.zeilen;
        if (const Ergebnis<Modellparameter> p = parameterVon(m); p.gut())
            b.parameter = p.wert;
        b.begonnen = begonnen;
        b.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
        b.zaehlung = m.zaehlen();
        if (std::string f = aus.protokoll.schreiben(
                [&](const std::string &pfad) { return auswertung::textSchreiben(pfad, laufberichtJson(b)); });
            !f.empty())
            status = fehler(1, f);
    }
    if (status == 0 && signalEmpfangen)
        return 128 + signalEmpfangen;
    return status;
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

    // Names first (usage errors, status 2), then the files themselves.
    QByteArray bildformat = "PNG";
    if (!o.bilddatei.empty()) {
        const Ergebnis<QByteArray> f = bildformatZumNamen(o.bilddatei);
        if (!f.gut())
            return fehler(2, "--image: " + f.fehler);
        bildformat = f.wert;
    }
    Einzelausgaben aus{{"--grid", o.gitterdatei},         {"--image", o.bilddatei},
                       {"--save-state", o.speicherdatei}, {"--record", o.protokolldatei},
                       {"--summary", o.zusammenfassung},  {"--plot", o.plotdatei},
                       {"--animation", o.animationsdatei}};
    if (std::string f = auswertung::plotformatPruefen(aus.plot); !f.empty())
        return fehler(2, f);
    if (aus.animation.gesetzt() && !QString::fromStdString(o.animationsdatei).endsWith(".gif", Qt::CaseInsensitive))
        return fehler(2, "--animation: '" + o.animationsdatei + "' must end in .gif");

    const Ergebnis<Anfang> anfang = Anfang::lesen(o);
    if (!anfang.gut())
        return fehler(2, anfang.fehler);

    Ausgabedatei *const alle[] = {&aus.gitter, &aus.bild, &aus.zustand, &aus.protokoll,
                                  &aus.zusammenfassung, &aus.plot, &aus.animation};
    for (Ausgabedatei *d : alle)
        if (d->gesetzt())
            if (const std::string f = d->pruefen(); !f.empty())
                return fehler(1, f);
    // Two spellings of one file would have one output overwrite the other.
    for (Ausgabedatei *x : alle)
        for (Ausgabedatei *y : alle)
            if (x < y && x->gleich(*y))
                return fehler(2, y->option() + ": the same file as " + x->option());

    std::signal(SIGINT, signalBehandeln);
    std::signal(SIGTERM, signalBehandeln);
    signaleSichern = aus.zustand.gesetzt();

    if (o.replikate > 0)
        return ensembleLaufen(o, anfang.wert, o.saat ? *o.saat : saatAusEntropie(), aus.protokoll,
                              aus.zusammenfassung, aus.plot, korrekturMelden);
    return einzellauf(o, anfang.wert, aus, bildformat);
}
