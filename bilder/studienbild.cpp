/*
 * Draws a study as two stacked panels that share one x axis: the share of runs still infected at
 * the end on top, the mean peak below. The first varied key gives x, as numbers when every value
 * parses and otherwise as categories 1, 2, ... that are listed in the title. Each distinct
 * combination of the other keys becomes one coloured line with marked points, in order of first
 * appearance. studienschreiben hands the same drawing to bildschreiben to write a file.
 */
#include "studienbild.h"

#include "diagramm.h"

#include <QPainter>

#include <algorithm>
#include <map>

namespace bilder
{

namespace
{

using namespace diagramm;

// Lines told apart by colour: a palette that stays distinct in print.
const QColor farben[] = {QColor(31, 119, 180),  QColor(214, 39, 40),   QColor(44, 160, 44),
                         QColor(148, 103, 189), QColor(255, 127, 14),  QColor(140, 86, 75),
                         QColor(227, 119, 194), QColor(127, 127, 127), QColor(188, 189, 34),
                         QColor(23, 190, 207)};

// One plotted line: its legend name and its points, each an x value with a pointer into
// bild.punkte, which must outlive the drawing.
struct Linie {
    QString name;
    std::vector<std::pair<double, const Studienpunkt *>> punkte;
};

} // namespace

Studienflaechen studienzeichnen(QPainter &maler, QSize groesse, const Studienbild &bild, const QString &titel)
{
    const Masse m = masse(groesse);

    // x: the first key's values, numbers where they all are.
    bool zahlen = true;
    std::vector<QString> kategorien;
    // Each point needs at least one value, since front() is read, and a single value that fails to
    // parse switches the whole axis to categories.
    for (const Studienpunkt &p : bild.punkte) {
        bool ok = false;
        p.werte.front().toDouble(&ok);
        zahlen = zahlen && ok;
        if (std::find(kategorien.begin(), kategorien.end(), p.werte.front()) == kategorien.end())
            kategorien.push_back(p.werte.front());
    }
    // Categories count from one in order of first appearance: start values "a" and "b" are placed
    // at 1 and 2.
    const auto xwert = [&](const Studienpunkt &p) {
        return zahlen ? p.werte.front().toDouble()
                      : double(std::find(kategorien.begin(), kategorien.end(), p.werte.front()) -
                               kategorien.begin() + 1);
    };

    // One line per combination of the other keys, in the order they come.
    std::vector<Linie> linien;
    std::map<QString, std::size_t> linieVon;
    double xmin = 0, xmax = 0, spitze = 0;
    bool erster = true;
    for (const Studienpunkt &p : bild.punkte) {
        // With keys {P, Q, B} and values {100, 5, 2} the name is "Q 5, B 2"; with only one key
        // every name is empty and all points form one line. schluessel must have as many entries
        // as werte.
        QString name;
        for (std::size_t k = 1; k < p.werte.size(); ++k)
            name += (k > 1 ? QStringLiteral(", ") : QString()) + bild.schluessel[k] + ' ' + p.werte[k];
        // emplace inserts only an unseen name, so linien keeps the order of first appearance while
        // the map finds the index of a known one.
        auto [it, neu] = linieVon.emplace(name, linien.size());
        if (neu)
            linien.push_back({name, {}});
        const double x = xwert(p);
        linien[it->second].punkte.push_back({x, &p});
        // The range starts at the first point; with no points at all xmin and xmax stay 0.
        xmin = erster ? x : std::min(xmin, x);
        xmax = erster ? x : std::max(xmax, x);
        spitze = std::max(spitze, p.spitzenmittel);
        erster = false;
    }
    // stable_sort keeps points with equal x in their input order.
    for (Linie &l : linien)
        std::stable_sort(l.punkte.begin(), l.punkte.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });

