#include "fuchsmodell.h"

#include "zufall.h"

#include <algorithm>
#include <atomic>
#include <immintrin.h>

namespace {

// The local step in three passes over a block of columns, so that the loop
// of draws holds nothing but the draws: they wait for one another (about
// six cycles each), and work beside them, even work that would fit into
// the wait, delays the chain when it competes for the same ports.
//
// 1. Each territory's class (vectorised): which bounds its draw is tested
//    against, or no draw at all; the draws counted.
// 2. The draws, stored in order.
// 3. Each territory that draws takes the next stored draw; its next state
//    is looked up by class and the draw's place among the class's bounds,
//    dead ones written (vectorised where the processor can expand the
//    draws into their cells).
//
// The plain rules (nachbarn, ereignis, uebergang) state the rule one
// territory and one draw at a time and stay as the model's interface; the
// tests compute the grids these passes must give from nachbarn and the
// draws themselves.
enum Nahklasse : int {
    gesundMitNachbar = 0,  // infected with the chance P
    gesundOhneNachbar = 1, // draws, stays healthy
    krank = 2,             // dies (B), recovers (Q) or stays infected
    tote = 3,              // draws nothing, stays dead
    markiert = 4,          // an edit marker or the like: draws nothing, its cell is left alone
};

// Pass 1 over n cells of the read grid's block from `mitte` on, columns
// `abstand` apart: territories and, between two columns, the ring's cells
// (markiert, so that nothing is written there); returns the number of
// draws. Off a non-periodic grid every neighbour is a ring cell, which is
// not infected; a periodic grid corrects its border cells afterwards. With
// radius 1, "any infected neighbour" is "any infected territory in the
// 3 x 3 block", since a healthy territory is not infected itself. Writes
// nothing into the grid: pass 3 writes dead territories with the rest.
// Compiled twice, plain and for AVX2 (with AVX-512 GCC shuttles the
// comparison masks through integer registers, and a hand-written AVX-512
// loop also measured slower); the caller picks one by the processor, so
// the program still runs on any x86-64. (Chosen by hand rather than by
// target_clones: the loader's resolver of a cloned function runs before a
// sanitizer's runtime is up, and crashes it.)
__attribute__((always_inline)) inline int
nahklassifizierenKoerper(const int *__restrict mitte, std::ptrdiff_t abstand, int *__restrict klasse,
                         int n)
{
    const int *const links = mitte - abstand;
    const int *const rechts = mitte + abstand;
    int zuege = 0;
    for (int i = 0; i < n; ++i) {
        const auto infiziertIn = [&](int j) {
            return (links[j] == Fuchsmodell::infiziert) | (mitte[j] == Fuchsmodell::infiziert)
                   | (rechts[j] == Fuchsmodell::infiziert);
        };
        const int nachbar = infiziertIn(i - 1) | infiziertIn(i) | infiziertIn(i + 1);
        const int s = mitte[i];
        // In arithmetic, not choices: GCC vectorises those only partly.
        const int gesund = s == Fuchsmodell::gesund, infiziert = s == Fuchsmodell::infiziert;
        const int tot = s == Fuchsmodell::tot;
        klasse[i] = markiert - tot - 2 * infiziert - gesund * (3 + nachbar);
        zuege += gesund | infiziert;
    }
    return zuege;
}

int nahklassifizierenEinfach(const int *__restrict mitte, std::ptrdiff_t abstand, int *__restrict klasse,
                             int n)
{
    return nahklassifizierenKoerper(mitte, abstand, klasse, n);
}

__attribute__((target("avx2"))) int nahklassifizierenAvx2(const int *__restrict mitte, std::ptrdiff_t abstand,
                                                          int *__restrict klasse, int n)
{
    return nahklassifizierenKoerper(mitte, abstand, klasse, n);
}

// Pass 3's table: the two bounds of each class, and the next state at
// index class * 4 + the number of bounds the draw reaches. A bound at
// INT32_MAX is never reached (entries stay below 2^31 - 1).
struct Nahtafel
{
    std::int32_t untere[4], obere[4];
    int ergebnis[16];
};

// Pass 3 over n cells; returns the number of draws it took.
int nahsetzenEinfach(const int *klasse, const std::int32_t *zuege, int *ziel, int zellen, const Nahtafel &t)
{
    int j = 0;
    for (int y = 0; y < zellen; ++y) {
        const int k = klasse[y];
        if (k < tote) {
            const std::int32_t w = zuege[j++];
            ziel[y] = t.ergebnis[k * 4 + (w >= t.untere[k]) + (w >= t.obere[k])];
        } else if (k == tote) {
            ziel[y] = Fuchsmodell::tot;
        }
    }
    return j;
}

// Lane i of tabelle for each lane's index (the masked form: GCC 12 warns
// of the unmasked one's undefined start value).
#define waehle(index, tabelle) _mm512_maskz_permutexvar_epi32(0xFFFF, index, tabelle)

// 16 territories at a time: the draws expanded into the rows that draw,
// bounds and results picked from vectors by class, stored under a mask.
// (Expanded in a register: the forms that read or write memory directly
// are slow on some processors.) Reads up to 16 draws past the last.
__attribute__((target("avx512f"))) int nahsetzenAvx512(const int *klasse, const std::int32_t *zuege,
                                                 int *ziel, int zellen, const Nahtafel &t)
{
    const __m512i untere = _mm512_maskz_loadu_epi32(0xF, t.untere);
    const __m512i obere = _mm512_maskz_loadu_epi32(0xF, t.obere);
    const __m512i ergebnis = _mm512_loadu_si512(t.ergebnis);
    const __m512i eins = _mm512_set1_epi32(1);
    const __m512i ersteOhneZug = _mm512_set1_epi32(tote);
    int j = 0;
    for (int y = 0; y < zellen; y += 16) {
        const __mmask16 da = zellen - y >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (zellen - y)) - 1);
        const __m512i k = _mm512_maskz_loadu_epi32(da, klasse + y);
        const __mmask16 zieht = _mm512_mask_cmplt_epi32_mask(da, k, ersteOhneZug);
        const __mmask16 schreibt = _mm512_mask_cmple_epi32_mask(da, k, ersteOhneZug);
        const __m512i w = _mm512_maskz_expand_epi32(zieht, _mm512_loadu_si512(zuege + j));
        __m512i stelle = _mm512_add_epi32(k, _mm512_add_epi32(k, _mm512_add_epi32(k, k))); // k * 4
        stelle = _mm512_mask_add_epi32(stelle, _mm512_cmpge_epi32_mask(w, waehle(k, untere)), stelle, eins);
        stelle = _mm512_mask_add_epi32(stelle, _mm512_cmpge_epi32_mask(w, waehle(k, obere)), stelle, eins);
        _mm512_mask_storeu_epi32(ziel + y, schreibt, waehle(stelle, ergebnis));
        j += __builtin_popcount(zieht);
    }
    return j;
}
#undef waehle

