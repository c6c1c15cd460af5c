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

// A grid text for --initial (gitterAusText).
Befund gitterdatei(const std::uint8_t *daten, std::size_t groesse);

// A picture for --initial (gitterAusBild), built from the bytes:
//   byte 0     the pixel format (one of bildformate in bilddatei.cpp)
//   bytes 1-4  width and height, 16 bits each, little-endian
//   byte 5     the cell size, signed
//   byte 6     n, the number of palette entries, then n times 4 bytes AARRGGBB
//   the rest   the bytes of the scan lines, repeated as often as needed
// Decoding a file format is the image library's business, not ours.
Befund bilddatei(const std::uint8_t *daten, std::size_t groesse);

// A study's design for --design and its folder's design.csv (designLesen).
Befund design(const std::uint8_t *daten, std::size_t groesse);

// A study's plan.csv, read line by line as tollwut-stats --study reads it (Planleser).
Befund plan(const std::uint8_t *daten, std::size_t groesse);

// A state file for --load-state and the window's Ctrl+O (zustandAusText).
Befund zustand(const std::uint8_t *daten, std::size_t groesse);

// The most memory held at once while it lives, beyond what was held when
// it began; always 0 in a build without AddressSanitizer, whose allocator
// reports the allocations. One at a time.
class Speichermessung
{
public:
    Speichermessung();
    ~Speichermessung();
    Speichermessung(const Speichermessung &) = delete;
    Speichermessung &operator=(const Speichermessung &) = delete;

    std::size_t spitze() const;
};

// The rule for a reader's memory: at most `erlaubt` bytes at once.
void speicherPruefen(const Speichermessung &m, std::size_t erlaubt);

// Ends the process as a crash would when a rule does not hold, so that
// libFuzzer keeps the input and the test of findings fails on it.
[[noreturn]] void verletzt(const char *regel, const char *datei, int zeile);

} // namespace fuzz

#define FUZZ_PRUEFEN(regel) ((regel) ? void(0) : ::fuzz::verletzt(#regel, __FILE__, __LINE__))
