#pragma once

#include <climits>
#include <cstdint>

// The minimal standard generator (multiplier 16807, modulus 2^31 - 1) with a
// 32-entry Bays-Durham shuffle. The model draws from a state of its own
// (Zufallszustand, Zufallsquelle below), so that runs on several threads
// and the window never share a table.
//
// zufall() is the generator in its published form, kept as the reference
// the model's states are tested against, and not used by the model: it
// returns a double strictly between 0 and 1 and advances *saat; a seed of 0
// or below (re)initialises the shuffle table from its absolute value (from
// 1 for 0). Its table is one per process and shared by every caller, so all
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
    // True about once in 250 000 steps: as a branch it is always predicted,
    // and the next step need not wait for the comparison and a conditional
    // move (two of the seven cycles of a step). The empty asm keeps GCC from
    // turning the branch into that conditional move.
    if (__builtin_expect(rest >= std::uint64_t{modul}, 0)) {
        asm("" : "+r"(rest));
        rest -= modul;
    }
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

} // namespace zufallsdetail

// The generator's whole state: the seed word, the shuffle table and the
// table value drawn last. A model owns one, so that it can be saved,
// restored and copied, and several models can draw side by side.
//
// A state is either not yet set up (seed word -(2^31 - 2) .. 0, table and
// last value all 0: the next draw sets the table up from the seed) or set up (seed
// word, every entry and the last value in 1 .. 2^31 - 2); no draw leads
// anywhere else.
struct Zufallszustand
{
    std::int32_t saat = 0;
    std::int32_t tabelle[zufallsdetail::tabellengroesse] = {};
    std::int32_t misch = 0;

    bool gueltig() const;
    bool operator==(const Zufallszustand &o) const;
    bool operator!=(const Zufallszustand &o) const { return !(*this == o); }
};

namespace zufallsdetail {

// The state behind the free zufall(): one per process, shared by every
// caller of it (its seed word is unused: the caller owns the seed).
extern Zufallszustand prozesszustand;

// Sets the table up from the seed and returns the seed after it; the last
// value is then tabelle[0]. (Out of line: it runs once per state. Seed in
// and out by value and no reference to the last value, so that a caller's
// Zufallsquelle never has its address taken and stays in registers: one
// reference made GCC keep both words on the stack in every draw loop.)
std::int32_t mischtabelleAnlegen(std::int32_t saat, std::int32_t *tabelle);

} // namespace zufallsdetail

namespace zufallsdetail {

// A table entry as the deviate: scaled into (0, 1) and capped below 1.
inline double ausgabe(std::int32_t wert)
{
    const double r = wert * skala;
    return r > obergrenze ? obergrenze : r;
}

} // namespace zufallsdetail

// The least table entry w whose deviate d = ausgabe(w) fails the test
// unter(d) ("d < p" and the like), for a test that once failed stays
// failed as d grows: then unter(ausgabe(w)) holds exactly for w below it.
// Found by bisection, since the deviate rounds and is capped; entries never
// reach INT32_MAX, which stands for "every entry passes".
template <typename Test>
std::int32_t schwelleZu(Test unter)
{
    using namespace zufallsdetail;
    std::int64_t unten = 0, oben = INT32_MAX; // unter holds below unten, fails from oben on
    if (!unter(ausgabe(0)))
        return 0;
    while (oben - unten > 1) {
        const std::int64_t mitte = (unten + oben) / 2;
        (unter(ausgabe(static_cast<std::int32_t>(mitte))) ? unten : oben) = mitte;
    }
    return static_cast<std::int32_t>(oben);
}

// A generator state taken out for a run of draws with nothing else drawing
// in between: the seed and the last table value as plain locals, which the
// compiler keeps in registers (in memory they must be reloaded and stored
// around every draw and every store into an int grid, which might alias
// them); the table stays where it is. ablegen() hands the state back; call
// it before anything else may draw (a callback, a return).
struct Zufallsquelle
{
    std::int32_t saat;
    std::int32_t misch;
    std::int32_t *tabelle;

    static Zufallsquelle aus(Zufallszustand &z) { return {z.saat, z.misch, z.tabelle}; }
    void ablegen(Zufallszustand &z) const
    {
        z.saat = saat;
        z.misch = misch;
    }

    double ziehen() { return zufallsdetail::ausgabe(ziehenRoh()); }

    // One draw as the table entry behind the deviate; compare it with
    // schwelleZu() instead of scaling it.
    std::int32_t ziehenRoh()
    {
        if (__builtin_expect(saat <= 0 || misch == 0, 0))
            anlegen();
        return ziehenUngeprueft();
    }

    // True when no draw from here on can need the table set up: a seed in
    // 1 .. 2^31 - 2 stays there, and then every table entry and mischwert
    // stay seeds too. Costs 32 reads; check once before a run of draws.
    bool bereit() const
    {
        using namespace zufallsdetail;
        bool ja = saat >= 1 && saat < modul && misch != 0;
        for (int j = 0; j < tabellengroesse; ++j)
            ja = ja && tabelle[j] != 0;
        return ja;
    }

    // ziehenRoh() without the test for a table to set up, for a run of
    // draws after bereit() has said yes: in a loop whose draws wait for one
    // another, every instruction less counts.
    std::int32_t ziehenUngeprueft()
    {
        using namespace zufallsdetail;
        saat = schritt(saat);
        // Table entries are seeds, 1 .. 2^31 - 2: unsigned division is a shift.
        const auto j = static_cast<std::uint32_t>(misch) / slotteiler;
        misch = tabelle[j];
        tabelle[j] = saat;
        return misch;
    }

private:
    void anlegen()
    {
        saat = zufallsdetail::mischtabelleAnlegen(saat, tabelle);
        misch = tabelle[0];
    }
};

inline double zufall(std::int32_t *saat)
{
    Zufallszustand &p = zufallsdetail::prozesszustand;
    Zufallsquelle z{*saat, p.misch, p.tabelle};
    const double r = z.ziehen();
    p.misch = z.misch;
    *saat = z.saat;
    return r;
}
