/*
 * Draws the parts of a plot with a QPainter, so that one routine serves raster and vector
 * pictures. masse turns the picture size into font, line and hairline widths; achse, schrittachse
 * and prozentachse choose ticks at 1, 2 or 5 times a power of ten; the margin functions and
 * kopfzeichnen reserve room for labels, titles and legend around the plot area that
 * gitterzeichnen, rahmenzeichnen and the title functions then fill. Lines and bands are split into
 * short pieces on raster engines and kept whole in SVG. Spaltenreihe reduces any number of steps
 * to a fixed number of columns, keeping first, last, least and largest value per row, and
 * linienzug turns those columns into a polyline.
 */
#include "diagramm.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace bilder::diagramm
{

namespace
{

const QColor gitterfarbe(226, 226, 226);
const QColor rahmenfarbe(110, 110, 110);
const QColor textfarbe(40, 40, 40);

// Vertical stations of the parts around a plot area, in font heights.
constexpr double aussen = 0.6;
constexpr double textzeile = 1.3;
constexpr double strichlaenge = 0.4;
constexpr double strichluecke = 0.35;

// A line of width breite along a pixel row or column lands on whole pixels
// (no grey seam from anti-aliasing) when an odd width sits on a pixel centre.
double scharf(double lage, double breite)
{
    // An odd width centred on a pixel centre covers whole pixels, an even one centred on a
    // boundary does too. Width 1 at 10.3 goes to 10.5 and covers pixel 10; width 2 at 10.3 goes to
    // 10 and covers pixels 9 and 10.
    return int(std::lround(breite)) % 2 ? std::floor(lage) + 0.5 : std::round(lage);
}

} // namespace

Masse masse(QSize groesse)
{
    // The picture grows as a whole only when both sides do: a long, flat
    // plot keeps the default texts.
    const double einheit = std::min(groesse.width() / 1200.0, groesse.height() / 600.0);
    Masse m;
    m.schrift = std::max(10.0, 15.0 * einheit);
    m.linie = std::max(2.0, 2.0 * einheit);
    m.fein = std::max(1.0, std::round(einheit));
    m.text.setFamily(QStringLiteral("sans-serif"));
    m.text.setPixelSize(int(std::lround(m.schrift)));
    // The title font starts as a copy of the text font, so it shares its family.
    m.titel = m.text;
    m.titel.setPixelSize(int(std::lround(m.schrift * 1.2)));
    m.titel.setWeight(QFont::DemiBold);
    return m;
}

QString Achse::text(double wert) const
{
    // Fixed decimals for fractional steps; otherwise the value is rounded to a whole number and
    // grouped, 1234567 giving "1,234,567".
    if (nachkommastellen > 0)
        return QString::number(wert, 'f', nachkommastellen);
    // Step numbers reach billions: grouped digits read at a glance.
    static const QLocale englisch(QLocale::English);
    return englisch.toString(qlonglong(std::llround(wert)));
}

namespace
{

// Places a tick at every whole multiple of schritt inside von .. bis; the 1e-9 tolerance keeps an
// end that is a multiple only up to rounding error. For 0 .. 100 with step 20 the ticks are 0, 20,
// 40, 60, 80, 100.
void strichesetzen(Achse &a, double schritt)
{
    a.striche.clear();
    const double erster = std::ceil(a.von / schritt - 1e-9);
    const double letzter = std::floor(a.bis / schritt + 1e-9);
    for (double k = erster; k <= letzter; ++k)
        a.striche.push_back(k * schritt);
    // Decimals are just enough to show the step: 0.2 gives 1, 0.05 gives 2, and 0.1 gives 1
    // because the tolerance stops ceil from rounding 1 up to 2.
    a.nachkommastellen = schritt >= 1 ? 0 : int(std::ceil(-std::log10(schritt) - 1e-9));
}

// hoechstens is how many ticks fit at the minimum spacing, roh the step that many would need; the
// result is the smallest of 1, 2, 5 or 10 times the power of ten below roh that is at least roh.
// Span 120 over 500 px with 80 px spacing: 6 ticks, roh 20, step 20; over 1000 px: 12 ticks, roh
// 10, step 10.
double strichschritt(double spanne, double laenge, double mindestabstand, bool ganzzahlig)
{
    const double hoechstens = std::max(1.0, std::floor(laenge / mindestabstand));
    const double roh = spanne / hoechstens;
    const double basis = std::pow(10.0, std::floor(std::log10(roh)));
    double schritt = 10 * basis;
    for (double faktor : {1.0, 2.0, 5.0}) {
        if (faktor * basis >= roh * (1 - 1e-9)) {
            schritt = faktor * basis;
            break;
        }
    }
    // Integer axes (step numbers) never get a step below 1, so no fractional labels.
    return ganzzahlig ? std::max(1.0, schritt) : schritt;
}

} // namespace

Achse achse(double von, double bis, double laenge, double mindestabstand, bool ganzzahlig)
{
    Achse a;
    a.von = von;
    // An empty or reversed range is widened to one unit, so the span handed to strichschritt is
    // never zero.
    a.bis = bis > von ? bis : von + 1;
    strichesetzen(a, strichschritt(a.bis - a.von, laenge, mindestabstand, ganzzahlig));
    return a;
}

Achse schrittachse(std::uint64_t von, std::uint64_t bis, double laenge, double mindestabstand)
{
    if (bis > von)
        return achse(double(von), double(bis), laenge, mindestabstand, true);
    // A single step gets a unit-wide axis around it; its step is then 1, so its one tick sits at
    // von in the middle.
    return achse(double(von) - 0.5, double(von) + 0.5, laenge, mindestabstand, true);
}

Achse prozentachse(double hoechstwert, double laenge, double mindestabstand)
{
    // (Written so that NaN, from an ensemble without runs, takes the least.)
    const double hoechst = hoechstwert > 0.1 ? std::min(hoechstwert, 100.0) : 0.1;
    const double schritt = strichschritt(hoechst, laenge, mindestabstand, false);
    Achse a;
    a.von = 0;
    // The top is rounded up to a whole step and capped at 100: a maximum of 37 with step 10 gives
    // an axis to 40.
    a.bis = std::min(100.0, std::ceil(hoechst / schritt - 1e-9) * schritt);
    strichesetzen(a, schritt);
    return a;
}

// The widest y tick label in the text font, which linkerrand adds to the left margin.
double ytextbreite(const Achse &y, const Masse &m)
{
    const QFontMetricsF metrik(m.text);
    double breite = 0;
    for (double wert : y.striche)
        breite = std::max(breite, metrik.horizontalAdvance(y.text(wert)));
    return breite;
}

// Draws a hairline at every tick of both axes across the plot area, snapped with scharf at the
// hairline width.
void gitterzeichnen(QPainter &maler, const QRectF &flaeche, const Achse &x, const Achse &y, const Masse &m)
{
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing, true);
    maler.setPen(QPen(gitterfarbe, m.fein, Qt::SolidLine, Qt::FlatCap));
    for (double wert : y.striche) {
        const double lage = scharf(y.lage(wert, flaeche.bottom(), flaeche.top()), m.fein);
        maler.drawLine(QPointF(flaeche.left(), lage), QPointF(flaeche.right(), lage));
    }
    for (double wert : x.striche) {
        const double lage = scharf(x.lage(wert, flaeche.left(), flaeche.right()), m.fein);
        maler.drawLine(QPointF(lage, flaeche.top()), QPointF(lage, flaeche.bottom()));
    }

    maler.restore();
}

