#pragma once

#include "bildformat.h"

#include <QRectF>
#include <QString>

#include <vector>

// The plot of a study: per point the share of runs still infected at the
// end and the mean peak, against the first varied parameter, one line per
// combination of the others (the second's values, or more).
namespace bilder
{

struct Studienpunkt {
    std::vector<QString> werte; // by varied key, as asked
    double persistenz = 0;      // % of runs infected at the last step
    double spitzenmittel = 0;   // mean peak infected share, %
};

struct Studienbild {
    std::vector<QString> schluessel;
    std::vector<Studienpunkt> punkte;
};

struct Studienflaechen {
    QRectF persistenz, spitze;
};

// A first parameter with values that are not all numbers (start files)
// is placed at 1, 2, ... in the order of their first appearance.
Studienflaechen studienzeichnen(QPainter &maler, QSize groesse, const Studienbild &bild,
                                const QString &titel);

bool studienschreiben(const QString &pfad, Bildformat format, QSize groesse, const Studienbild &bild,
                      const QString &titel, QString *fehler = nullptr);

} // namespace bilder
