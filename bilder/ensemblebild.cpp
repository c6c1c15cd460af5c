/*
 * Draws the ensemble plot as two stacked panels that share one step axis: the upper shows the 5–95
 * % and 25–75 % bands with the median line, and the lower shows the share of runs still infected
 * as a grey area under a line. The rows are scanned once for the step range and the highest value.
 * They are then fed into a single Spaltenreihe with one column per pixel of plot width and six
 * series, and both panels take their polylines from it. Each panel is drawn as grid, filled areas,
 * frame, data line and then axis title, so lines lie above bands and frame.
 */
#include "ensemblebild.h"

#include "diagramm.h"

#include <QPainter>

#include <algorithm>

namespace bilder
{

namespace
{

using namespace diagramm;

// Series indices into the Spaltenreihe; reihen, listed last, is their count and sizes the per-row
// value array.
enum Reihe { q05, q25, median, q75, q95, infiziertelaeufe, reihen };

const QColor laeufeflaeche(234, 234, 234);

// One point per occupied column: the greatest or the least value there of
// series nummer.
QPolygonF rand(const Spaltenreihe &reihe, int nummer, bool groesster, const QRectF &flaeche, const Achse &x,
               const Achse &y)
{
    QPolygonF zug;
    for (int k = 0; k < reihe.spalten(); ++k) {
        if (!reihe.belegt(k))
            continue;
        const auto &w = reihe.wert(k, nummer);
        // x is the midpoint of the steps seen in column k, so the upper and lower edges pair up
        // with equal x as bandzeichnen needs.
        zug.append(QPointF(x.lage(reihe.schritt(k), flaeche.left(), flaeche.right()),
                           y.lage(groesster ? w.groesster : w.kleinster, flaeche.bottom(), flaeche.top())));
    }
    return zug;
}

void bandmitkanten(QPainter &maler, const QPolygonF &oben, const QPolygonF &unten, const QColor &farbe)
{
    diagramm::bandzeichnen(maler, oben, unten, farbe);
    // Thin edges in the band's colour keep a band one column wide visible.
    linienzeichnen(maler, oben, farbe, 1.0);
    linienzeichnen(maler, unten, farbe, 1.0);
}

} // namespace

Ensembleflaechen ensemblezeichnen(QPainter &maler, QSize groesse, const std::vector<Ensemblezeile> &zeilen,
                                  const QString &titel)
{
    const Masse m = masse(groesse);
    // With no rows, the step range is 0 .. 0 and hoechstwert is 0, so the axes fall back to a
    // one-step axis and prozentachse's small minimum span.
    std::uint64_t erster = zeilen.empty() ? 0 : zeilen.front().schritt;
    std::uint64_t letzter = erster;
    double hoechstwert = 0;
    for (const auto &z : zeilen) {
        erster = std::min(erster, z.schritt);
        letzter = std::max(letzter, z.schritt);
        hoechstwert = std::max({hoechstwert, z.q95, z.median});
    }

    maler.fillRect(QRect(QPoint(0, 0), groesse), Qt::white);
    // Panel edges are rounded to whole pixels, and so are the margins and heights below.
    const double oben = std::round(kopfzeichnen(maler, groesse, titel,
                                                {{QStringLiteral("median"), medianlinie, false},
                                                 {QStringLiteral("25\u201375 %"), innerbandfarbe, true},
                                                 {QStringLiteral("5\u201395 %"), ausserbandfarbe, true}},
                                                m));
    // The upper panel's step labels would only repeat the lower one's.
    const double zwischen = std::round(1.2 * m.schrift);
    const double hoehe = groesse.height() - oben - unterrand(m) - zwischen;
    // For example, hoehe 400 gives an upper panel 272 high and a lower panel 128 high.
    const double hoeheOben = std::round(0.68 * hoehe);
    const double hoeheUnten = std::round(hoehe - hoeheOben);
    const Achse yOben = prozentachse(hoechstwert, hoeheOben, ystrichabstand(m));
    const Achse yUnten = achse(0, 100, hoeheUnten, ystrichabstand(m), false);

    const double xtext = xtextbreite(double(letzter), m);
    // Both panels share one left edge, so the margin fits the wider of their y label columns.
    const double links = std::round(linkerrand(std::max(ytextbreite(yOben, m), ytextbreite(yUnten, m)), m));
    const double breite = std::round(groesse.width() - links - rechterrand(xtext, m));
    const QRectF flaecheOben(links, oben, breite, hoeheOben);
    const QRectF flaecheUnten(links, oben + hoeheOben + zwischen, breite, hoeheUnten);
    const Achse x = schrittachse(erster, letzter, breite, xstrichabstand(xtext, m));

    // One entry per pixel column of the plot area: drawing cost follows the
    // picture, not the number of steps.
    Spaltenreihe reihe(erster, letzter, int(breite), reihen);
    for (const auto &z : zeilen) {
        // The difference is widened before multiplying by 100; for example, 40 runs with 10 died
        // out give 30 * 100 / 40 = 75 %. Zero runs give 0 instead of dividing by zero.
        const double noch =
            z.laeufe > 0 ? static_cast<double>(std::int64_t(z.laeufe - z.ausgestorben) * 100) / z.laeufe
                         : 0.0;
        const double werte[reihen] = {z.q05, z.q25, z.median, z.q75, z.q95, noch};
        reihe.hinzufuegen(z.schritt, werte);
    }

    gitterzeichnen(maler, flaecheOben, x, yOben, m);
    // The outer band is painted first so that the inner band covers its middle.
    bandmitkanten(maler, rand(reihe, q95, true, flaecheOben, x, yOben),
                  rand(reihe, q05, false, flaecheOben, x, yOben), ausserbandfarbe);
    bandmitkanten(maler, rand(reihe, q75, true, flaecheOben, x, yOben),
                  rand(reihe, q25, false, flaecheOben, x, yOben), innerbandfarbe);
    rahmenzeichnen(maler, flaecheOben, x, yOben, m, false);
    linienzeichnen(maler, linienzug(reihe, median, flaecheOben, x, yOben), medianlinie, m.linie);
    ytitelzeichnen(maler, flaecheOben, ytitelmitte(m), QStringLiteral("% of territories infected"), m);

    gitterzeichnen(maler, flaecheUnten, x, yUnten, m);
    const QPolygonF noch = linienzug(reihe, infiziertelaeufe, flaecheUnten, x, yUnten);
    // The same x positions pinned to the bottom edge (0 %) close the area under the line.
    QPolygonF boden = noch;
    for (QPointF &p : boden)
        p.setY(flaecheUnten.bottom());
    diagramm::bandzeichnen(maler, noch, boden, laeufeflaeche);
    rahmenzeichnen(maler, flaecheUnten, x, yUnten, m, true);
    linienzeichnen(maler, noch, laeufelinie, m.linie);
    ytitelzeichnen(maler, flaecheUnten, ytitelmitte(m), QStringLiteral("% of runs infected"), m);
    xtitelzeichnen(maler, flaecheUnten, QStringLiteral("step"), m);
    // The plot areas are returned in picture coordinates, upper panel first.
    return {flaecheOben, flaecheUnten};
}

bool ensembleschreiben(const QString &pfad, Bildformat format, QSize groesse,
                       const std::vector<Ensemblezeile> &zeilen, const QString &titel, QString *fehler)
{
    // The size passed to the lambda is the one bildschreiben hands over, and it is used for
    // drawing.
    return bildschreiben(
        pfad, format, groesse, [&](QPainter &maler, QSize g) { ensemblezeichnen(maler, g, zeilen, titel); },
        fehler);
}

} // namespace bilder
