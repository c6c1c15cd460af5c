#pragma once

#include "modellparameter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Fuchsmodell;
struct Anfang;

// The title lines of plots: which runs they show and how those were set up,
// said alike for a single run and for an ensemble.
namespace bilder
{

// A saved history that runs continue (or whose futures they are).
struct Geschichte {
    std::int64_t saat = 0;     // the seed the history started from
    std::uint64_t schritt = 0; // the step it was saved at
};

// How runs were set up, as far as it is known.
struct Laufangaben {
    bool gesund = false;    // reset to all healthy rather than the infected line
    std::string startdatei; // the start grid's file, if any
    std::optional<Geschichte> geschichte;
    bool zukunft = false;                     // from the history with a generator of its own seed
    std::optional<Modellparameter> parameter; // unknown: nothing said of them
    int spalten = 0, zeilen = 0;              // 0: unknown
};

// The parameters and the extent of a model.
Laufangaben laufangabenVon(const Fuchsmodell &m);
// ... and where its runs started.
Laufangaben laufangabenVon(const Anfang &a, const Fuchsmodell &m);

// What differs from a fresh run's defaults, each part led by ", ": the
// start, the parameters, the grid's extent ("..., P 300, no way, 100 x 50").
std::string einstellungen(const Laufangaben &a);

// A single run: "seed 7, P 300"; a continued one "seed 7 (continued from
// step 300), ...", a future "seed 9 (future from step 300 of seed 7)"; one
// ended early by a signal says after which step.
std::string lauftitel(std::int64_t saat, const Laufangaben &a,
                      std::optional<std::uint64_t> unterbrochenNach = std::nullopt);

// How many runs and which seeds: "1 run, seed 5", "100 runs, seeds 1 to
// 100", "3 runs, seeds 2147483645 ... 1 (wrapped)" when they follow each
// other (past 2147483646 seeds go on at 1), else a few of them and "...".
// saaten in any order, empty when the seeds are not known.
std::string laeufeUndSaaten(std::size_t anzahl, const std::vector<std::int64_t> &saaten);

// An ensemble: laeufeUndSaaten, then, where the set-up is known, the saved
// history whose futures the runs are and einstellungen.
std::string ensembletitel(std::size_t anzahl, const std::vector<std::int64_t> &saaten,
                          const std::optional<Laufangaben> &a);

} // namespace bilder
