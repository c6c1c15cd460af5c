#pragma once

#include "gitterdatei.h"

#include <QColor>
#include <QImage>

// Territory colours, shared by the window and the headless runner's
// pictures, and the square-by-square rasterisation of the window's grid.
namespace gitterbild {

// 0 healthy, 1 infected, 2 dead; any other value has no colour.
inline const QRgb farben[3] = {qRgb(gitterfarben[0][0], gitterfarben[0][1], gitterfarben[0][2]),
                               qRgb(gitterfarben[1][0], gitterfarben[1][1], gitterfarben[1][2]),
                               qRgb(gitterfarben[2][0], gitterfarben[2][1], gitterfarben[2][2])};

// Fills the zellgroesse x zellgroesse square of every territory whose value
// in aktuell differs from anderes (every territory when alles is set) with
// its colour. A value outside 0..2 leaves its square as it was. The image
// must be RGB32 and at least spalten*zellgroesse x zeilen*zellgroesse.
// Returns the number of squares filled.
int zeichnen(QImage &bild, int **aktuell, int **anderes, bool alles, int spalten, int zeilen,
             int zellgroesse);

} // namespace gitterbild