// The widest vectors this processor has: 0 plain x86-64, 1 AVX2, 2 AVX-512F
// too. Asked once; a run of the program never moves to another processor.
int prozessorstufe()
{
    static const int stufe = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") ? 2
                             : __builtin_cpu_supports("avx2")                                    ? 1
                                                                                                : 0;
    return stufe;
}

// A lower limit for the tests, so that every version runs on any machine.
std::atomic<int> stufenGrenze{2};

// Pass 2: n draws in order, nothing else beside the chain.
template <bool pruefen>
Zufallsquelle nahziehen(std::int32_t *zuege, int n, Zufallsquelle z)
{
    for (int i = 0; i < n; ++i)
        zuege[i] = pruefen ? z.ziehenRoh() : z.ziehenUngeprueft();
    return z;
}

// Eight cells of pass 1 in AVX2 (see nahklassifizieren); adds one to
// zaehler's lanes for each territory that draws.
__attribute__((target("avx2"), always_inline)) inline void
nahklassifizieren8(const int *mitte, std::ptrdiff_t abstand, int *klasse, __m256i &zaehler)
{
    const __m256i eins = _mm256_set1_epi32(Fuchsmodell::infiziert);
    __m256i nachbar = _mm256_setzero_si256();
    for (const int *spalte : {mitte - abstand, mitte, mitte + abstand})
        for (int d = -1; d <= 1; ++d)
            nachbar = _mm256_or_si256(nachbar, _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(spalte + d)), eins));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mitte));
    // Comparisons give -1 for true: markiert - tot - 2 infiziert - gesund (3 + nachbar).
    const __m256i gesund = _mm256_cmpeq_epi32(s, _mm256_setzero_si256());
    const __m256i infiziert = _mm256_cmpeq_epi32(s, eins);
    const __m256i tot = _mm256_cmpeq_epi32(s, _mm256_set1_epi32(Fuchsmodell::tot));
    __m256i k = _mm256_add_epi32(_mm256_set1_epi32(markiert), tot);
    k = _mm256_add_epi32(k, _mm256_add_epi32(infiziert, infiziert));
    k = _mm256_add_epi32(k, _mm256_add_epi32(gesund, _mm256_add_epi32(gesund, gesund)));
    k = _mm256_add_epi32(k, _mm256_and_si256(gesund, nachbar));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(klasse), k);
    zaehler = _mm256_sub_epi32(zaehler, _mm256_or_si256(gesund, infiziert));
}

