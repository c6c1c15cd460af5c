#pragma once

#include "ergebnis.h"

#include <array>
#include <cstdint>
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
} // namespace bereiche

// The model's parameters as the setters take them: probabilities as whole
// per mille, never as decimals, since for 144 of the 1001 values the double
// v * 0.001 does not survive a round trip through its shortest decimal.
// Shared by the state file and the run record. The defaults are the
// window's.
struct Modellparameter {
    int p = 400, q = 150, b = 800;
    int mig = 8, maxdist = 60, periode = 6;
    bool fern = true, weg = true, periodisch = false;
    // pvorbei, pend, plinks, prechts, pgerade, pendeH, pendeE: the order of
    // Fuchsmodell::wanderungaendern.
    std::array<int, 7> wanderung{100, 700, 250, 250, 500, 50, 200};

    bool operator==(const Modellparameter &o) const;
    bool operator!=(const Modellparameter &o) const { return !(*this == o); }
};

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
