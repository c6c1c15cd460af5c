#include "verlaufsbild.h"

#include "zaehlung.h"

#include <QPainter>

#include <algorithm>

namespace bilder
{

Verlaufssammler::Verlaufssammler(std::uint64_t ersterSchritt, std::uint64_t letzterSchritt,
                                 std::int64_t gebiete, int spalten)
    : gebiete(std::max<std::int64_t>(1, gebiete)), reihe(ersterSchritt, letzterSchritt, spalten, 3)
{
}

void Verlaufssammler::hinzufuegen(std::uint64_t schritt, std::int64_t gesund, std::int64_t infiziert,
                                  std::int64_t tot)
{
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
                                                 {QStringLiteral("infected"), infiziertlinie, false},
                                                 {QStringLiteral("dead"), totlinie, false}},
                                                m));
    const double hoehe = std::round(groesse.height() - oben - unterrand(m));
    const Achse y = achse(0, 100, hoehe, ystrichabstand(m), false);
    const double xtext = xtextbreite(double(reihe.letzterSchritt), m);
    const double links = std::round(linkerrand(ytextbreite(y, m), m));
    const double breite = std::round(groesse.width() - links - rechterrand(xtext, m));
    const QRectF flaeche(links, oben, breite, hoehe);
    const Achse x = achse(double(reihe.ersterSchritt), double(reihe.letzterSchritt), breite,
                          xstrichabstand(xtext, m), true);

    gitterzeichnen(maler, flaeche, x, y, m);
    rahmenzeichnen(maler, flaeche, x, y, m, true);
    xtitelzeichnen(maler, flaeche, QStringLiteral("step"), m);
    ytitelzeichnen(maler, flaeche, ytitelmitte(m), QStringLiteral("% of territories"), m);
    // The infected share, the one a reader follows, lies on top.
    linienzeichnen(maler, linienzug(reihe, Verlaufssammler::tot, flaeche, x, y), totlinie, m.linie);
    linienzeichnen(maler, linienzug(reihe, Verlaufssammler::gesund, flaeche, x, y), gesundlinie, m.linie);
    linienzeichnen(maler, linienzug(reihe, Verlaufssammler::infiziert, flaeche, x, y), infiziertlinie,
                   m.linie);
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
