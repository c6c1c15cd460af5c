#pragma once

#include "ergebnis.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

class Fuchsmodell;

// The bounds of every value a file or a command line may give: a file that
// passes them describes a model the programs could also have been told to
// build.
struct Bereich {
    long long kleinster, groesster;
    bool enthaelt(long long v) const { return v >= kleinster && v <= groesster; }
};

namespace bereiche
{
constexpr Bereich spalten{4, 4000};
constexpr Bereich zeilen{1, 4000};
constexpr Bereich promille{0, 1000}; // p, q, b and every walk probability
constexpr Bereich mig{0, 25000};
constexpr Bereich maxdist{1, 1000};
constexpr Bereich periode{1, 100};
constexpr Bereich saatzahl{1, 2147483646};  // the seed word -N neither overflows nor names the modulus
constexpr Bereich schritt{0, 4294967295LL}; // the model's step counter is an unsigned int
constexpr Bereich zelle{1, 16};             // pixels per territory of a grid's picture
} // namespace bereiche

// One parameter of the model: its key (in state files, run records and
// study files), its range and its default. Every program, file and the
// Python module takes names, ranges and defaults from here.
struct Parameter {
    const char *schluessel;
    Bereich bereich;
    int vorgabe;
};

namespace parameter
{
// The grid's extent: fixed for a model's life, not in Modellparameter.
inline constexpr Parameter spalten{"columns", bereiche::spalten, 250};
inline constexpr Parameter zeilen{"rows", bereiche::zeilen, 100};

inline constexpr Parameter p{"p", bereiche::promille, 400};
inline constexpr Parameter q{"q", bereiche::promille, 150};
inline constexpr Parameter b{"b", bereiche::promille, 800};
inline constexpr Parameter mig{"mig", bereiche::mig, 8};
inline constexpr Parameter maxdist{"maxdist", bereiche::maxdist, 60};
inline constexpr Parameter periode{"period", bereiche::periode, 6};
inline constexpr Parameter fern{"long_range", {0, 1}, 1};
inline constexpr Parameter weg{"way", {0, 1}, 1};
inline constexpr Parameter periodisch{"periodic", {0, 1}, 0};
// The walk's chances in the order of Fuchsmodell::wanderungaendern: past,
// end, left, right, straight, end on a living and on a dead territory.
inline constexpr Parameter wanderung[7] = {
    {"pv", bereiche::promille, 100}, {"pe", bereiche::promille, 700}, {"pl", bereiche::promille, 250},
    {"pr", bereiche::promille, 250}, {"pg", bereiche::promille, 500}, {"ph", bereiche::promille, 50},
    {"pd", bereiche::promille, 200},
};

// One of the walk's seven (a record or state file writes them as one list).
inline bool istWanderwert(const Parameter &p)
{
    return &p >= std::begin(wanderung) && &p < std::end(wanderung);
}
// On or off (0 or 1).
inline bool istSchalter(const Parameter &p)
{
    return !istWanderwert(p) && p.bereich.kleinster == 0 && p.bereich.groesster == 1;
}
} // namespace parameter

// The model's parameters as the setters take them: probabilities as whole
// per mille, never as decimals, since for 144 of the 1001 values the double
// v * 0.001 does not survive a round trip through its shortest decimal.
// Shared by the state file and the run record. Initialised to the defaults.
struct Modellparameter {
    int p = parameter::p.vorgabe, q = parameter::q.vorgabe, b = parameter::b.vorgabe;
    int mig = parameter::mig.vorgabe, maxdist = parameter::maxdist.vorgabe, periode = parameter::periode.vorgabe;
    bool fern = parameter::fern.vorgabe != 0, weg = parameter::weg.vorgabe != 0,
         periodisch = parameter::periodisch.vorgabe != 0;
    std::array<int, 7> wanderung{parameter::wanderung[0].vorgabe, parameter::wanderung[1].vorgabe,
                                 parameter::wanderung[2].vorgabe, parameter::wanderung[3].vorgabe,
                                 parameter::wanderung[4].vorgabe, parameter::wanderung[5].vorgabe,
                                 parameter::wanderung[6].vorgabe};

    bool operator==(const Modellparameter &o) const;
    bool operator!=(const Modellparameter &o) const { return !(*this == o); }
};

// Every parameter of Modellparameter in the order of records and study
// files (p, q, b, mig, maxdist, period, long_range, way, periodic, then the
// walk's seven), with its place in the struct.
struct Parameterfeld {
    const Parameter *parameter;
    int (*lesen)(const Modellparameter &);
    void (*setzen)(Modellparameter &, int);
};
constexpr int anzahlParameterfelder = 16;
const std::array<Parameterfeld, anzahlParameterfelder> &parameterfelder();
// The field of a key (nullptr if there is none); "columns" and "rows" are
// no fields of Modellparameter.
const Parameterfeld *parameterfeld(const std::string &schluessel);

// Values given for a run, each by its field's place in parameterfelder():
// unset ones take the default in a fresh run and keep the saved value in a
// run from a state.
struct Parametereingabe {
    std::array<std::optional<int>, anzahlParameterfelder> werte{};
    std::optional<int> spalten, zeilen;

    // False for an unknown key; the value is not checked here.
    bool setzen(const std::string &schluessel, int wert);
    bool operator==(const Parametereingabe &o) const
    {
        return werte == o.werte && spalten == o.spalten && zeilen == o.zeilen;
    }
};

// Reports what a run does with parameters other than asked: a B/Q
// correction, walk chances that leave a turn no share. The text comes
// without the program's name.
using Korrekturmelder = std::function<void(const std::string &meldung)>;

// The given values into the model, the others (fresh) the defaults: P, B
// and Q through the setters, once each and in the window's order, so that
// a correction acts as it does there; the walk through its setter, the
// rest stored. Each correction is reported, and walk chances PL + PG above
// 1000 per mille, which run as they are but never turn right.
void parameterAnwenden(Fuchsmodell &m, const Parametereingabe &e, bool frisch, const Korrekturmelder &melden = {});

// Empty when every value lies in its option's range and B + Q is at most
// 1000 per mille (an infected territory that always dies or recovers), as a
// state file requires; else says which value is wrong.
std::string parameterPruefen(const Modellparameter &m);

// The model's parameters; a message when a probability is not exactly
// v * 0.001 for a whole v, or a value lies outside its option's range (the
// setters and the window's spin boxes produce neither). B + Q is not
// checked here: a run record describes whatever the model holds.
Ergebnis<Modellparameter> parameterVon(const Fuchsmodell &m);

// Stores the values as they are: the doubles as v * 0.001, bypassing the
// B/Q setters, whose correction would change a pair that is valid together
// but not when set one after the other. The caller checks first
// (parameterPruefen).
void parameterSetzen(Fuchsmodell &m, const Modellparameter &werte);