// Pass 2 of one block with pass 1 of the next beside it: the draws use the
// integer units and wait for one another, the classification uses the
// vector units and waits for nothing, so it runs in the draws' shadow
// instead of after them. Classifies whole vectors of the next block as far
// as the draws last (klassifiziert cells, zuegeDort draws among them); the
// caller classifies the rest.
__attribute__((target("avx2"))) Zufallsquelle
nahziehenVerschraenkt(std::int32_t *zuege, int n, Zufallsquelle z, const int *mitte,
                      std::ptrdiff_t abstand, int *klasse, int zellen, int &klassifiziert,
                      int &zuegeDort)
{
    __m256i zaehler = _mm256_setzero_si256();
    int c = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int k = 0; k < 8; ++k)
            zuege[i + k] = z.ziehenUngeprueft();
        if (c + 8 <= zellen) {
            nahklassifizieren8(mitte + c, abstand, klasse + c, zaehler);
            c += 8;
        }
    }
    for (; i < n; ++i)
        zuege[i] = z.ziehenUngeprueft();
    alignas(32) int summe[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(summe), zaehler);
    zuegeDort = summe[0] + summe[1] + summe[2] + summe[3] + summe[4] + summe[5] + summe[6] + summe[7];
    klassifiziert = c;
    return z;
}

} // namespace

