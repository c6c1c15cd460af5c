#pragma once

#include "bildformat.h"

#include <QColor>
#include <QRectF>

#include <cstdint>
#include <vector>

// The plot of an ensemble of runs: per step the median of the infected
// share with the bands of its middle 50 % and 90 %, and below it the share
// of runs that still have infected territories.
namespace bilder
{

// One step of an ensemble. The quantiles are infected shares in percent;
// ausgestorben counts the runs without any infected territory at this step.
struct Ensemblezeile {
    std::uint64_t schritt = 0;
    int laeufe = 0;
    double q05 = 0, q25 = 0, median = 0, q75 = 0, q95 = 0;
    int ausgestorben = 0;
};

inline const QColor medianlinie(140, 95, 0);
inline const QColor innerbandfarbe(236, 200, 120);  // 25 .. 75 %
inline const QColor ausserbandfarbe(250, 233, 194); // 5 .. 95 %
inline const QColor laeufelinie(60, 60, 60);

struct Ensembleflaechen {
    QRectF verlauf; // the quantiles; 0 % at the bottom edge
    QRectF laeufe;  // runs still infected, 0 .. 100 % bottom to top
};

// Draws the plot into a picture of the given size, title line given by the
// caller. Rows are in ascending step order; with more steps than the plot
// has pixel columns, each column shows the least lower and the greatest
// upper band value and the whole range of the median among its steps.
// Returns the two plot areas in picture coordinates.
Ensembleflaechen ensemblezeichnen(QPainter &maler, QSize groesse, const std::vector<Ensemblezeile> &zeilen,
                                  const QString &titel);

// ensemblezeichnen into a PNG or SVG file (see bildschreiben).
bool ensembleschreiben(const QString &pfad, Bildformat format, QSize groesse,
                       const std::vector<Ensemblezeile> &zeilen, const QString &titel,
                       QString *fehler = nullptr);

} // namespace bilder
