#pragma once

#include "fuchsmodell.h"
#include "modellparameter.h"

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>

// The JSON record of a run: what was run, with which values, when, for
// how long, and how it ended. Every parameter under its option's name
// without the dashes; the probabilities as the whole per mille the options
// take (p, q, b as the model used them, after any B/Q correction).

// One run of the model.
struct Laufbericht {
    // The saved history a run went on from.
    struct Geschichte {
        std::int64_t saat = 0;     // the seed it started from
        std::uint64_t schritt = 0; // the step it was saved at
    };

    std::string programm, version;
    std::int64_t saat = 0; // the seed number
    std::uint64_t schritte = 0; // steps taken
    std::uint64_t ersterSchritt = 0, letzterSchritt = 0;
    bool unterbrochen = false; // ended by SIGINT or SIGTERM before every step
    std::optional<Geschichte> geschichte;
    std::string start; // "healthy", "line" or the start file's name
    int spalten = 0, zeilen = 0;
    Modellparameter parameter;
    QDateTime begonnen;             // written in UTC
    double sekunden = 0;            // wall time
    Fuchsmodell::Zaehlung zaehlung; // after the last step
    // The field measures as CSV, a header line and a row of plain fields
    // (no quotes), and the scale they assumed; none when empty.
    std::string messungen;
    double kmJeGebiet = 0, tageJeSchritt = 0;
};

// Several runs of the same parameters from consecutive seeds.
struct Ensemblebericht {
    std::string programm, version;
    std::int64_t saat = 0; // the first replicate's seed number
    int replikate = 0, jobs = 0;
    std::uint64_t schritte = 0;
    std::string start;
    int spalten = 0, zeilen = 0;
    Modellparameter parameter;
    QDateTime begonnen;
    double sekunden = 0;
    std::uint64_t ersterSchritt = 0, letzterSchritt = 0;
    std::optional<Laufbericht::Geschichte> geschichte; // futures of a saved history
    std::string messungen; // over the runs, as for one run
    double kmJeGebiet = 0, tageJeSchritt = 0;
};

// The record as indented JSON text, ending in a newline. The keys:
// program, version, seed, steps, start, columns, rows, p, q, b, mig,
// maxdist, period, long_range, way, periodic (the last three booleans),
// walk (an array of seven numbers), started (ISO 8601, UTC), seconds, and
// first_step and last_step (the counter at the start and after the last
// step), history (seed and step of a saved history the runs went on from,
// if any); for one run interrupted (true after SIGINT or SIGTERM) and the
// final healthy, infected and dead; for an ensemble replicates and jobs
// instead; then km_per_territory, days_per_step and every measure under its
// column's name (a number, a word, or null where the measure does not
// exist).
std::string laufberichtJson(const Laufbericht &b);
std::string ensembleberichtJson(const Ensemblebericht &b);
