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
