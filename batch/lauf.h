#pragma once

#include "fuchsmodell.h"
#include "bilddatei.h"
#include "gitterdatei.h"
#include "laufoptionen.h"
#include "titel.h"
#include "zustandsdatei.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>


// Where the runs of one command line start: a reset pattern, a grid from
// --initial, or a state from --load-state. Read once, before any run, and
// shared read-only by every replicate.
struct Anfang
{
    enum class Art { muster, gitter, zustand } art = Art::muster;
    bool linie = true;
    Gitter gitter;
    Modellzustand zustand;
    std::string name; // for the record: "healthy", "line" or the file's name

    // Reads --initial or --load-state and checks the options against it
    // (extent, steps); a message (status 2) when either is wrong.
    static Ergebnis<Anfang> lesen(const Laufoptionen &o);
    std::uint64_t ersterSchritt() const { return art == Art::zustand ? zustand.schrittzahl : 0; }
    int spalten(const Laufoptionen &o) const;
    int zeilen(const Laufoptionen &o) const;
};

// Reports what the run does with parameters other than asked: a B/Q
// correction, walk chances that leave a turn no share. The text comes
// without the program's name.
using Korrekturmelder = std::function<void(const std::string &meldung)>;

// The model of one run. A fresh run's generator starts from the seed word
// -saatzahl; a single run from a state keeps the state's generator unless
// neuerGenerator (the replicates of one saved history each draw their own).
// Parameters given on the command line go through the setters on top: P,
// B, Q in the window's order, so that a correction acts as there. Each
// correction is reported, and walk chances PL + PG above 1000 per mille,
// which run as they are but never turn right.
std::unique_ptr<Fuchsmodell> modellAufsetzen(const Laufoptionen &o, const Anfang &a, std::int64_t saatzahl,
                                             bool neuerGenerator, const Korrekturmelder &melden);

// What a plot's title says of the runs from this start on model m.
bilder::Laufangaben laufangaben(const Anfang &a, const Fuchsmodell &m);

// One CSV row of a run, of the model's counts z: step,healthy,infected,dead,infected_percent.
bool zeileSchreiben(std::FILE *aus, const Fuchsmodell &m, const Fuchsmodell::Zaehlung &z);
constexpr const char *laufkopf = "step,healthy,infected,dead,infected_percent\n";

// The seed number of replicate k from the first one: S + k, going on at 1
// past 2147483646.
std::int64_t replikatsaat(std::int64_t erste, long long k);
