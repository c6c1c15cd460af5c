#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every reader of outside input behind one signature: the bytes go to the
// very function the programs call, and what comes back is checked against
// the rules the rest of the program relies on. The fuzz targets (ziel.cpp)
// and the test of past findings (tst_fuzzfunde.cpp) share these, so that a
// stored finding is replayed exactly as the fuzzer produced it.
namespace fuzz {

// What a reader made of one input.
struct Befund
{
    bool angenommen = false;
    std::string meldung; // why the input was refused; empty when it was taken
};

using Leser = Befund (*)(const std::uint8_t *daten, std::size_t groesse);

// A run CSV for tollwut-stats (statistik::laufLesen).
Befund laufdatei(const std::uint8_t *daten, std::size_t groesse);

// A command line: the first byte chooses the program, the rest are its
// arguments separated by NUL bytes (as the kernel hands them over).
Befund befehlszeile(const std::uint8_t *daten, std::size_t groesse);

// Ends the process as a crash would when a rule does not hold, so that
// libFuzzer keeps the input and the test of findings fails on it.
[[noreturn]] void verletzt(const char *regel, const char *datei, int zeile);

} // namespace fuzz

#define FUZZ_PRUEFEN(regel) ((regel) ? void(0) : ::fuzz::verletzt(#regel, __FILE__, __LINE__))
