#include "fuchsmodell.h"

#include "matrix.h"
#include "zufall.h"

#include <algorithm>
#include <ostream>
#include <type_traits>

Fuchsmodell::Fuchsmodell(int spalten_, int zeilen_, std::int32_t saat_)
    : spalten(spalten_), zeilen(zeilen_),
      leerspalte(static_cast<std::size_t>(zeilen_), gesund), stoppgrenzen(2 * 4096)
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

// The local rule's probabilities as bounds on the table entry behind a draw
// (see schwelleZu): a territory's fate is a few integer comparisons.
struct Nahgrenzen
{
    std::int32_t ansteckung, sterben, sterbenOderGenesen;
};

// A living territory's next state from the table entry w of its draw,
// without branches on w, which no predictor can guess: a healthy one
// catches the infection when it has an infected neighbour, an infected one
// dies, recovers or stays infected.
inline int naechsterZustand(int zustand, std::int32_t w, int infizierterNachbar,
                            const Nahgrenzen &g)
{
    const int angesteckt = (w < g.ansteckung) & infizierterNachbar;
    const int stirbt = w < g.sterben;
    const int schicksal = stirbt * Fuchsmodell::tot + (1 - stirbt) * (w >= g.sterbenOderGenesen);
    return zustand == Fuchsmodell::gesund ? angesteckt : schicksal;
}

} // namespace

void Fuchsmodell::nahschritt()
{
    int **const lesen = aktuell();
    int **const schreiben = anderes();
    aistaktuell = !aistaktuell;

    const double pa = p, ba = b, bqa = b + q;
    const Nahgrenzen grenzen{schwelleZu([pa](double r) { return r < pa; }),
                             schwelleZu([ba](double r) { return r < ba; }),
                             schwelleZu([bqa](double r) { return r < bqa; })};
    // Locals, not members: a store into the grid might be a store into any
    // int member, which the compiler would then read again at every row.
    const int breite = spalten, hoehe = zeilen;
    const bool ringsum = periodisch;
    const int *const ausserhalb = leerspalte.data();

    // Seed and shuffle value in locals for the sweep (registers): a store
    // into an int grid might otherwise be a store into either of them.
    Zufallsquelle z = Zufallsquelle::aus(generator);

    // One column. All work of a territory sits beside its draw, in one
    // loop: the draws wait for one another, and the neighbour test and the
    // rule fit into that wait. With radius 1, "any infected neighbour" is
    // "any infected territory in the 3 x 3 block around it" for a healthy
    // territory (it is not infected itself), which a window of three row
    // flags over the three columns gives; other radii count. Both choices
    // are compile-time ones, so that no test for them is left in the loop.
    const auto spalte = [&](int x, auto nachbarschaftEins, auto pruefen) {
        const int *const mitte = lesen[x];
        int *const ziel = schreiben[x];
        // The neighbour columns; off a non-periodic grid one of healthy territories.
        const int *const links = x > 0 ? lesen[x - 1] : ringsum ? lesen[breite - 1] : ausserhalb;
        const int *const rechts = x + 1 < breite ? lesen[x + 1] : ringsum ? lesen[0] : ausserhalb;
        const auto zeileInfiziert = [&](int y) {
            return (links[y] == infiziert) | (mitte[y] == infiziert) | (rechts[y] == infiziert);
        };
        int davor = ringsum ? zeileInfiziert(hoehe - 1) : 0;
        int hier = zeileInfiziert(0);
        for (int y = 0; y < hoehe; ++y) {
            const int danach = y + 1 < hoehe ? zeileInfiziert(y + 1)
                               : ringsum     ? zeileInfiziert(0)
                                             : 0;
            const int zustand = mitte[y];
            // Dead territories (and edit markers) draw nothing; they lie in
            // runs, so this branch is mostly well predicted.
            if (static_cast<unsigned>(zustand) <= infiziert) {
                const std::int32_t w = pruefen ? z.ziehenRoh() : z.ziehenUngeprueft();
                const int nachbar = nachbarschaftEins ? davor | hier | danach
                                                      : nachbarn(lesen, x, y, infiziert) > 0;
                ziel[y] = naechsterZustand(zustand, w, nachbar, grenzen);
            } else if (zustand == tot) {
                ziel[y] = tot; // an edit marker leaves the written cell as it was
            }
            davor = hier;
            hier = danach;
        }
    };
    const bool mitPruefung = !z.bereit();
    for (int x = 0; x < breite; ++x)
        alsKonstante(radius == 1, [&](auto nachbarschaftEins) {
            alsKonstante(mitPruefung, [&](auto pruefen) { spalte(x, nachbarschaftEins, pruefen); });
        });
    z.ablegen(generator);

    // A period of 0 can only come from a caller that bypasses the controls;
    // it means "never" rather than a division by zero.
    if (fern && wanderperiode != 0 && schrittzahl % static_cast<unsigned>(wanderperiode) == 0)
        fernschritt();
}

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
                switch (ziel) {
                case gesund:
                    // A healthy walker leaves an infected cell and makes any
                    // other healthy: written as a value, since a branch on the
                    // cell follows the grid and is often mispredicted.
                    if (!traegt)
                        feld = feld == infiziert;
                    else if (feld != infiziert)
                        feld = ziehen() < (stopp ? w.pend : w.pvorbei);
                    break;
                case infiziert:
                    feld = infiziert;
                    if (!traegt)
                        zustand = ziehen() < (stopp ? w.sicher : w.pvorbei);
                    break;
                case tot:
                    if (feld != gesund)
                        feld = (stopp && !traegt) ? gesund : tot; // a healthy walker settles
                    break;
                default:
                    break;
                }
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
