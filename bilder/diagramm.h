#pragma once

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

// What the run plot and the ensemble plot share: sizes that grow with the
// picture, axes with ticks at round numbers, the frame with its labels, a
// legend, and the thinning of many steps to one entry per pixel column.
namespace bilder::diagramm
{

// Everything that scales with the picture: at the default size 1200 x 600
// the font is 15 pixels high and data lines are 2 pixels wide.
struct Masse {
    double schrift; // font height in pixels
    double linie;   // width of a data line
    double fein;    // width of frame, ticks and grid lines
    QFont text, titel;
};
Masse masse(QSize groesse);

// An axis from von to bis with ticks at 1, 2 or 5 times a power of ten.
struct Achse {
    double von = 0, bis = 1;
    std::vector<double> striche;
    int nachkommastellen = 0;

    QString text(double wert) const;
    // Position of wert on a stretch from anfang (at von) to ende (at bis).
    double lage(double wert, double anfang, double ende) const
    {
        return anfang + (wert - von) / (bis - von) * (ende - anfang);
    }
};
// Ticks at least mindestabstand pixels apart on a stretch of laenge pixels;
// ganzzahlig keeps them on whole numbers. von == bis widens to von .. von + 1.
Achse achse(double von, double bis, double laenge, double mindestabstand, bool ganzzahlig);
// The step axis from von to bis; a single step sits in the middle of an
// axis one step wide, rather than in a corner of the frame.
Achse schrittachse(std::uint64_t von, std::uint64_t bis, double laenge, double mindestabstand);
// 0 .. a round number at or above hoechstwert (at least a small positive
// span, at most 100), for percentages that rarely reach the top.
Achse prozentachse(double hoechstwert, double laenge, double mindestabstand);

struct Legendeneintrag {
    QString text;
    QColor farbe;
    bool flaeche; // a filled box instead of a line sample
    QColor rand = QColor(); // a line's outline, if valid
};

// The parts around a plot area, in pixels: the title line and the legend
// row above it (kopfzeichnen draws them and returns the height they take),
// the step labels and the axis title below it, the y labels and the axis
// title left of it, and room right of it for half the widest step label.
double kopfzeichnen(QPainter &maler, QSize groesse, const QString &titel,
                    const std::vector<Legendeneintrag> &legende, const Masse &m);
double unterrand(const Masse &m);
double linkerrand(double ytextbreite, const Masse &m);
double rechterrand(double xtextbreite, const Masse &m);
// Distance of the y axis title's centre line from the picture's left edge.
double ytitelmitte(const Masse &m);
void xtitelzeichnen(QPainter &maler, const QRectF &flaeche, const QString &titel, const Masse &m);
// The widest step label an axis up to letzterSchritt can have.
double xtextbreite(double letzterSchritt, const Masse &m);
// Minimum distance of two step ticks whose labels are xtextbreite wide.
inline double xstrichabstand(double xtextbreite, const Masse &m)
{
    return xtextbreite + 2.5 * m.schrift;
}
inline double ystrichabstand(const Masse &m)
{
    return 2.8 * m.schrift;
}

// Grid lines at the ticks of a plot area, drawn first; then frame, ticks
// and tick labels (the step labels only with xtexte), before data lines and
// after filled areas.
void gitterzeichnen(QPainter &maler, const QRectF &flaeche, const Achse &x, const Achse &y, const Masse &m);
void rahmenzeichnen(QPainter &maler, const QRectF &flaeche, const Achse &x, const Achse &y, const Masse &m,
                    bool xtexte);
// Width the labels of the y ticks need.
double ytextbreite(const Achse &y, const Masse &m);
// The axis title beside a plot area, read from bottom to top, centred on it.
void ytitelzeichnen(QPainter &maler, const QRectF &flaeche, double mitteX, const QString &titel,
                    const Masse &m);

// A data line; a single point shows as a disc a few line widths across,
// so that it is seen. With a rand colour, the line gets an outline of it
// (a light colour stays visible on white).
void linienzeichnen(QPainter &maler, const QPolygonF &zug, const QColor &farbe, double breite,
                    const QColor &rand);
void linienzeichnen(QPainter &maler, const QPolygonF &zug, const QColor &farbe, double breite);
// The area between two lines whose points pair up with equal x, ascending.
void bandzeichnen(QPainter &maler, const QPolygonF &oben, const QPolygonF &unten, const QColor &farbe);

// Per pixel column the first, last, least and greatest value of each series,
// and the first and last step seen there. Steps ersterSchritt .. letzterSchritt
// map linearly onto the columns; a column holds at least one step. Steps
// outside the range are ignored. Memory grows with columns, not with steps.
class Spaltenreihe
{
public:
    struct Wert {
        double erster, letzter, kleinster, groesster;
    };

    Spaltenreihe(std::uint64_t ersterSchritt, std::uint64_t letzterSchritt, int spalten, int reihen);

    void hinzufuegen(std::uint64_t schritt, const double *werte);
    // Doubles the steps each column holds, letzterSchritt moving out as far
    // again, by merging neighbouring columns; exact when the step range is
    // a whole multiple of the columns and their number is even (a range
    // that grows as a run goes on, started one step per column).
    void verdichten();

    int spalten() const { return anzahl; }
    bool belegt(int spalte) const { return von[spalte] <= bis[spalte]; }
    // Midpoint of the steps seen in a column, where it is drawn.
    double schritt(int spalte) const { return 0.5 * (double(von[spalte]) + double(bis[spalte])); }
    const Wert &wert(int spalte, int reihe) const { return werte[std::size_t(spalte) * reihen + reihe]; }

    const std::uint64_t ersterSchritt;
    std::uint64_t letzterSchritt;

private:
    int spalteVon(std::uint64_t schritt) const;
    std::uint64_t anfangVon(int spalte) const;

    int anzahl;
    int reihen;
    std::uint64_t schritte; // letzterSchritt - ersterSchritt + 1
    std::vector<Wert> werte;
    std::vector<std::uint64_t> von, bis;
    // The column the last step fell into and its step range [anfang, ende),
    // so that consecutive steps skip the division.
    int letzte = -1;
    std::uint64_t anfang = 1, ende = 0;
};

// The polyline of one series: per occupied column its first, least, greatest
// and last value at the column's position, which keeps a spike of a single
// step visible however many steps share the column.
QPolygonF linienzug(const Spaltenreihe &reihe, int nummer, const QRectF &flaeche, const Achse &x,
                    const Achse &y);

} // namespace bilder::diagramm
