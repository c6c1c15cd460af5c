#include "fuchsmodell.h"

#include "matrix.h"
#include "modellparameter.h"
#include "zufall.h"

#include <algorithm>

Fuchsmodell::Fuchsmodell(int spalten_, int zeilen_, std::int32_t saat_)
    : spalten(spalten_), zeilen(zeilen_),
      nahklassen(2 * static_cast<std::size_t>(nahblock + zeilen_ + 2)),
      nahzuege(static_cast<std::size_t>(nahblock + zeilen_ + 2) + 16), stoppgrenzen(2 * 4096)
{
    generator.saat = saat_;
    const auto w = [](int k) { return parameter::wanderung[k].vorgabe; };
    wanderungaendern(w(0), w(1), w(2), w(3), w(4), w(5), w(6));
    radius = 1;
    // A ring of cells around each grid, which no rule writes: a walk finds
    // out that it has left the grid by reading the cell it stepped on.
    gitterA = matrix(-1, spalten, -1, zeilen);
    try {
        gitterB = matrix(-1, spalten, -1, zeilen);
    } catch (const Matrixfehler &) {
        matrixfreigeben(gitterA, -1, -1);
        throw;
    }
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

void Fuchsmodell::schritt()
{
    ++schrittzahl;
    nahschritt();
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
    return anteilProzent(infizierte, static_cast<std::int64_t>(spalten) * zeilen);
}
