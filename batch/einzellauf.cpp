/*
 * Runs one simulation from the command line and writes its outputs. Lauf drives the steps, and
 * observers are attached only for the outputs asked for: rows, plot samples, the summary row,
 * field measures, animation frames, periodic state saves and the progress line. Each observer
 * lives in an optional local to einzellauf, so its address stays fixed while Lauf uses it. Files
 * that can fail for lack of memory or a bad path are prepared before the first step. After the run
 * each remaining output is attempted in turn, and the exit status reports any failure or the
 * stopping signal.
 */
#include "einzellauf.h"

#include "auswertung.h"
#include "bilddatei.h"
#include "bildformat.h"
#include "ensemblelauf.h"
#include "fortschritt.h"
#include "gifanimation.h"
#include "laufausgaben.h"
#include "laufbericht.h"
#include "laufzusammenfassung.h"
#include "titel.h"
#include "messgroessen.h"
#include "feldmessung.h"
#include "verlaufsbild.h"
#include "version.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

using auswertung::fehler;

namespace {

// The state every N steps (not after the last: the run's end writes it).
class Sicherung : public Laufbeobachter
{
public:
    // sichern is held by reference, so the function passed in must outlive this observer; in
    // einzellauf it is a local declared before it.
    Sicherung(long long abstand, std::uint64_t letzter, const std::function<void()> &sichern)
        : abstand(abstand), letzter(letzter), sichern(sichern)
    {
    }
    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &) override
    {
        // The counter is pre-incremented, and a save happens when the count is a multiple of
        // abstand. No save happens once schrittzahl has reached letzter, because the save after
        // the run covers that step. With abstand 10 and 25 steps, counts 10 and 20 qualify and
        // step 25 is left to the end.
        if (++erledigt % abstand == 0 && m.schrittzahl < letzter)
            sichern();
        return true;
    }

private:
    long long abstand;
    std::uint64_t letzter;
    const std::function<void()> &sichern;
    long long erledigt = -1; // the start is no step
};

// The progress line, also within a long pass.
class Fortschrittsmelder : public Laufbeobachter
{
public:
    Fortschrittsmelder(Fortschritt &f, std::uint64_t erster) : f(f), erster(erster) {}
    bool spalte(Fuchsmodell &m, const Fuchsmodell::Spaltenmeldung &meldung) override
    {
        // One is subtracted from schrittzahl to get the steps finished before this pass, and the
        // column share is added. For example, erster 100, schrittzahl 105 and column 50 of 200
        // report 4.25.
        f.melden(static_cast<double>(m.schrittzahl - 1 - erster) + static_cast<double>(meldung.spalte) / m.spalten);
        return true;
    }
    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &) override
    {
        f.melden(static_cast<double>(m.schrittzahl - erster));
        return true;
    }

private:
    Fortschritt &f;
    std::uint64_t erster;
};

// The values of the plot.
class Verlaufsaufnahme : public Laufbeobachter
{
public:
    explicit Verlaufsaufnahme(bilder::Verlaufssammler &v) : v(v) {}
    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &z) override
    {
        v.hinzufuegen(m.schrittzahl, z.gesund, z.infiziert, z.tot);
        return true;
    }

private:
    bilder::Verlaufssammler &v;
};

// The animation's frames: the start, every K-th step and the last.
class Animationsaufnahme : public Laufbeobachter
{
public:
    Animationsaufnahme(bilder::Gifanimation &a, std::uint64_t erster, std::uint64_t letzter, long long jedes)
        : a(a), erster(erster), letzter(letzter), jedes(static_cast<std::uint64_t>(jedes))
    {
    }
    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &) override
    {
        const std::uint64_t erledigt = m.schrittzahl - erster;
        // Frames fall on multiples of jedes counted from erster, including 0, and on letzter: with
        // jedes 5 and 12 steps that gives 0, 5, 10 and 12. After one failed frame, gut stays false
        // and no further frames are added.
        if (gut && (erledigt % jedes == 0 || m.schrittzahl == letzter)) {
            gut = a.bild(m);
            zuletzt = m.schrittzahl;
        }
        return true;
    }
    // A run ended early still gets its last frame.
    void abschliessen(const Fuchsmodell &m)
    {
        // If the run stopped at step 7 with jedes 5, zuletzt is 5 and frame 7 is appended. A run
        // whose last step already got a frame adds nothing.
        if (gut && zuletzt != m.schrittzahl)
            gut = a.bild(m);
    }
    bool gut = true;

private:
    bilder::Gifanimation &a;
    std::uint64_t erster, letzter, jedes;
    // ~0 serves as the mark for no frame taken yet.
    std::uint64_t zuletzt = ~std::uint64_t{0};
};

} // namespace

