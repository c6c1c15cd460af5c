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

int Fuchsmodell::ereignis(int anzahl, double wahrscheinlichkeit)
{
    const double r = zufall(&saat); // drawn whatever the count
    return (r < wahrscheinlichkeit && anzahl > 0) ? 1 : 0;
}

int Fuchsmodell::uebergang(double tod, double genesung)
{
    const double r = zufall(&saat);
    if (r < tod)
        return tot;
    if (r < tod + genesung)
        return gesund;
    return infiziert;
}

void Fuchsmodell::nahschritt()
{
    int **const lesen = aktuell();
    int **const schreiben = anderes();
    aistaktuell = !aistaktuell;

    for (int x = 0; x < spalten; ++x)
        for (int y = 0; y < zeilen; ++y) {
            switch (lesen[x][y]) {
            case gesund:
                schreiben[x][y] = ereignis(nachbarn(lesen, x, y, infiziert), p);
                break;
            case infiziert:
                schreiben[x][y] = uebergang(b, q);
                break;
            case tot:
                schreiben[x][y] = tot;
                break;
            default: // an edit marker: no state, no draw, the written cell stays as it was
                break;
            }
        }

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
        for (int y = 0; y < zeilen; ++y)
            for (int k = 0; k < mig; ++k)
                wanderung(lesen, schreiben, x, y);
    }
}

namespace {

// Halves a summed direction component (+-2 -> +-1), so a turn is a
// rotation by 45 degrees on the grid.
inline int halbiert(int v) { return (v > 1 || v < -1) ? v / 2 : v; }

} // namespace

void Fuchsmodell::wanderung(int **lesen, int **schreiben, int x, int y)
{
    int ux, uy;
    do {
        ux = -1 - static_cast<int>(-3.0 * zufall(&saat));
        uy = -1 - static_cast<int>(-3.0 * zufall(&saat));
    } while (ux == 0 && uy == 0);

    int zustand = lesen[x][y];
    if (zustand == tot)
        return; // a dead start has used its direction draws and walks no further

    const int linksX = halbiert(ux + uy), linksY = halbiert(uy - ux);
    const int rechtsX = halbiert(ux - uy), rechtsY = halbiert(ux + uy);

    int dx = 0, dy = 0;
    int n = 0;
    bool stopp = false;
    do {
        const float t = static_cast<float>(zufall(&saat));
        zufall(&saat); // drawn but not used
        const float u = static_cast<float>(zufall(&saat));

        if (t < pgerade) {
            dx += ux;
            dy += uy;
        } else if (t < pgerade + plinks) {
            dx += linksX;
            dy += linksY;
        } else {
            dx += rechtsX;
            dy += rechtsY;
        }
        if (periodisch) {
            if (x + dx > spalten - 1)
                dx -= spalten;
            if (x + dx < 0)
                dx += spalten;
            if (y + dy > zeilen - 1)
                dy -= zeilen;
            if (y + dy < 0)
                dy += zeilen;
        }

        const int zx = x + dx, zy = y + dy;
        if (zx < 0 || zx >= spalten || zy < 0 || zy >= zeilen) {
            stopp = true; // left the grid: touches nothing
        } else {
            const int s = lesen[zx][zy];
            const double strecke = static_cast<double>(n) / maxdist;
            const double m = (s == tot) ? strecke * 0.8 + pendeE : strecke * 0.35 + pendeH;
            if (u < m)
                stopp = true;
            if (stopp || wegmitmodellierensoll) {
                int &w = schreiben[zx][zy];
                const bool traegt = zustand == infiziert; // a marker start walks as healthy
                switch (s) {
                case gesund:
                    if (w != infiziert)
                        w = traegt ? ereignis(1, stopp ? pend : pvorbei) : gesund;
                    break;
                case infiziert:
                    w = infiziert;
                    if (!traegt)
                        zustand = ereignis(1, stopp ? 1.0 : pvorbei);
                    break;
                case tot:
                    if (w != gesund)
                        w = (stopp && !traegt) ? gesund : tot; // a healthy walker settles
                    break;
                default:
                    break;
                }
            }
        }
        ++n;
    } while (!stopp);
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
