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

// The territory colours; the grid's yellow keeps a dark outline to stand
// out on white.
inline const QColor gesundlinie(0, 128, 0);
inline const QColor infiziertlinie(255, 255, 0);
inline const QColor infiziertrand(140, 110, 0);
inline const QColor totlinie(0, 0, 0);

// Gathers a run's counts as it goes: per column the first, last, least and
// greatest share of each series, so memory and drawing cost grow with the
// plot's width, not with the number of steps, and a spike of a single step
// stays visible. The columns start one step each and merge in pairs as the
// run goes on, so that a run that ends early (a signal) still fills between
// spalten and twice as many. Give the picture's width as spalten.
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
    std::uint64_t ersterSchritt() const { return reihe.ersterSchritt; }
    // The last step added (the first step before any): where the plot's axis ends.
    std::uint64_t letzterSchritt() const { return zuletzt; }

private:
    std::int64_t gebiete;
    std::uint64_t grenze; // the last step taken
    std::uint64_t zuletzt;
    diagramm::Spaltenreihe reihe;
};

// Draws the plot into a picture of the given size: title line (given by
// the caller), legend, the three series, axes "step" and "% of territories".
// Returns the plot area, in picture coordinates (0 % at its bottom edge,
// 100 % at its top, the first step at its left edge, the last step added at
// its right; a single step in the middle).
QRectF verlaufzeichnen(QPainter &maler, QSize groesse, const Verlaufssammler &sammler, const QString &titel);

// verlaufzeichnen into a PNG or SVG file (see bildschreiben).
bool verlaufschreiben(const QString &pfad, Bildformat format, QSize groesse, const Verlaufssammler &sammler,
                      const QString &titel, QString *fehler = nullptr);

} // namespace bilder
