#pragma once

#include <cstdint>

// The territories of a grid in each state, and their share: one type and one
// formula for the model, the programs' files and the statistics, so that a
// share computed anywhere prints the same digits.
struct Zaehlung {
    std::int32_t gesund = 0;
    std::int32_t infiziert = 0;
    std::int32_t tot = 0;
};

// anzahl of gebiete territories in percent: the product in integers, one
// division in double.
inline double anteilProzent(std::int64_t anzahl, std::int64_t gebiete)
{
    return static_cast<double>(anzahl * 100) / static_cast<double>(gebiete);
}