void rahmenzeichnen(QPainter &maler, const QRectF &flaeche, const Achse &x, const Achse &y, const Masse &m,
                    bool xtexte)
{
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing, true);
    maler.setBrush(Qt::NoBrush);
    const double strich = strichlaenge * m.schrift;
    const double luecke = strichluecke * m.schrift;
    maler.setPen(QPen(rahmenfarbe, m.fein, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The frame corners are snapped like the grid lines, so the frame and the outermost grid lines
    // fall on the same pixels.
    const QRectF rahmen(QPointF(scharf(flaeche.left(), m.fein), scharf(flaeche.top(), m.fein)),
                        QPointF(scharf(flaeche.right(), m.fein), scharf(flaeche.bottom(), m.fein)));
    maler.drawRect(rahmen);

    maler.setFont(m.text);
    for (double wert : y.striche) {
        const double lage = scharf(y.lage(wert, flaeche.bottom(), flaeche.top()), m.fein);
        maler.setPen(QPen(rahmenfarbe, m.fein, Qt::SolidLine, Qt::FlatCap));
        maler.drawLine(QPointF(rahmen.left() - strich, lage), QPointF(rahmen.left(), lage));
        maler.setPen(textfarbe);
        // The y labels are right-aligned in a box that ends one gap left of the tick; the box is
        // 20 font heights wide so a long label is not cut short.
        const double rechts = rahmen.left() - strich - luecke;
        maler.drawText(QRectF(rechts - 20 * m.schrift, lage - m.schrift, 20 * m.schrift, 2 * m.schrift),
                       Qt::AlignRight | Qt::AlignVCenter, y.text(wert));
    }
    for (double wert : x.striche) {
        const double lage = scharf(x.lage(wert, flaeche.left(), flaeche.right()), m.fein);
        maler.setPen(QPen(rahmenfarbe, m.fein, Qt::SolidLine, Qt::FlatCap));
        maler.drawLine(QPointF(lage, rahmen.bottom()), QPointF(lage, rahmen.bottom() + strich));
        // Without x texts the ticks are still drawn, only their labels are left out.
        if (!xtexte)
            continue;
        maler.setPen(textfarbe);
        maler.drawText(QRectF(lage - 15 * m.schrift, rahmen.bottom() + strich + 0.5 * luecke, 30 * m.schrift,
                              1.5 * m.schrift),
                       Qt::AlignHCenter | Qt::AlignTop, x.text(wert));
    }
    maler.restore();
}

void ytitelzeichnen(QPainter &maler, const QRectF &flaeche, double mitteX, const QString &titel,
                    const Masse &m)
{
    maler.save();
    maler.setFont(m.text);
    maler.setPen(textfarbe);
    // Rotated by -90 degrees about the title's centre, the text reads bottom to top and is elided
    // to the plot area's height.
    maler.translate(mitteX, flaeche.center().y());
    maler.rotate(-90);
    const QString text = QFontMetricsF(m.text).elidedText(titel, Qt::ElideRight, flaeche.height());
    maler.drawText(QRectF(-flaeche.height() / 2, -m.schrift, flaeche.height(), 2 * m.schrift),
                   Qt::AlignCenter, text);
    maler.restore();
}

namespace
{

// One centred row of entries with its vertical centre at mitteY.
void legendezeichnen(QPainter &maler, double mitteX, double mitteY,
                     const std::vector<Legendeneintrag> &eintraege, const Masse &m)
{
    const QFontMetricsF metrik(m.text);
    const double probe = 2.0 * m.schrift;
    const double luecke = 0.5 * m.schrift;
    const double zwischen = 1.6 * m.schrift;
    double gesamt = 0;
    // The row's total width is measured first so that it can be centred on mitteX; the gap after
    // the last entry is taken off again.
    for (const auto &e : eintraege)
        gesamt += probe + luecke + metrik.horizontalAdvance(e.text) + zwischen;
    gesamt -= zwischen;

    maler.save();
    maler.setRenderHint(QPainter::Antialiasing, true);
    maler.setFont(m.text);
    double x = mitteX - gesamt / 2;
    for (const auto &e : eintraege) {
        if (e.flaeche) {
            maler.setPen(Qt::NoPen);
            maler.setBrush(e.farbe);
            maler.drawRect(QRectF(x, mitteY - 0.4 * m.schrift, probe, 0.8 * m.schrift));
        } else {
            if (e.rand.isValid()) {
                maler.setPen(QPen(e.rand, m.linie * 1.5 + 2 * std::max(1.0, std::round(m.linie / 2)),
                                  Qt::SolidLine, Qt::FlatCap));
                maler.drawLine(QPointF(x, mitteY), QPointF(x + probe, mitteY));
            }
            maler.setPen(QPen(e.farbe, m.linie * 1.5, Qt::SolidLine, Qt::FlatCap));
            maler.drawLine(QPointF(x, mitteY), QPointF(x + probe, mitteY));
        }
        x += probe + luecke;
        const double breite = metrik.horizontalAdvance(e.text);
        maler.setPen(textfarbe);
        maler.drawText(QRectF(x, mitteY - m.schrift, breite + m.schrift, 2 * m.schrift),
                       Qt::AlignLeft | Qt::AlignVCenter, e.text);
        x += breite + zwischen;
    }
    maler.restore();
}

} // namespace

double kopfzeichnen(QPainter &maler, QSize groesse, const QString &titel,
                    const std::vector<Legendeneintrag> &legende, const Masse &m)
{
    const double f = m.schrift;
    // The title band is 1.3 title line heights, drawn at the outer margin and elided to the
    // picture's width less both margins.
    const double titelhoehe = 1.3 * QFontMetricsF(m.titel).height();
    const double breite = groesse.width() - 2 * aussen * f;
    maler.save();
    maler.setFont(m.titel);
    maler.setPen(textfarbe);
    const QString text = QFontMetricsF(m.titel).elidedText(titel, Qt::ElideRight, breite);
    maler.drawText(QRectF(aussen * f, aussen * f, breite, titelhoehe), Qt::AlignCenter, text);
    maler.restore();
    const double legendenmitte = aussen * f + titelhoehe + 0.2 * f + 0.5 * textzeile * f;
    legendezeichnen(maler, groesse.width() / 2.0, legendenmitte, legende, m);
    // Returns the y below the legend row and a further 0.9 font heights, where the plot area can
    // begin.
    return legendenmitte + 0.5 * textzeile * f + 0.9 * f;
}

double unterrand(const Masse &m)
{
    // Tick, half gap, tick label line, 0.4 spacing, x title line and outer margin; at a 15 px font
    // this is 4.175 x 15 = 62.6 px. xtitelzeichnen uses the same stations.
    return (strichlaenge + 0.5 * strichluecke + textzeile + 0.4 + textzeile + aussen) * m.schrift;
}

double linkerrand(double ytextbreite, const Masse &m)
{
    // Outer margin, the rotated y title line, spacing, gap and tick, then the widest y label;
    // ytitelmitte is the centre of that title line.
    return (aussen + textzeile + 0.4 + strichluecke + strichlaenge) * m.schrift + ytextbreite;
}

double rechterrand(double xtextbreite, const Masse &m)
{
    // The last x label is centred on the right edge, so half its width hangs out past the plot
    // area; at least 1.5 font heights are kept.
    return std::max(1.5 * m.schrift, 0.5 * xtextbreite + aussen * m.schrift);
}

double ytitelmitte(const Masse &m)
{
    return (aussen + 0.5 * textzeile) * m.schrift;
}

void xtitelzeichnen(QPainter &maler, const QRectF &flaeche, const QString &titel, const Masse &m)
{
    const double f = m.schrift;
    const double oben = flaeche.bottom() + (strichlaenge + 0.5 * strichluecke + textzeile + 0.4) * f;
    maler.save();
    maler.setFont(m.text);
    maler.setPen(textfarbe);
    maler.drawText(QRectF(flaeche.left(), oben, flaeche.width(), textzeile * f), Qt::AlignCenter, titel);
    maler.restore();
}

double xtextbreite(double letzterSchritt, const Masse &m)
{
    Achse a;
    // Every label up to letzterSchritt has at most its digits; 8 is as wide as any.
    QString muster = a.text(letzterSchritt);
    for (QChar &c : muster)
        if (c.isDigit())
            c = QLatin1Char('8');
    return QFontMetricsF(m.text).horizontalAdvance(muster);
}

namespace
{

// The raster engine fills a shape scanline by scanline, with every edge
// that crosses the scanline; a line or band that zigzags across the whole
// plot puts thousands of edges on every scanline. Drawn in pieces of a few
// columns each, it costs a small fraction. A vector picture keeps it whole.
constexpr qsizetype stueck = 8;

bool vektor(QPainter &maler)
{
    // A painter without an engine counts as raster.
    return maler.paintEngine() && maler.paintEngine()->type() == QPaintEngine::SVG;
}

} // namespace

void linienzeichnen(QPainter &maler, const QPolygonF &zug, const QColor &farbe, double breite)
{
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing, true);
    // Round caps also close the seams between pieces.
    maler.setPen(QPen(farbe, breite, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    maler.setBrush(Qt::NoBrush);
    // A single point is drawn as a filled circle of radius twice the width, since a polyline of
    // one point would show nothing.
    if (zug.size() == 1) {
        // A lone point would be a dot of the line's width.
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe);
        maler.drawEllipse(zug.first(), 2 * breite, 2 * breite);
    } else if (vektor(maler)) {
        maler.drawPolyline(zug);
    } else {
        // Pieces of stueck segments share their end points: 20 points are drawn as points 0..8,
        // 8..16 and 16..19. An empty polygon draws nothing.
        for (qsizetype i = 0; i + 1 < zug.size(); i += stueck)
            maler.drawPolyline(zug.constData() + i, int(std::min(stueck + 1, zug.size() - i)));
    }
    maler.restore();
}

void linienzeichnen(QPainter &maler, const QPolygonF &zug, const QColor &farbe, double breite,
                    const QColor &rand)
{
    // The outline is drawn first and wider on each side by half the width, rounded, at least 1:
    // width 3 gives an outline of 3 + 2 x 2 = 7 under the line.
    const double randbreite = std::max(1.0, std::round(breite / 2));
    linienzeichnen(maler, zug, rand, breite + 2 * randbreite);
    linienzeichnen(maler, zug, farbe, breite);
}

void bandzeichnen(QPainter &maler, const QPolygonF &oben, const QPolygonF &unten, const QColor &farbe)
{
    // Only as many points as both edges have are used; fewer than two draw nothing.
    const qsizetype n = std::min(oben.size(), unten.size());
    if (n < 2)
        return;
    maler.save();
    maler.setRenderHint(QPainter::Antialiasing, true);
    maler.setPen(Qt::NoPen);
    maler.setBrush(farbe);
    QPolygonF teil;
    auto fuellen = [&](qsizetype von, qsizetype bis, QPointF anfangOben, QPointF anfangUnten,
                       QPointF endeOben, QPointF endeUnten) {
        // Each piece is one polygon: its start on the upper edge, the upper points, the end on
        // both edges, the lower points backwards, and back to the start on the lower edge.
        teil.clear();
        teil << anfangOben;
        for (qsizetype k = von; k < bis; ++k)
            teil << oben[k];
        teil << endeOben << endeUnten;
        for (qsizetype k = bis - 1; k >= von; --k)
            teil << unten[k];
        teil << anfangUnten;
        maler.drawPolygon(teil);
    };
    if (vektor(maler)) {
        fuellen(1, n - 1, oben[0], unten[0], oben[n - 1], unten[n - 1]);
    } else {
        // Pieces meet on a whole pixel boundary: there anti-aliasing gives
        // each pixel to one piece entirely, and no faint seam shows.
        qsizetype von = 1;
        QPointF anfangOben = oben[0], anfangUnten = unten[0];
        for (qsizetype i = 1; i < n; ++i) {
            if (i == n - 1) {
                fuellen(von, i, anfangOben, anfangUnten, oben[i], unten[i]);
                break;
            }
            const double links = oben[i - 1].x(), rechts = oben[i].x();
            const double schnitt = std::floor(rechts);
            // A cut is made only after at least stueck points, where x grows across the segment,
            // and where the whole pixel column floor(rechts) is not left of its start; otherwise
            // the segment stays in the current piece.
            if (i - von < stueck || rechts <= links || schnitt < links)
                continue;
            // The cut point is interpolated on both edges at x = schnitt: from 10.3 to 11.7 the
            // cut is at 11, t = 0.5, and the next piece starts there.
            const double t = (schnitt - links) / (rechts - links);
            const QPointF endeOben = oben[i - 1] + t * (oben[i] - oben[i - 1]);
            const QPointF endeUnten = unten[i - 1] + t * (unten[i] - unten[i - 1]);
            fuellen(von, i, anfangOben, anfangUnten, endeOben, endeUnten);
            von = i;
            anfangOben = endeOben;
            anfangUnten = endeUnten;
        }
    }
    maler.restore();
}

namespace
{
// Products of a step offset and a column count exceed 64 bits only for
// ranges nobody runs, but they must not wrap.
__extension__ typedef unsigned __int128 breit;
} // namespace

Spaltenreihe::Spaltenreihe(std::uint64_t ersterSchritt, std::uint64_t letzterSchritt, int spalten, int reihen)
    : ersterSchritt(ersterSchritt), letzterSchritt(std::max(ersterSchritt, letzterSchritt)), reihen(reihen)
{
    // The step count wraps to 0 only when the range spans every 64-bit value; it is then held at
    // the largest count.
    schritte = this->letzterSchritt - ersterSchritt + 1;
    if (schritte == 0) // the whole 64-bit range
        schritte = std::numeric_limits<std::uint64_t>::max();
    // Columns are at most the requested number and at most the number of steps, and at least one:
    // 1000 steps into 250 columns give 250, 40 steps give 40.
    anzahl = int(std::max<std::uint64_t>(1, std::min<std::uint64_t>(std::max(spalten, 1), schritte)));
    werte.resize(std::size_t(anzahl) * reihen);
    // Every column starts with von at its largest value and bis at 0.
    von.assign(anzahl, std::numeric_limits<std::uint64_t>::max());
    bis.assign(anzahl, 0);
}

int Spaltenreihe::spalteVon(std::uint64_t schritt) const
{
    // The column is floor(offset x columns / steps), computed in 128 bits: with 1000 steps in 250
    // columns, step 7 falls in column 1.
    return int(breit(schritt - ersterSchritt) * anzahl / schritte);
}

std::uint64_t Spaltenreihe::anfangVon(int spalte) const
{
    // The first step of a column, ceil(column x steps / columns): column 1 of 1000 steps in 250
    // columns starts at step 4, and step 3 is still column 0.
    return ersterSchritt + std::uint64_t((breit(spalte) * schritte + anzahl - 1) / anzahl);
}

void Spaltenreihe::verdichten()
{
    // The range is doubled towards later steps, as far as the 64-bit limit allows, with the number
    // of columns kept; old columns 2k and 2k+1 then make new column k.
    const std::uint64_t mehr = std::min(schritte, std::numeric_limits<std::uint64_t>::max() - letzterSchritt);
    letzterSchritt += mehr;
    schritte += mehr;
    // Going upwards, column k is written only after columns 2k and 2k+1, both at or above k, have
    // been read, so no source is overwritten before use.
    for (int k = 0; k < anzahl; ++k) {
        const int a = 2 * k, b = 2 * k + 1;
        Wert *ziel = &werte[std::size_t(k) * reihen];
        const bool hatA = a < anzahl && belegt(a), hatB = b < anzahl && belegt(b);
        std::uint64_t neuVon = std::numeric_limits<std::uint64_t>::max(), neuBis = 0;
        if (hatA || hatB) {
            const Wert *wa = hatA ? &werte[std::size_t(a) * reihen] : nullptr;
            const Wert *wb = hatB ? &werte[std::size_t(b) * reihen] : nullptr;
            for (int r = 0; r < reihen; ++r) {
                // A merged column takes its first value from the earlier column, its last from the
                // later, and the least and largest of both.
                if (wa && wb)
                    ziel[r] = {wa[r].erster, wb[r].letzter, std::min(wa[r].kleinster, wb[r].kleinster),
                               std::max(wa[r].groesster, wb[r].groesster)};
                else
                    ziel[r] = wa ? wa[r] : wb[r];
            }
            neuVon = hatA ? von[a] : von[b];
            neuBis = hatB ? bis[b] : bis[a];
        }
        von[k] = neuVon;
        bis[k] = neuBis;
    }
    // The cached column no longer holds.
    letzte = -1;
    // With ende below anfang no step lies in the cached column, so the next hinzufuegen finds its
    // column anew.
    anfang = 1;
    ende = 0;
}

void Spaltenreihe::hinzufuegen(std::uint64_t schritt, const double *neu)
{
    // Steps outside the current range are dropped.
    if (schritt < ersterSchritt || schritt > letzterSchritt)
        return;
    // Consecutive steps in one column skip the division: only a step outside the cached [anfang,
    // ende) computes its column.
    if (schritt < anfang || schritt >= ende) {
        letzte = spalteVon(schritt);
        anfang = anfangVon(letzte);
        ende = letzte + 1 < anzahl ? anfangVon(letzte + 1) : letzterSchritt + 1;
        if (ende == 0) // letzterSchritt is the largest step there is
            ende = std::numeric_limits<std::uint64_t>::max();
    }
    Wert *w = &werte[std::size_t(letzte) * reihen];
    // A column's first step sets all four values of every row to its value.
    if (!belegt(letzte)) {
        von[letzte] = bis[letzte] = schritt;
        for (int r = 0; r < reihen; ++r)
            w[r] = {neu[r], neu[r], neu[r], neu[r]};
        return;
    }
    const bool frueher = schritt < von[letzte];
    // A step at or after the last one seen replaces the last value, so a repeated step overwrites
    // it; a step before the first seen replaces the first value.
    const bool spaeter = schritt >= bis[letzte];
    von[letzte] = std::min(von[letzte], schritt);
    bis[letzte] = std::max(bis[letzte], schritt);
    for (int r = 0; r < reihen; ++r) {
        if (frueher)
            w[r].erster = neu[r];
        if (spaeter)
            w[r].letzter = neu[r];
        w[r].kleinster = std::min(w[r].kleinster, neu[r]);
        w[r].groesster = std::max(w[r].groesster, neu[r]);
    }
}

QPolygonF linienzug(const Spaltenreihe &reihe, int nummer, const QRectF &flaeche, const Achse &x,
                    const Achse &y)
{
    QPolygonF zug;
    // At most four points per column are kept.
    zug.reserve(4 * reihe.spalten());
    auto anfuegen = [&zug](QPointF p) {
        if (zug.isEmpty() || zug.constLast() != p)
            zug.append(p);
    };
    for (int k = 0; k < reihe.spalten(); ++k) {
        if (!reihe.belegt(k))
            continue;
        const double lage = x.lage(reihe.schritt(k), flaeche.left(), flaeche.right());
        const auto &w = reihe.wert(k, nummer);
        // Per column the line goes from the first value to the least and largest and leaves at the
        // last, so one vertical stroke shows the column's range; equal consecutive points are
        // added only once.
        for (double v : {w.erster, w.kleinster, w.groesster, w.letzter})
            anfuegen(QPointF(lage, y.lage(v, flaeche.bottom(), flaeche.top())));
    }
    return zug;
}

} // namespace bilder::diagramm
