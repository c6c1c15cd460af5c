#pragma once

#include "fuchsmodell.h"
#include "gitterdatei.h"
#include "modellparameter.h"
#include "zustandsdatei.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The run engine: what a run starts from, how its model is set up, and the
// one step loop that the window, the runner, ensembles, studies and the
// Python module all drive, each watching it through observers.

// Where a run starts: a reset pattern, a grid, or a saved state. Read once
// and shared read-only by every run that starts there.
struct Anfang {
    enum class Art { muster, gitter, zustand } art = Art::muster;
    bool linie = true; // the pattern: the first column infected, else all healthy
    Gitter gitter;
    Modellzustand zustand;
    std::string name; // for records and titles: "healthy", "line" or the file's name

    std::uint64_t ersterSchritt() const { return art == Art::zustand ? zustand.schrittzahl : 0; }
    // The grid's extent; a pattern takes the one asked for.
    int spalten(const Parametereingabe &e) const;
    int zeilen(const Parametereingabe &e) const;
};

// One run: its start, the parameters given for it and its seed number.
struct Laufbeschreibung {
    std::shared_ptr<const Anfang> anfang = std::make_shared<Anfang>();
    Parametereingabe parameter;
    std::int64_t saat = 1;
    // From a state: draw from a generator freshly seeded from -saat instead
    // of going on with the saved one (futures of one history).
    bool neuerGenerator = false;
};

// The model of a run. A fresh run's generator starts from the seed word
// -saat; the parameters go on through parameterAnwenden.
std::unique_ptr<Fuchsmodell> modellAufsetzen(const Laufbeschreibung &l, const Korrekturmelder &melden = {});

// The seed number of replicate k from the first one: S + k, going on at 1
// past 2147483646.
std::int64_t replikatsaat(std::int64_t erste, long long k);

// Watches a run. Every method runs on the thread that steps.
class Laufbeobachter
{
public:
    virtual ~Laufbeobachter() = default;
    // Each step, after the counter went up and before the grid changes.
    virtual void schrittBeginnt(Fuchsmodell &) {}
    // At the start of each column of a long-range pass: may change the
    // model between columns; false ends the pass before this column.
    virtual bool spalte(Fuchsmodell &, const Fuchsmodell::Spaltenmeldung &) { return true; }
    // The state at the run's start and after each step, with the grid's
    // counts if the run counts (else zeros). False ends the run here.
    virtual bool festhalten(Fuchsmodell &, const Fuchsmodell::Zaehlung &) { return true; }
};

// How a run ended.
struct Laufende {
    enum class Grund {
        fertig,      // every step asked for
        angehalten,  // stopped from outside (a signal) at a step boundary
        ausgestorben, // no infected territory left, with stopBeiAussterben
        beendet,     // an observer ended it
    } grund = Grund::fertig;
    std::uint64_t schritte = 0; // steps taken
};

// The step loop. Each step advances the counter, runs the local step (and
// the long-range pass when due), counts the grid when asked to, and tells
// the observers, in the order they were added.
class Lauf
{
public:
    explicit Lauf(Fuchsmodell &m, bool zaehlen = true) : m(m), zaehlen(zaehlen) {}
    Lauf(const Lauf &) = delete;
    Lauf &operator=(const Lauf &) = delete;

    void beobachten(Laufbeobachter &b) { beobachter.push_back(&b); }
    // Stop after the first step without an infected territory: it cannot
    // come back.
    bool stopBeiAussterben = false;

    // The start as it is: festhalten for every observer; false when one ended it.
    bool anfangFesthalten();
    // Up to `schritte` steps; stops early at a step boundary when anhalten
    // is set (a signal handler's flag), or as the observers say.
    Laufende laufen(std::uint64_t schritte, const std::atomic<int> *anhalten = nullptr);

private:
    bool festhaltenAlle();

    Fuchsmodell &m;
    bool zaehlen;
    std::vector<Laufbeobachter *> beobachter;
    Fuchsmodell::Zaehlung letzte;
};
