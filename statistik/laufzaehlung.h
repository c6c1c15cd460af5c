#pragma once

#include "zaehlung.h"

#include <cstdint>
#include <string>
#include <vector>

// Counts of one run, shared by the ensemble statistics, the per-run summary
// and the reader of the runner's CSV. Plain C++, no Qt.
namespace statistik {

// The territories in each state after one step.
using Zaehlung = ::Zaehlung;

// A run: the counts for the consecutive steps ersterschritt,
// ersterschritt + 1, ... (a run continued from a saved grid starts above 0).
// Every row's counts add up to gebiete.
struct Lauf
{
    std::int64_t ersterschritt = 0;
    std::int32_t gebiete = 0;
    std::vector<Zaehlung> zaehlungen;
};

// The share of anzahl territories in percent.
inline double anteil(std::int64_t anzahl, std::int64_t gebiete) { return anteilProzent(anzahl, gebiete); }

// A number as C's "%.6g" writes it in the C locale, whatever locale the
// program has set (Qt sets the user's, which may write a decimal comma).
std::string zahltext(double wert);

} // namespace statistik