int einzellauf(const Laufoptionen &o, const std::shared_ptr<const Anfang> &anfangZeiger, Einzelausgaben &aus,
               const QByteArray &bildformat, const std::atomic<int> &signal, std::FILE *zeilenziel)
{
    const Anfang &anfang = *anfangZeiger;
    const auto beginn = std::chrono::steady_clock::now();
    const QDateTime begonnen = QDateTime::currentDateTimeUtc();

    // From a state, --seed S draws the future of seed S, as replicate k
    // of futures does with S + k; without, the saved generator goes on.
    const bool zukunft = anfang.art == Anfang::Art::zustand && o.saat;
    // An explicit --seed wins; otherwise a state start reuses its saved seed, and a fresh start
    // draws one from entropy.
    const std::int64_t saat = o.saat                                ? *o.saat
                              : anfang.art == Anfang::Art::zustand ? anfang.zustand.saatzahl
                                                                : saatAusEntropie();
    // The seed is printed before the run, so it is known even if the run is interrupted or fails.
    std::fprintf(stderr, "seed %lld\n", static_cast<long long>(saat));
    Laufbeschreibung beschreibung = laufbeschreibung(o, anfangZeiger, saat);
    // This is true only for a state start given --seed, and it tells setup to begin a new
    // generator instead of continuing the saved one.
    beschreibung.neuerGenerator = zukunft;
    std::unique_ptr<Fuchsmodell> modell = modellAufsetzen(beschreibung, korrekturMelden);
    Fuchsmodell &m = *modell;

    // The picture is made before the run, so that a lack of memory shows
    // before a long run rather than after it.
    QImage bildpuffer;
    if (aus.bild.gesetzt()) {
        // The buffer is spalten·zelle by zeilen·zelle pixels, e.g. 1000 columns at zelle 4 make it
        // 4000 pixels wide. A null image means the allocation failed.
        bildpuffer = gitterbildAnlegen(m.spalten, m.zeilen, o.zelle);
        if (bildpuffer.isNull())
            return fehler(1, "--image: not enough memory for a picture of " + std::to_string(m.spalten * o.zelle)
                                 + " x " + std::to_string(m.zeilen * o.zelle) + " pixels");
    }

    // From a state, erster is the saved step count rather than zero, and every frame, sample and
    // save count is taken relative to it.
    const std::uint64_t erster = m.schrittzahl;
    const std::uint64_t letzter = erster + static_cast<std::uint64_t>(o.schritte);
    // Widened before multiplying, so a large grid's area does not overflow int.
    const std::int64_t gebiete = static_cast<std::int64_t>(m.spalten) * m.zeilen;

    Lauf lauf(m);
    lauf.stopBeiAussterben = o.stopBeiAussterben;
    Zeilenschreiber zeilen(zeilenziel, gebiete, true);
    lauf.beobachten(zeilen);

    std::optional<bilder::Verlaufssammler> verlauf;
    std::optional<Verlaufsaufnahme> verlaufsaufnahme;
    if (aus.plot.gesetzt()) {
        verlauf.emplace(erster, letzter, gebiete, o.plotbreite);
        // emplace returns a reference to the new object, and that is what beobachten receives; the
        // optional keeps the object in place until return.
        lauf.beobachten(verlaufsaufnahme.emplace(*verlauf));
    }
    std::optional<statistik::Laufzusammenfassung> summe;
    std::optional<Zusammenfasser> zusammenfasser;
    if (aus.zusammenfassung.gesetzt()) {
        summe.emplace(std::to_string(saat), static_cast<std::int64_t>(erster), static_cast<std::int32_t>(gebiete));
        lauf.beobachten(zusammenfasser.emplace(*summe));
    }

    // The field measures, for the summary row and the record.
    std::optional<Messung> messung;
    if (aus.zusammenfassung.gesetzt() || aus.protokoll.gesetzt())
        lauf.beobachten(messung.emplace(m, frontmethode(o, anfang)));

    // The animation is written frame by frame into its temporary file.
    bilder::Gifanimation animation;
    std::optional<Animationsaufnahme> animationsaufnahme;
    std::string animationspfad;
    if (aus.animation.gesetzt()) {
        // Every failure path after beginnen calls abschliessen with false for the temporary path.
        if (std::string f = aus.animation.beginnen(animationspfad); !f.empty())
            return fehler(1, f);
        if (!animation.oeffnen(QString::fromStdString(animationspfad), m.spalten, m.zeilen, o.zelle,
                               o.bilderJeSekunde)) {
            aus.animation.abschliessen(animationspfad, false);
            return fehler(1, "--animation: " + animation.fehler().toStdString());
        }
        lauf.beobachten(animationsaufnahme.emplace(animation, erster, letzter, o.jedes));
    }

    int status = 0;
    // Used by Sicherung during the run and once after it. A failed save sets status to 1 by
    // reference without stopping the run. The state carries the seed narrowed to 32 bits.
    const std::function<void()> zustandSichern = [&]() {
        const Ergebnis<Modellzustand> z = zustandVon(m, static_cast<std::int32_t>(saat));
        const std::string f = z.gut() ? aus.zustand.schreiben([&](const std::string &pfad) {
            return textDateiSchreiben(pfad, zustandText(z.wert));
        })
                                      : "--save-state: " + z.fehler;
        if (!f.empty())
            status = fehler(1, f);
    };
    std::optional<Sicherung> sicherung;
    if (o.sicherungsabstand > 0)
        lauf.beobachten(sicherung.emplace(o.sicherungsabstand, letzter, zustandSichern));

    Fortschritt fortschritt(static_cast<double>(o.schritte), "steps");
    std::optional<Fortschrittsmelder> fortschrittsmelder;
    if (fortschritt.aktiv())
        lauf.beobachten(fortschrittsmelder.emplace(fortschritt, erster));

    // A failed write to standard output ends the run: its rows are lost.
    Laufende ende;
    // Short-circuit order is the header, then the start record, then the run, so laufen runs only
    // if both earlier steps succeeded, and its result stays in ende. Any of the three failing
    // leads to the standard-output error, built from zeilen's saved error number.
    if (!zeilen.kopfSchreiben() || !lauf.anfangFesthalten()
        || (ende = lauf.laufen(static_cast<std::uint64_t>(o.schritte), &signal)).grund
               == Laufende::Grund::beendet) {
        if (aus.animation.gesetzt())
            aus.animation.abschliessen(animationspfad, false);
        return auswertung::ausgabefehler(zeilen.fehlernummer());
    }
    fortschritt.beenden();

    std::vector<std::string> messfelder;
    // Computed once and shared by the summary row and the record's measure row; without a Messung
    // both get empty fields.
    if (messung)
        messfelder = statistik::messfelder(messung->ergebnis(), skala(o));
    if (summe)
        summe->messfelderSetzen(messfelder);

    // Every output is attempted even if one fails.
    if (animationsaufnahme) {
        animationsaufnahme->abschliessen(m);
        // The animation counts as good only if every frame was added and the file closed. A
        // message from abschliessen gets the encoder's text appended.
        const bool gut = animation.schliessen() && animationsaufnahme->gut;
        if (std::string f = aus.animation.abschliessen(animationspfad, gut); !f.empty())
            status = fehler(1, f + ": " + animation.fehler().toStdString());
    }
    // The final state after the run, written whatever Sicherung saved before.
    if (aus.zustand.gesetzt())
        zustandSichern();
    if (aus.gitter.gesetzt())
        if (std::string f = aus.gitter.schreiben(
                [&](const std::string &pfad) { return textDateiSchreiben(pfad, gitterText(m)); });
            !f.empty())
            status = fehler(1, f);
    if (aus.bild.gesetzt()) {
        // Drawn into the buffer reserved before the run, which now shows the final grid.
        gitterbildZeichnen(bildpuffer, m, o.zelle);
        if (std::string f = aus.bild.schreiben([&](const std::string &pfad) {
                return auswertung::bildSchreiben(pfad, bildpuffer, bildformat.constData());
            });
            !f.empty())
            status = fehler(1, f);
    }
    if (summe)
        if (std::string f = aus.zusammenfassung.schreiben([&](const std::string &pfad) {
                return textDateiSchreiben(pfad, statistik::Laufzusammenfassung::kopf() + summe->zeile());
            });
            !f.empty())
            status = fehler(1, f);
    if (verlauf) {
        const auto format = *bilder::bildformat(QString::fromStdString(aus.plot.pfad()));
        // Only a signal stop names a step in the title; stopping at extinction or finishing every
        // step passes none.
        const auto unterbrochen = ende.grund == Laufende::Grund::angehalten ? std::optional<std::uint64_t>(m.schrittzahl)
                                                                            : std::nullopt;
        bilder::Laufangaben angaben = bilder::laufangabenVon(anfang, m);
        angaben.zukunft = zukunft;
        const QString titel = QString::fromStdString(bilder::lauftitel(saat, angaben, unterbrochen));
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
        // ende.schritte counts the steps actually made, which can be fewer than requested, while
        // letzterSchritt is the model's count at the end.
        b.schritte = ende.schritte;
        b.ersterSchritt = erster;
        b.letzterSchritt = m.schrittzahl;
        b.unterbrochen = ende.grund == Laufende::Grund::angehalten;
        // Only a state start has a history: the seed and step of the state it came from.
        if (anfang.art == Anfang::Art::zustand)
            b.geschichte = Laufbericht::Geschichte{anfang.zustand.saatzahl, anfang.zustand.schrittzahl};
        b.start = anfang.name;
        b.spalten = m.spalten;
        b.zeilen = m.zeilen;
        if (const Ergebnis<Modellparameter> p = parameterVon(m); p.gut())
            b.parameter = p.wert;
        b.begonnen = begonnen;
        b.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
        b.zaehlung = m.zaehlen();
        b.messungen = statistik::messungenSpalten() + '\n' + statistik::messzeile(messfelder);
        b.kmJeGebiet = o.kmJeGebiet;
        b.tageJeSchritt = o.tageJeSchritt;
        if (std::string f = aus.protokoll.schreiben(
                [&](const std::string &pfad) { return textDateiSchreiben(pfad, laufberichtJson(b)); });
            !f.empty())
            status = fehler(1, f);
    }
    // A signal stop reports 128 plus the signal number, e.g. 130 for signal 2, but only when every
    // output succeeded; otherwise status 1 stands.
    if (status == 0 && ende.grund == Laufende::Grund::angehalten)
        return 128 + signal.load();
    return status;
}
