#pragma once

#include "modellparameter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Fuchsmodell;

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
    bool gesund = false;     // reset to all healthy rather than the infected line
    std::string startdatei;  // the start grid's file, if any
    std::optional<Geschichte> geschichte;
    std::optional<Modellparameter> parameter; // unknown: nothing said of them
    int spalten = 0, zeilen = 0;              // 0: unknown
};

// The parameters and the extent of a model.
Laufangaben laufangabenVon(const Fuchsmodell &m);

// What differs from a fresh run's defaults, each part led by ", ": the
// start, the parameters, the grid's extent ("..., P 300, no way, 100 x 50").
std::string einstellungen(const Laufangaben &a);

// A single run: "seed 7, P 300"; a continued one "seed 7 (continued from
// step 300), ...".
std::string lauftitel(std::int64_t saat, const Laufangaben &a);

} // namespace bilder