void Fuchsmodell::nahschritt()
{
    int **const lesen = aktuell();
    int **const schreiben = anderes();
    aistaktuell = !aistaktuell;

    const double pa = p, ba = b, bqa = b + q;
    const std::int32_t ansteckung = schwelleZu([pa](double r) { return r < pa; });
    const std::int32_t sterben = schwelleZu([ba](double r) { return r < ba; });
    // Not below sterben (only a negative Q could put it there): a draw that
    // does not die is then past both bounds and stays infected, as the rule says.
    const std::int32_t sterbenOderGenesen =
        std::max(sterben, schwelleZu([bqa](double r) { return r < bqa; }));
    constexpr std::int32_t nie = INT32_MAX;
    const Nahtafel tafel{{ansteckung, nie, sterben, nie},
                         {nie, nie, sterbenOderGenesen, nie},
                         {infiziert, gesund, gesund, gesund, // below P, else healthy
                          gesund, gesund, gesund, gesund,    // no infected neighbour
                          tot, gesund, infiziert, infiziert, // dies, recovers, stays
                          tot, tot, tot, tot}};              // dead, no draw
    // Locals, not members: a store into the grid might be a store into any
    // int member, which the compiler would then read again at every row.
    const int breite = spalten, hoehe = zeilen;
    const bool ringsum = periodisch, eins = radius == 1;
    int *const klassen = nahklassen.data();
    std::int32_t *const zuege = nahzuege.data();

    // Seed and shuffle value in locals for the sweep (registers).
    Zufallsquelle z = Zufallsquelle::aus(generator);
    const bool mitPruefung = !z.bereit();
    // Blocks of about nahblock cells, each one stretch of the grids' blocks
    // (the ring's cells between two columns included): each block's loop of
    // draws ends with a mispredicted branch, so a column is too short a block.
    const std::ptrdiff_t abstand = hoehe + 2;
    const int blockbreite = std::max(1, nahblock / (hoehe + 2));
    struct Block
    {
        int x0, x1, zellen, zuege;
        int *klassen;
    };
    const auto block = [&](int x0, int *puffer) {
        const int x1 = std::min(breite, x0 + blockbreite);
        return Block{x0, x1, static_cast<int>((x1 - x0 - 1) * abstand + hoehe), 0, puffer};
    };
    // The classes pass 1 cannot give: another radius, and a periodic grid's border.
    const auto nachklassifizieren = [&](const Block &blk) {
        const auto klasse = [&](int x, int y) -> int & {
            return blk.klassen[(x - blk.x0) * abstand + y];
        };
        if (!eins) {
            for (int x = blk.x0; x < blk.x1; ++x)
                for (int y = 0; y < hoehe; ++y)
                    if (lesen[x][y] == gesund)
                        klasse(x, y) = nachbarn(lesen, x, y, infiziert) > 0 ? gesundMitNachbar
                                                                            : gesundOhneNachbar;
        } else if (ringsum) {
            // The border territories' neighbours across the wrap.
            const auto randzelle = [&](int x, int y) {
                const int *const mitte = lesen[x];
                const int *const links = lesen[x > 0 ? x - 1 : breite - 1];
                const int *const rechts = lesen[x + 1 < breite ? x + 1 : 0];
                const auto zeileInfiziert = [&](int v) {
                    return (links[v] == infiziert) | (mitte[v] == infiziert) | (rechts[v] == infiziert);
                };
                if (mitte[y] == gesund)
                    klasse(x, y) = zeileInfiziert((y + hoehe - 1) % hoehe) | zeileInfiziert(y)
                                           | zeileInfiziert((y + 1) % hoehe)
                                       ? gesundMitNachbar
                                       : gesundOhneNachbar;
            };
            for (int x = blk.x0; x < blk.x1; ++x) {
                randzelle(x, 0);
                randzelle(x, hoehe - 1);
                if (x == 0 || x == breite - 1)
                    for (int y = 1; y < hoehe - 1; ++y)
                        randzelle(x, y);
            }
        }
    };
    // Two buffers of classes: the block being drawn and the next one.
    int *const puffer[2] = {klassen, klassen + nahblock + hoehe + 2};
    const int stufe = std::min(prozessorstufe(), stufenGrenze.load(std::memory_order_relaxed));
    const bool verschraenkt = !mitPruefung && stufe >= 1;
    const auto nahklassifizieren = stufe >= 1 ? nahklassifizierenAvx2 : nahklassifizierenEinfach;
    const auto nahsetzen = stufe >= 2 ? nahsetzenAvx512 : nahsetzenEinfach;
    int welcher = 0;
    Block jetzt = block(0, puffer[0]);
    jetzt.zuege = nahklassifizieren(lesen[0], abstand, jetzt.klassen, jetzt.zellen);
    nachklassifizieren(jetzt);
    for (;;) {
        const bool weiter = jetzt.x1 < breite;
        Block naechster = weiter ? block(jetzt.x1, puffer[1 - welcher]) : Block{};
        int klassifiziert = 0;
        if (verschraenkt && weiter)
            z = nahziehenVerschraenkt(zuege, jetzt.zuege, z, lesen[naechster.x0], abstand,
                                      naechster.klassen, naechster.zellen, klassifiziert,
                                      naechster.zuege);
        else
            z = mitPruefung ? nahziehen<true>(zuege, jetzt.zuege, z)
                            : nahziehen<false>(zuege, jetzt.zuege, z);
        nahsetzen(jetzt.klassen, zuege, schreiben[jetzt.x0], jetzt.zellen, tafel);
        if (!weiter)
            break;
        naechster.zuege += nahklassifizieren(lesen[naechster.x0] + klassifiziert, abstand,
                                             naechster.klassen + klassifiziert,
                                             naechster.zellen - klassifiziert);
        nachklassifizieren(naechster);
        jetzt = naechster;
        welcher = 1 - welcher;
    }
    z.ablegen(generator);

    // A period of 0 can only come from a caller that bypasses the controls;
    // it means "never" rather than a division by zero.
    if (fern && wanderperiode != 0 && schrittzahl % static_cast<unsigned>(wanderperiode) == 0)
        fernschritt();
}

void Fuchsmodell::vektorstufeBegrenzen(int stufe) { stufenGrenze = stufe; }
