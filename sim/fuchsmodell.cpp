#include "fuchsmodell.h"

#include "matrix.h"
#include "zufall.h"

#include <algorithm>
#include <atomic>
#include <immintrin.h>
#include <ostream>
#include <type_traits>

Fuchsmodell::Fuchsmodell(int spalten_, int zeilen_, std::int32_t saat_)
    : spalten(spalten_), zeilen(zeilen_),
      nahklassen(2 * static_cast<std::size_t>(nahblock + zeilen_ + 2)),
      nahzuege(static_cast<std::size_t>(nahblock + zeilen_ + 2) + 16), stoppgrenzen(2 * 4096)
{
    generator.saat = saat_;
    wanderungaendern(100, 700, 250, 250, 500, 50, 200);
    radius = 1;
    // A ring of cells around each grid, which no rule writes: a walk finds
    // out that it has left the grid by reading the cell it stepped on.
    gitterA = matrix(-1, spalten, -1, zeilen);
    gitterB = matrix(-1, spalten, -1, zeilen);
    for (int **g : {gitterA, gitterB})
        std::fill(&g[-1][-1], &g[spalten][zeilen] + 1, ausserhalb);
    besetzen();
}

std::int32_t Fuchsmodell::saatzahlZurSekunde(std::int64_t sekunde)
{
    constexpr std::int64_t groesste = 2147483646;
    const std::int64_t rest = (sekunde - 1) % groesste;
    return static_cast<std::int32_t>((rest < 0 ? rest + groesste : rest) + 1);
}

Fuchsmodell::~Fuchsmodell()
{
    matrixfreigeben(gitterA, -1, -1);
    matrixfreigeben(gitterB, -1, -1);
}

void Fuchsmodell::zuruecksetzen(bool linieInfiziert)
{
    laeuft = false;
    schrittzahl = 0;
    for (int x = 0; x < spalten; ++x)
        for (int y = 0; y < zeilen; ++y) {
            gitterA[x][y] = (linieInfiziert && x == 0) ? infiziert : gesund;
            gitterB[x][y] = gitterA[x][y];
        }
    aistaktuell = true;
}

void Fuchsmodell::besetzen() { zuruecksetzen(false); }
void Fuchsmodell::besetzen2() { zuruecksetzen(true); }

void Fuchsmodell::ansteckenaendern(int v) { p = v * 0.001; }

// The corrected value lands just below an integer for some partners and is
// truncated (800 against B 0.8 gives 199, not 200): that is the rule.
void Fuchsmodell::sterbenaendern(int v, const std::function<void(int)> &korrektur)
{
    if (v + q * 1000 >= 1000) {
        v = static_cast<int>((1 - q) * 1000);
        if (korrektur)
            korrektur(v);
    }
    b = v * 0.001;
}

void Fuchsmodell::genesenaendern(int v, const std::function<void(int)> &korrektur)
{
    if (v + b * 1000 >= 1000) {
        v = static_cast<int>((1 - b) * 1000);
        if (korrektur)
            korrektur(v);
    }
    q = v * 0.001;
}

void Fuchsmodell::wanderungaendern(int vorbei, int ende, int links, int rechts, int gerade,
                                   int endeH, int endeE)
{
    pvorbei = vorbei * 0.001;
    pend = ende * 0.001;
    plinks = links * 0.001;
    prechts = rechts * 0.001;
    pgerade = gerade * 0.001;
    pendeH = endeH * 0.001;
    pendeE = endeE * 0.001;
}

int Fuchsmodell::nachbarn(int **gitter, int x, int y, int zustand) const
{
    int anzahl = 0;
    for (int di = -radius; di <= radius; ++di)
        for (int dj = -radius; dj <= radius; ++dj) {
            if (di == 0 && dj == 0)
                continue;
            if (periodisch) {
                if (gitter[(x + di + spalten) % spalten][(y + dj + zeilen) % zeilen] == zustand)
                    ++anzahl;
            } else if (x + di >= 0 && x + di < spalten && y + dj >= 0 && y + dj < zeilen) {
                if (gitter[x + di][y + dj] == zustand)
                    ++anzahl;
            }
        }
    return anzahl;
}

namespace {

// The rules as functions of their draw, written without branches on it,
// which no predictor can guess.
inline int ereignisBei(double r, int anzahl, double wahrscheinlichkeit)
{
    return (r < wahrscheinlichkeit) & (anzahl > 0);
}

// 2 (dead) if r < tod, else 0 (healthy) if r < tod + genesung, else 1.
inline int uebergangBei(double r, double tod, double genesung)
{
    const int stirbt = r < tod;
    const int bleibtkrank = !(r < tod + genesung);
    return stirbt * Fuchsmodell::tot + (1 - stirbt) * bleibtkrank;
}

} // namespace

