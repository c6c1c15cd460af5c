#pragma once

#include "laufzaehlung.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace statistik {

// The run file's header line, and one row of it: the counts after step
// `schritt` and the infected share.
constexpr const char *laufkopf = "step,healthy,infected,dead,infected_percent\n";
std::string laufzeile(std::uint64_t schritt, const Zaehlung &z, std::int64_t gebiete);

// The outcome of reading a run file: the run, or why the file is not one.
struct Leseergebnis
{
    Lauf lauf;
    // Empty when the file was read; else "NAME: line N: what was expected".
    std::string fehler;

    bool gelesen() const { return fehler.empty(); }
};

// Reads a run as tollwut-batch writes it on standard output: the line
//   step,healthy,infected,dead,infected_percent
// then one row per step, e.g. "0,24900,100,0,0.4". `name` only goes into
// messages.
//
// The rules: lines end in '\n' (the last may lack it; a carriage return
// anywhere is an error, so a file with Windows line ends is refused as a
// whole rather than read by guesswork); no empty lines; five fields; steps
// consecutive from the first row's; counts written as plain decimal
// digits, at most 2^31 - 1; the counts of a row add up to the same number
// of territories, 1 to 2^31 - 1, in every row; at least one row. The
// percentage must be a finite number but is not used otherwise: shares are
// always computed from the counts.
//
// Reading depends on the text alone, takes memory in proportion to it and
// stops at the first error.
Leseergebnis laufLesen(std::string_view text, const std::string &name);
// The same from a stream, read line by line; a stream that fails while
// reading gives a message too.
Leseergebnis laufLesen(std::istream &ein, const std::string &name);

} // namespace statistik