    std::vector<Legendeneintrag> legende;
    // A legend appears only when there are two or more lines.
    for (std::size_t i = 0; i < linien.size() && linien.size() > 1; ++i)
        legende.push_back({linien[i].name, farben[i % std::size(farben)], false});
    QString kopf = titel;
    // For categories the title names the key and lists the numbering, for example "; start: 1 a 2
    // b".
    if (!zahlen) {
        kopf += QStringLiteral("; ") + bild.schluessel.front() + ':';
        for (std::size_t i = 0; i < kategorien.size(); ++i)
            kopf += QStringLiteral(" %1 %2").arg(i + 1).arg(kategorien[i]);
    }

    maler.fillRect(QRect(QPoint(0, 0), groesse), Qt::white);
    // The space left under the header is split between the panels, with a gap of 1.2 font heights:
    // 501 pixels give 251 on top and 250 below.
    const double oben = std::round(kopfzeichnen(maler, groesse, kopf, legende, m));
    const double zwischen = std::round(1.2 * m.schrift);
    const double hoehe = groesse.height() - oben - unterrand(m) - zwischen;
    const double hoeheOben = std::round(0.5 * hoehe);
    const double hoeheUnten = std::round(hoehe - hoeheOben);
    // The top panel always spans 0 to 100 % because persistence is a share of runs, while the
    // lower one is scaled to the highest mean peak.
    const Achse yOben = achse(0, 100, hoeheOben, ystrichabstand(m), false);
    const Achse yUnten = prozentachse(spitze, hoeheUnten, ystrichabstand(m));
    const double xtext = xtextbreite(xmax, m);
    // The left margin is fitted to the wider of the two panels' labels, so both plot areas line
    // up.
    const double links = std::round(linkerrand(std::max(ytextbreite(yOben, m), ytextbreite(yUnten, m)), m));
    const double breite = std::round(groesse.width() - links - rechterrand(xtext, m));
    const QRectF flaecheOben(links, oben, breite, hoeheOben);
    const QRectF flaecheUnten(links, oben + hoeheOben + zwischen, breite, hoeheUnten);
    const Achse x = achse(xmin, xmax, breite, xstrichabstand(xtext, m), !zahlen || xmin == std::floor(xmin));

    // Draws grid, frame, lines and dots in one panel with the shared x axis; wert picks the
    // plotted quantity, and only the lower panel gets x labels.
    const auto zeichnen = [&](const QRectF &flaeche, const Achse &y, bool xtexte, auto wert) {
        gitterzeichnen(maler, flaeche, x, y, m);
        rahmenzeichnen(maler, flaeche, x, y, m, xtexte);
        for (std::size_t i = 0; i < linien.size(); ++i) {
            QPolygonF zug;
            for (const auto &[xw, p] : linien[i].punkte)
                zug.append(QPointF(x.lage(xw, flaeche.left(), flaeche.right()),
                                   y.lage(wert(*p), flaeche.bottom(), flaeche.top())));
            const QColor farbe = farben[i % std::size(farben)];
            linienzeichnen(maler, zug, farbe, m.linie);
            // Each point marked, so that a sparse sweep shows where it was measured.
            maler.setPen(Qt::NoPen);
            maler.setBrush(farbe);
            for (const QPointF &punkt : zug)
                maler.drawEllipse(punkt, 1.6 * m.linie, 1.6 * m.linie);
        }
    };
    zeichnen(flaecheOben, yOben, false, [](const Studienpunkt &p) { return p.persistenz; });
    ytitelzeichnen(maler, flaecheOben, ytitelmitte(m), QStringLiteral("% of runs infected at the end"), m);
    zeichnen(flaecheUnten, yUnten, true, [](const Studienpunkt &p) { return p.spitzenmittel; });
    ytitelzeichnen(maler, flaecheUnten, ytitelmitte(m), QStringLiteral("mean peak, % infected"), m);
    xtitelzeichnen(maler, flaecheUnten, bild.schluessel.front(), m);
    return {flaecheOben, flaecheUnten};
}

bool studienschreiben(const QString &pfad, Bildformat format, QSize groesse, const Studienbild &bild,
                      const QString &titel, QString *fehler)
{
    return bildschreiben(
        pfad, format, groesse, [&](QPainter &maler, QSize g) { studienzeichnen(maler, g, bild, titel); },
        fehler);
}

} // namespace bilder