int Fuchsmodell::ereignis(int anzahl, double wahrscheinlichkeit)
{
    Zufallsquelle z = Zufallsquelle::aus(generator);
    const double r = z.ziehen(); // drawn whatever the count
    z.ablegen(generator);
    return ereignisBei(r, anzahl, wahrscheinlichkeit);
}

int Fuchsmodell::uebergang(double tod, double genesung)
{
    Zufallsquelle z = Zufallsquelle::aus(generator);
    const double r = z.ziehen();
    z.ablegen(generator);
    return uebergangBei(r, tod, genesung);
}

namespace {

// Calls f with b as a compile-time constant, std::true_type or
// std::false_type: a run-time choice made once per column, so that the
// loop inside f holds no test for it.
template <typename F>
void alsKonstante(bool b, F &&f)
{
    if (b)
        f(std::true_type{});
    else
        f(std::false_type{});
}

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
// The plain rules (nachbarn, ereignis, uebergang) are the reference these
// passes are tested against.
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

void Fuchsmodell::schritt()
{
    ++schrittzahl;
    nahschritt();
}

void Fuchsmodell::fernschritt()
{
    // The write grid is deliberately not filled from the read grid first:
    // territories no walker writes keep what they had before the local step.
    int **const lesen = aktuell();
    int **const schreiben = anderes();
    aistaktuell = !aistaktuell;

    const int viertel = spalten / 4;
    int fortschritt = 1;
    for (int x = 0; x < spalten; ++x, fortschritt += 100) {
        if (spaltenrueckruf) {
            const Spaltenmeldung meldung{x, viertel > 0 && x % viertel == 0, fortschritt / spalten};
            if (!spaltenrueckruf(meldung))
                return;
        }
        // The callback may have changed any parameter (and drawn): read them
        // afresh for this column, and hand the seed back before the next one.
        const Wanderparameter w = wanderparameter();
        const int anzahl = mig;
        Zufallsquelle z = Zufallsquelle::aus(generator);
        // Once the table is set up (always, but for the very first draws of a
        // process) the walks draw without testing for it.
        const bool mitPruefung = !z.bereit();
        // The boundary and whether walkers affect what they pass as
        // compile-time choices per column, so that their tests leave the step
        // loop (flags read from memory at every step).
        const auto spalte = [&](auto pruefen, auto ringsum, auto wegmit) {
            for (int y = 0; y < zeilen; ++y)
                for (int k = 0; k < anzahl; ++k)
                    z = wanderung<decltype(pruefen)::value, decltype(ringsum)::value,
                                  decltype(wegmit)::value>(lesen, schreiben, x, y, w, z);
        };
        alsKonstante(mitPruefung, [&](auto pruefen) {
            alsKonstante(periodisch, [&](auto ringsum) {
                alsKonstante(w.wegmit, [&](auto wegmit) { spalte(pruefen, ringsum, wegmit); });
            });
        });
        z.ablegen(generator);
    }
}

namespace {

// Halves a summed direction component (+-2 -> +-1), so a turn is a
// rotation by 45 degrees on the grid.
constexpr int halbiert(int v) { return (v > 1 || v < -1) ? v / 2 : v; }

// The three displacements of a base direction: straight, left, right.
struct Zuege
{
    int x[3], y[3];
};

constexpr Zuege zuegeVon(int ux, int uy)
{
    return {{ux, halbiert(ux + uy), halbiert(ux - uy)}, {uy, halbiert(uy - ux), halbiert(ux + uy)}};
}

// Indexed by (ux + 1) * 3 + (uy + 1); the middle entry (0, 0) is never drawn.
constexpr Zuege zugtabelle[9] = {zuegeVon(-1, -1), zuegeVon(-1, 0), zuegeVon(-1, 1),
                                 zuegeVon(0, -1),  zuegeVon(0, 0),  zuegeVon(0, 1),
                                 zuegeVon(1, -1),  zuegeVon(1, 0),  zuegeVon(1, 1)};

} // namespace

Fuchsmodell::Wanderparameter Fuchsmodell::wanderparameter()
{
    // Each test "draw < value" of a walk as a bound on the table entry
    // behind the draw (see schwelleZu), narrowed to float where the walk
    // narrows it: integer comparisons instead of scaling every draw.
    // Recomputed only when the probabilities change: the bisections cost
    // a few per cent of a pass when done for every column.
    Wanderparameter &w = wandergrenzen;
    if (pgerade != wandergrenzenFuer.gerade || plinks != wandergrenzenFuer.links
        || pvorbei != wandergrenzenFuer.vorbei || pend != wandergrenzenFuer.ende) {
        wandergrenzenFuer = {pgerade, plinks, pvorbei, pend};
        const double gerade = pgerade, geradeOderLinks = pgerade + plinks, vorbei = pvorbei,
                     ende = pend;
        // A direction component is -1 - trunc(-3 r), that is floor(3 r) - 1,
        // which grows with r: -1 below the first bound, 0 below the second.
        w.richtungNull = schwelleZu([](double r) { return -1 - static_cast<int>(-3.0 * r) < 0; });
        w.richtungEins = schwelleZu([](double r) { return -1 - static_cast<int>(-3.0 * r) < 1; });
        w.gerade = schwelleZu([gerade](double r) { return static_cast<float>(r) < gerade; });
        // Not below w.gerade (only a negative plinks could put it there), so
        // that the walk can add the two tests: a draw past it is past w.gerade too.
        w.geradeOderLinks = std::max(w.gerade, schwelleZu([geradeOderLinks](double r) {
                                         return static_cast<float>(r) < geradeOderLinks;
                                     }));
        w.pvorbei = schwelleZu([vorbei](double r) { return r < vorbei; });
        w.pend = schwelleZu([ende](double r) { return r < ende; });
        w.sicher = schwelleZu([](double r) { return r < 1.0; });
    }
    w.pendeH = pendeH;
    w.pendeE = pendeE;

    // The stop test u < m of step n as a bound per step and kind of target,
    // recomputed only when its parameters change (a few hundred bisections).
    if (maxdist != grenzenFuer.maxdist || pendeH != grenzenFuer.pendeH
        || pendeE != grenzenFuer.pendeE) {
        grenzenFuer = {pendeH, pendeE, maxdist};
        stopplaenge = 0;
        gesaettigt = false;
        // Only where m grows with n, so that a bound once at its top stays there.
        const int grenzen = maxdist >= 1 ? static_cast<int>(stoppgrenzen.size() / 2) : 0;
        for (int n = 0; n < grenzen && !gesaettigt; ++n) {
            const double strecke = static_cast<double>(n) / maxdist;
            const double mH = strecke * 0.35 + pendeH, mE = strecke * 0.8 + pendeE;
            stoppgrenzen[2 * n] = schwelleZu([mH](double r) { return static_cast<float>(r) < mH; });
            stoppgrenzen[2 * n + 1] =
                schwelleZu([mE](double r) { return static_cast<float>(r) < mE; });
            stopplaenge = n + 1;
            gesaettigt = stoppgrenzen[2 * n] == INT32_MAX && stoppgrenzen[2 * n + 1] == INT32_MAX;
        }
    }
    w.stoppgrenzen = stoppgrenzen.data();
    w.stopplaenge = stopplaenge;
    w.gesaettigt = gesaettigt;
    w.maxdist = maxdist;
    w.wegmit = wegmitmodellierensoll;
    return w;
}

// Inlined into the column loop: a call per walk costs as much as a draw or two.
template <bool pruefen, bool ringsum, bool wegmit>
__attribute__((always_inline)) inline Zufallsquelle Fuchsmodell::wanderung(int **lesen, int **schreiben, int x, int y,
                                     const Wanderparameter &w, Zufallsquelle z)
{
    const auto ziehen = [&z] { return pruefen ? z.ziehenRoh() : z.ziehenUngeprueft(); };
    // One direction component from a draw: -1, 0 or +1.
    const auto komponente = [&w](std::int32_t r) {
        return -1 + (r >= w.richtungNull) + (r >= w.richtungEins);
    };
    int ux, uy;
    do {
        ux = komponente(ziehen());
        uy = komponente(ziehen());
    } while (ux == 0 && uy == 0);

    int zustand = lesen[x][y];
    if (zustand == tot)
        return z; // a dead start has used its direction draws and walks no further

    const Zuege &zuege = zugtabelle[(ux + 1) * 3 + (uy + 1)];
    const int breite = spalten, hoehe = zeilen;
    // The grids are single blocks of the same layout (a column of hoehe
    // cells and the two ring cells after the other), so the walker's place
    // is one offset into both, moved by one addition per step; a closed
    // grid's ring stops the walk, so the step needs no test of coordinates.
    const std::ptrdiff_t spaltenabstand = hoehe + 2;
    const int *const lesenBlock = lesen[0];
    int *const schreibenBlock = schreiben[0];
    const std::ptrdiff_t versatz[3] = {zuege.x[0] * spaltenabstand + zuege.y[0],
                                       zuege.x[1] * spaltenabstand + zuege.y[1],
                                       zuege.x[2] * spaltenabstand + zuege.y[2]};
    std::ptrdiff_t ort = x * spaltenabstand + y;
    // On a periodic grid the coordinates themselves, to wrap them.
    int zx = x, zy = y;
    // The stop bounds of the step, advanced by one pair per step while the
    // table lasts; the step number itself is needed only past it.
    const std::int32_t *grenze = w.stoppgrenzen;
    const std::int32_t *const grenzenEnde = w.stoppgrenzen + 2 * w.stopplaenge;
    int jenseits = 0; // steps past the table
    bool stopp = false;
    do {
        const std::int32_t t = ziehen();
        ziehen(); // drawn but not used
        const std::int32_t u = ziehen();

        // 0 straight, 1 left, 2 right, as the chain of tests "t < gerade, else
        // t < gerade + links" decides, but in arithmetic: a branch on a
        // uniform draw is mispredicted half the time. A sum, not a product:
        // the compiler turned the product into a branch.
        const int richtung = (t >= w.gerade) + (t >= w.geradeOderLinks);
        if (ringsum) {
            zx += zuege.x[richtung];
            zy += zuege.y[richtung];
            if (zx > breite - 1)
                zx -= breite;
            if (zx < 0)
                zx += breite;
            if (zy > hoehe - 1)
                zy -= hoehe;
            if (zy < 0)
                zy += hoehe;
            ort = zx * spaltenabstand + zy;
        } else {
            ort += versatz[richtung];
        }

        const int ziel = lesenBlock[ort];
        if (!ringsum && ziel == ausserhalb) {
            stopp = true; // left the grid: touches nothing
        } else {
            if (__builtin_expect(grenze < grenzenEnde, 1)) {
                stopp = u < grenze[ziel == tot];
                grenze += 2;
            } else if (w.gesaettigt) {
                stopp = true; // u < m for every draw from here on
            } else {
                const int n = w.stopplaenge + jenseits++;
                const double strecke = static_cast<double>(n) / w.maxdist;
                const double m = (ziel == tot) ? strecke * 0.8 + w.pendeE : strecke * 0.35 + w.pendeH;
                stopp = static_cast<float>(zufallsdetail::ausgabe(u)) < m;
            }
            if (stopp || wegmit) {
                int &feld = schreibenBlock[ort];
                const bool traegt = zustand == infiziert; // a marker start walks as healthy
                const int alt = feld;
                // The rule by target state (healthy, infected, dead; any other
                // untouched) as selections around one branch, on whether it
                // needs a draw: branches on the cell follow the grid and are
                // often mispredicted, and each restarts the chain of draws.
                //   healthy: a healthy walker leaves an infected cell and makes
                //     any other healthy; an infected one infects a cell not
                //     infected with the chance pend (stopping) or pvorbei;
                //   infected: the cell infected; a healthy walker catches it
                //     (certainly when stopping, else with the chance pvorbei);
                //   dead: a cell not healthy stays dead, unless a healthy
                //     walker settles there.
                const bool zieht = traegt ? ziel == gesund && alt != infiziert : ziel == infiziert;
                int getroffen = 0;
                if (zieht)
                    getroffen = ziehen() < (traegt ? (stopp ? w.pend : w.pvorbei)
                                                   : (stopp ? w.sicher : w.pvorbei));
                int neu = alt;
                if (ziel == gesund)
                    neu = traegt ? (alt == infiziert ? infiziert : getroffen) : alt == infiziert;
                if (ziel == infiziert)
                    neu = infiziert;
                if (ziel == tot && alt != gesund)
                    neu = (stopp && !traegt) ? gesund : tot;
                feld = neu;
                if (ziel == infiziert && !traegt)
                    zustand = getroffen;
            }
        }
    } while (!stopp);
    return z;
}

Fuchsmodell::Zaehlung Fuchsmodell::zaehlen() const
{
    Zaehlung z;
    int **const g = aktuell();
    // Sums of comparisons rather than a switch: the states are mixed behind
    // the front, where a branch per territory is mispredicted often, and
    // the sums vectorise.
    for (int x = 0; x < spalten; ++x) {
        const int *const spalte = g[x];
        for (int y = 0; y < zeilen; ++y) {
            z.gesund += spalte[y] == gesund;
            z.infiziert += spalte[y] == infiziert;
            z.tot += spalte[y] == tot;
        }
    }
    return z;
}

double Fuchsmodell::anteil(int infizierte) const
{
    return static_cast<double>(infizierte * 100) / (spalten * zeilen);
}

void Fuchsmodell::protokoll(std::ostream &aus, int schritt, int anzahl, int weiteres) const
{
    aus << schritt << '\t' << p << '\t' << q << '\t' << b << '\t'
        << static_cast<double>(anzahl) / (zeilen * spalten) << '\t' << weiteres << std::endl;
}
