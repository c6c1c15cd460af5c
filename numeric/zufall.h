#pragma once

#include <cstdint>

// The minimal standard generator (multiplier 16807, modulus 2^31 - 1) with a
// 32-entry Bays-Durham shuffle. Returns a double strictly between 0 and 1
// and advances *saat. A seed of 0 or below (re)initialises the shuffle
// table from its absolute value (from 1 for 0).
//
// The shuffle table is one per process and shared by every caller: all
// seeds draw from one interleaved stream. Not thread-safe.
//
// The draw itself is inline below: the model calls it up to 10^7 times a
// pass, and a call out of line costs as much as the draw.
inline double zufall(std::int32_t *saat);

namespace zufallsdetail {

constexpr std::int32_t modul = 2147483647; // 2^31 - 1
constexpr std::int32_t faktor = 16807;

// One plain generator step, exact for every seed 0 .. 2^31 - 1: the 64-bit
// product reduced modulo 2^31 - 1 by folding the high bits onto the low
// ones (2^31 = 1 mod 2^31 - 1), which gives the same values as Schrage's
// method without its division.
inline std::int32_t schritt(std::int32_t s)
{
    const std::uint64_t produkt = std::uint64_t{faktor} * static_cast<std::uint32_t>(s);
    std::uint64_t rest = (produkt & std::uint64_t{modul}) + (produkt >> 31);
    if (rest >= std::uint64_t{modul})
        rest -= modul;
    return static_cast<std::int32_t>(rest);
}

// Schrage's method, kept as the published reference the fast step is
// tested against.
inline std::int32_t schrittNachSchrage(std::int32_t s)
{
    const std::int32_t k = s / 127773;
    s = faktor * (s - k * 127773) - 2836 * k;
    return s < 0 ? s + modul : s;
}

} // namespace zufallsdetail

namespace zufallsdetail {

constexpr int tabellengroesse = 32;
constexpr std::uint32_t slotteiler = 1 + (modul - 1) / tabellengroesse; // 2^26
constexpr double skala = 1.0 / modul;
constexpr double obergrenze = 0.99999988079071044921875; // 1 - 2^-23, nearest float below 1 - 1.2e-7

// The process-wide shuffle state; zero until the first draw.
extern std::int32_t mischtabelle[tabellengroesse];
extern std::int32_t mischwert;

// Sets the table up from the seed and returns the seed after it (out of
// line: it runs once per process; by value, so that a caller's seed can
// stay in a register).
std::int32_t mischtabelleAnlegen(std::int32_t saat);

} // namespace zufallsdetail

inline double zufall(std::int32_t *saat)
{
    using namespace zufallsdetail;
    if (__builtin_expect(*saat <= 0 || mischwert == 0, 0))
        *saat = mischtabelleAnlegen(*saat);
    *saat = schritt(*saat);
    // Table entries are seeds, 1 .. 2^31 - 2: unsigned division is a shift.
    const auto j = static_cast<std::uint32_t>(mischwert) / slotteiler;
    mischwert = mischtabelle[j];
    mischtabelle[j] = *saat;
    const double r = mischwert * skala;
    return r > obergrenze ? obergrenze : r;
}
