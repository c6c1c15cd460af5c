#pragma once

// Small grids written as text, one string per row y, one character per
// column x: '0' healthy, '1' infected, '2' dead, 'm' the edit marker -999,
// any other digit a value no rule produces (to see whether a cell was written).

#include "fuchsmodell.h"
#include "zufall.h"

#include <QStringList>

#include <cstdint>

inline void gitterSetzen(const Fuchsmodell &m, int **g, const QStringList &zeilen)
{
    Q_ASSERT(zeilen.size() == m.zeilen);
    for (int y = 0; y < m.zeilen; ++y) {
        Q_ASSERT(zeilen[y].size() == m.spalten);
        for (int x = 0; x < m.spalten; ++x) {
            const QChar c = zeilen[y][x];
            g[x][y] = c == QLatin1Char('m') ? -999 : c.digitValue();
        }
    }
}

inline QStringList gitterLesen(const Fuchsmodell &m, int **g)
{
    QStringList zeilen;
    for (int y = 0; y < m.zeilen; ++y) {
        QString zeile;
        for (int x = 0; x < m.spalten; ++x)
            zeile += g[x][y] == -999 ? QLatin1Char('m')
                     : (g[x][y] >= 0 && g[x][y] <= 9) ? QChar('0' + g[x][y])
                                                      : QLatin1Char('?');
        zeilen << zeile;
    }
    return zeilen;
}

// The seed after k plain generator steps: once the shuffle table is set up,
// every draw advances the seed by exactly one step.
inline std::int32_t nachSchritten(std::int32_t saat, long k)
{
    for (long i = 0; i < k; ++i)
        saat = zufallsdetail::schritt(saat);
    return saat;
}

// A generator after its first draw from seed word saatwort: the table set
// up, so that from then on every draw is one plain step of the seed.
inline Zufallszustand eingerichtet(std::int32_t saatwort)
{
    Zufallszustand g;
    g.saat = saatwort;
    Zufallsquelle z = Zufallsquelle::aus(g);
    z.ziehen();
    z.ablegen(g);
    return g;
}

// Sets the model's generator up and gives it the seed word saat, so that a
// positive seed only steps.
inline void tabelleEinrichten(Fuchsmodell &m, std::int32_t saat)
{
    m.generator = eingerichtet(-20240501);
    m.generator.saat = saat;
}
