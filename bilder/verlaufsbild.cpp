/*
 * Collects a run's shares of healthy, infected and dead territories into a diagramm::Spaltenreihe
 * and draws them against the step. Verlaufssammler::hinzufuegen ignores steps outside its range,
 * merges columns through verdichten until the step fits, and adds the three percentages.
 * verlaufzeichnen lays out title, legend and axes from the collected columns, and verlaufschreiben
 * passes that drawing to bildschreiben.
 */
#include "verlaufsbild.h"

#include "zaehlung.h"

#include <QPainter>

#include <algorithm>

namespace bilder
{

// The series starts with 2 * spalten columns of one step each: spalten 800 with first step 1
// covers steps 1 to 1600. gebiete is at least 1 so the shares never divide by zero, and grenze
// takes the larger of the two steps.
Verlaufssammler::Verlaufssammler(std::uint64_t ersterSchritt, std::uint64_t letzterSchritt,
                                 std::int64_t gebiete, int spalten)
    : gebiete(std::max<std::int64_t>(1, gebiete)), grenze(std::max(ersterSchritt, letzterSchritt)),
      zuletzt(ersterSchritt),
      reihe(ersterSchritt, ersterSchritt + 2 * std::uint64_t(std::max(spalten, 1)) - 1, 2 * std::max(spalten, 1), 3)
{
}

void Verlaufssammler::hinzufuegen(std::uint64_t schritt, std::int64_t gesund, std::int64_t infiziert,
                                  std::int64_t tot)
{
    if (schritt < reihe.ersterSchritt || schritt > grenze)
        return;
    // Each verdichten call widens the range the columns cover; it repeats until the step lies
    // inside.
    while (schritt > reihe.letzterSchritt)
        reihe.verdichten();
    // zuletzt only grows, so a step added out of order never shortens the axis.
    zuletzt = std::max(zuletzt, schritt);
    const double anteile[3] = {anteilProzent(gesund, gebiete), anteilProzent(infiziert, gebiete),
                               anteilProzent(tot, gebiete)};
    reihe.hinzufuegen(schritt, anteile);
}

QRectF verlaufzeichnen(QPainter &maler, QSize groesse, const Verlaufssammler &sammler, const QString &titel)
{
    using namespace diagramm;
    const Masse m = masse(groesse);
    const Spaltenreihe &reihe = sammler.spalten();

    maler.fillRect(QRect(QPoint(0, 0), groesse), Qt::white);
    const double oben = std::round(kopfzeichnen(maler, groesse, titel,
                                                {{QStringLiteral("healthy"), gesundlinie, false},
                                                 {QStringLiteral("infected"), infiziertlinie, false, infiziertrand},
                                                 {QStringLiteral("dead"), totlinie, false}},
                                                m));
    const double hoehe = std::round(groesse.height() - oben - unterrand(m));
    const Achse y = achse(0, 100, hoehe, ystrichabstand(m), false);
    const double xtext = xtextbreite(double(sammler.letzterSchritt()), m);
    const double links = std::round(linkerrand(ytextbreite(y, m), m));
    const double breite = std::round(groesse.width() - links - rechterrand(xtext, m));
    const QRectF flaeche(links, oben, breite, hoehe);
    // The x axis runs from the first step to the last one added, not to grenze, so an interrupted
    // run fills the width.
    const Achse x = schrittachse(sammler.ersterSchritt(), sammler.letzterSchritt(), breite, xstrichabstand(xtext, m));

    gitterzeichnen(maler, flaeche, x, y, m);
    rahmenzeichnen(maler, flaeche, x, y, m, true);
    xtitelzeichnen(maler, flaeche, QStringLiteral("step"), m);
    ytitelzeichnen(maler, flaeche, ytitelmitte(m), QStringLiteral("% of territories"), m);
    // Over many steps per column each series is a band of its range. Healthy
    // spans the most and goes below, dead above it, and the infected share,
    // the one a reader follows, on top.
    linienzeichnen(maler, linienzug(reihe, Verlaufssammler::gesund, flaeche, x, y), gesundlinie, m.linie);
    linienzeichnen(maler, linienzug(reihe, Verlaufssammler::tot, flaeche, x, y), totlinie, m.linie);
    linienzeichnen(maler, linienzug(reihe, Verlaufssammler::infiziert, flaeche, x, y), infiziertlinie,
                   m.linie, infiziertrand);
    return flaeche;
}

bool verlaufschreiben(const QString &pfad, Bildformat format, QSize groesse, const Verlaufssammler &sammler,
                      const QString &titel, QString *fehler)
{
    return bildschreiben(
        pfad, format, groesse, [&](QPainter &maler, QSize g) { verlaufzeichnen(maler, g, sammler, titel); },
        fehler);
}

} // namespace bilder
