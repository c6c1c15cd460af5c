#pragma once

// One walk of the long-range pass, inlined into the pass's column loop.
// Included by the pass alone.

#include "fuchsmodell.h"
#include "zufall.h"

#include <cstddef>
#include <cstdint>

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

// A walker's effect on the cell it reaches, by the target's state in the
// read grid, the cell's state in the write grid (each as a class: healthy,
// infected, dead, or any other value), whether the walker carries the
// infection, whether it stops there and whether its extra draw hit:
//   healthy target: a healthy walker leaves an infected cell and makes any
//     other healthy; an infected one infects the cell if it hit (or if it
//     was infected already);
//   infected target: the cell infected;
//   dead target: a cell not healthy stays dead, unless a healthy walker
//     settles there; a healthy cell is left alone;
//   any other target: the cell is left alone.
constexpr int behalten = 3; // the cell keeps its value
constexpr int wirkung(bool traegt, int ziel, int alt, bool stopp, bool getroffen)
{
    if (ziel == 0)
        return alt == 1 ? 1 : traegt ? getroffen : 0;
    if (ziel == 1)
        return 1;
    if (ziel == 2)
        return alt != 0 ? (stopp && !traegt ? 0 : 2) : behalten;
    return behalten;
}

// wirkung() for every case, indexed by wirkungsindex().
struct Wirkungstabelle
{
    signed char neu[128];
};

constexpr Wirkungstabelle wirkungstabelleBauen()
{
    Wirkungstabelle t{};
    for (int i = 0; i < 128; ++i)
        t.neu[i] = static_cast<signed char>(
            wirkung(i >> 6, (i >> 4) & 3, (i >> 2) & 3, (i >> 1) & 1, i & 1));
    return t;
}

constexpr Wirkungstabelle wirkungstabelle = wirkungstabelleBauen();

// A state's class: itself for 0, 1, 2, else 3.
constexpr unsigned zustandsklasse(int v)
{
    return static_cast<unsigned>(v) > 2u ? 3u : static_cast<unsigned>(v);
}

constexpr unsigned wirkungsindex(bool traegt, int ziel, int alt, bool stopp, bool getroffen)
{
    return static_cast<unsigned>(traegt) << 6 | zustandsklasse(ziel) << 4 | zustandsklasse(alt) << 2
           | static_cast<unsigned>(stopp) << 1 | static_cast<unsigned>(getroffen);
}

} // namespace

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
                // One branch, on whether the effect needs a draw (an
                // infected walker on a healthy cell not yet infected, with
                // the chance pend when stopping, else pvorbei; a healthy
                // walker on an infected target, which it catches, certainly
                // when stopping, else with the chance pvorbei); the new
                // state is then a table look-up (wirkung). Branches on the
                // cell follow the grid and are often mispredicted, and each
                // restarts the chain of draws: written as selections, GCC
                // still made branches of them.
                const bool zieht = traegt ? ziel == gesund && alt != infiziert : ziel == infiziert;
                int getroffen = 0;
                if (zieht)
                    getroffen = ziehen() < (traegt ? (stopp ? w.pend : w.pvorbei)
                                                   : (stopp ? w.sicher : w.pvorbei));
                const int neu =
                    wirkungstabelle.neu[wirkungsindex(traegt, ziel, alt, stopp, getroffen != 0)];
                feld = neu == behalten ? alt : neu;
                zustand = (ziel == infiziert && !traegt) ? getroffen : zustand;
            }
        }
    } while (!stopp);
    return z;
}
