#pragma once

#include "bildformat.h"
#include "diagramm.h"

#include <QColor>
#include <QRectF>

#include <cstdint>

// The plot of one run: the shares of healthy, infected and dead territories
// in percent against the step.
namespace bilder
{

// The territory colours' hues, dark enough to read as lines on white
// (yellow becomes amber).
inline const QColor gesundlinie(0, 128, 0);
inline const QColor infiziertlinie(184, 134, 11);
inline const QColor totlinie(0, 0, 0);

// Gathers a run's counts as it goes, for a plot whose steps are known
// before the run: per pixel column the first, last, least and greatest share
// of each series, so memory and drawing cost grow with the plot's width, not
// with the number of steps, and a spike of a single step stays visible.
// Give the picture's width as spalten; the plot area is a little narrower.
class Verlaufssammler
{
public:
    enum Reihe { gesund = 0, infiziert = 1, tot = 2 };

    Verlaufssammler(std::uint64_t ersterSchritt, std::uint64_t letzterSchritt, std::int64_t gebiete,
                    int spalten = standardgroesse.width());

    // The counts after step schritt; a step outside the range is ignored.
    // A share is count * 100 / gebiete, the product in 64-bit integers and
    // the quotient in double, as the CSV output computes it.
    void hinzufuegen(std::uint64_t schritt, std::int64_t gesund, std::int64_t infiziert, std::int64_t tot);

    const diagramm::Spaltenreihe &spalten() const { return reihe; }

private:
    std::int64_t gebiete;
    diagramm::Spaltenreihe reihe;
};

// Draws the plot into a picture of the given size: title line (given by
// the caller), legend, the three series, axes "step" and "% of territories".
// Returns the plot area, in picture coordinates (0 % at its bottom edge,
// 100 % at its top, the first step at its left edge, the last at its right).
QRectF verlaufzeichnen(QPainter &maler, QSize groesse, const Verlaufssammler &sammler, const QString &titel);

// verlaufzeichnen into a PNG or SVG file (see bildschreiben).
bool verlaufschreiben(const QString &pfad, Bildformat format, QSize groesse, const Verlaufssammler &sammler,
                      const QString &titel, QString *fehler = nullptr);

} // namespace bilder
