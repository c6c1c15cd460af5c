#include "fuchsmodell.h"

#include "matrix.h"
#include "zufall.h"

#include <ostream>

Fuchsmodell::Fuchsmodell(int spalten_, int zeilen_, std::int32_t saat_)
    : spalten(spalten_), zeilen(zeilen_), saat(saat_)
{
    wanderungaendern(100, 700, 250, 250, 500, 50, 200);
    radius = 1;
    gitterA = matrix(0, spalten - 1, 0, zeilen - 1);
    gitterB = matrix(0, spalten - 1, 0, zeilen - 1);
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
    matrixfreigeben(gitterA, 0, 0);
    matrixfreigeben(gitterB, 0, 0);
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
    const double r = zufall(&saat); // drawn whatever the count
    return ereignisBei(r, anzahl, wahrscheinlichkeit);
}

int Fuchsmodell::uebergang(double tod, double genesung)
{
    return uebergangBei(zufall(&saat), tod, genesung);
}

void Fuchsmodell::nahschritt()
{
    int **const lesen = aktuell();
    int **const schreiben = anderes();
    aistaktuell = !aistaktuell;

    // Fixed for the sweep: nothing runs between two territories.
    const double pa = p, ba = b, qa = q;
    // With radius 1 a territory off the border has all eight neighbours in
    // the grid, periodic or not; and only "any infected neighbour" decides
    // (ereignis needs a count above 0), so those territories need no bounds
    // tests and no count. The border goes through nachbarn.
    const bool kurz = radius == 1;
    const int hoehe = zeilen;

    // The seed in a local, which the compiler can keep in a register: a
    // store into an int grid might otherwise be a store into the member.
    std::int32_t s = saat;
    for (int x = 0; x < spalten; ++x) {
        const int *const links = x > 0 ? lesen[x - 1] : nullptr;
        const int *const mitte = lesen[x];
        const int *const rechts = x + 1 < spalten ? lesen[x + 1] : nullptr;
        int *const ziel = schreiben[x];
        const bool innenspalte = kurz && links && rechts;
        for (int y = 0; y < hoehe; ++y) {
            const int zustand = mitte[y];
            if (zustand == tot) {
                ziel[y] = tot;
                continue;
            }
            if (zustand != gesund && zustand != infiziert)
                continue; // an edit marker: no state, no draw, the written cell stays as it was

            // Healthy and infected territories both draw once; which rule
            // applies is chosen after the draw, without a branch, since
            // along the front the two are mixed at random.
            const double r = zufall(&s);
            int anzahl;
            if (innenspalte && y > 0 && y + 1 < hoehe)
                anzahl = (links[y - 1] == infiziert) | (links[y] == infiziert)
                         | (links[y + 1] == infiziert) | (mitte[y - 1] == infiziert)
                         | (mitte[y + 1] == infiziert) | (rechts[y - 1] == infiziert)
                         | (rechts[y] == infiziert) | (rechts[y + 1] == infiziert);
            else
                anzahl = nachbarn(lesen, x, y, infiziert);
            const int angesteckt = ereignisBei(r, anzahl, pa);
            const int schicksal = uebergangBei(r, ba, qa);
            ziel[y] = zustand == gesund ? angesteckt : schicksal;
        }
    }
    saat = s;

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
        const Wanderparameter w{pgerade, pgerade + plinks, pendeH, pendeE, pvorbei, pend,
                                maxdist, periodisch, wegmitmodellierensoll};
        const int anzahl = mig;
        std::int32_t s = saat;
        for (int y = 0; y < zeilen; ++y)
            for (int k = 0; k < anzahl; ++k)
                s = wanderung(lesen, schreiben, x, y, w, s);
        saat = s;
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

std::int32_t Fuchsmodell::wanderung(int **lesen, int **schreiben, int x, int y,
                                    const Wanderparameter &w, std::int32_t s)
{
    int ux, uy;
    do {
        ux = -1 - static_cast<int>(-3.0 * zufall(&s));
        uy = -1 - static_cast<int>(-3.0 * zufall(&s));
    } while (ux == 0 && uy == 0);

    int zustand = lesen[x][y];
    if (zustand == tot)
        return s; // a dead start has used its direction draws and walks no further

    const Zuege &zuege = zugtabelle[(ux + 1) * 3 + (uy + 1)];
    const int breite = spalten, hoehe = zeilen;

    int dx = 0, dy = 0;
    int n = 0;
    bool stopp = false;
    do {
        const float t = static_cast<float>(zufall(&s));
        zufall(&s); // drawn but not used
        const float u = static_cast<float>(zufall(&s));

        // 0 straight, 1 left, 2 right, as the chain of tests "t < gerade, else
        // t < gerade + links" decides, but in arithmetic: a branch on a
        // uniform draw is mispredicted half the time.
        const int richtung = !(t < w.gerade) * (1 + !(t < w.geradeOderLinks));
        dx += zuege.x[richtung];
        dy += zuege.y[richtung];
        if (w.periodisch) {
            if (x + dx > breite - 1)
                dx -= breite;
            if (x + dx < 0)
                dx += breite;
            if (y + dy > hoehe - 1)
                dy -= hoehe;
            if (y + dy < 0)
                dy += hoehe;
        }

        const int zx = x + dx, zy = y + dy;
        if (zx < 0 || zx >= breite || zy < 0 || zy >= hoehe) {
            stopp = true; // left the grid: touches nothing
        } else {
            const int ziel = lesen[zx][zy];
            const double strecke = static_cast<double>(n) / w.maxdist;
            const double m = (ziel == tot) ? strecke * 0.8 + w.pendeE : strecke * 0.35 + w.pendeH;
            if (u < m)
                stopp = true;
            if (stopp || w.wegmit) {
                int &feld = schreiben[zx][zy];
                const bool traegt = zustand == infiziert; // a marker start walks as healthy
                switch (ziel) {
                case gesund:
                    if (feld != infiziert)
                        feld = traegt ? ereignisBei(zufall(&s), 1, stopp ? w.pend : w.pvorbei) : gesund;
                    break;
                case infiziert:
                    feld = infiziert;
                    if (!traegt)
                        zustand = ereignisBei(zufall(&s), 1, stopp ? 1.0 : w.pvorbei);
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
        ++n;
    } while (!stopp);
    return s;
}

Fuchsmodell::Zaehlung Fuchsmodell::zaehlen() const
{
    Zaehlung z;
    int **const g = aktuell();
    for (int x = 0; x < spalten; ++x)
        for (int y = 0; y < zeilen; ++y)
            switch (g[x][y]) {
            case gesund: ++z.gesund; break;
            case infiziert: ++z.infiziert; break;
            case tot: ++z.tot; break;
            default: break;
            }
    return z;
}

double Fuchsmodell::anteilinfizierter() const
{
    return static_cast<double>(zaehlen().infiziert * 100) / (spalten * zeilen);
}

void Fuchsmodell::protokoll(std::ostream &aus, int schritt, int anzahl, int weiteres) const
{
    aus << schritt << '\t' << p << '\t' << q << '\t' << b << '\t'
        << static_cast<double>(anzahl) / (zeilen * spalten) << '\t' << weiteres << std::endl;
}
