#pragma once

#include "gitterdatei.h"

#include <QColor>
#include <QImage>
#include <QRect>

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

// What a paint drew: the squares filled and the pixels they cover.
struct Gezeichnet
{
    int quadrate = 0;
    QRect bereich;
};

// As zeichnen, and where gezeigt is not null also every territory whose
// value differs from its entry there (spalten * zeilen values, column after
// column): the grid as the picture last showed it, for a paint after steps
// that were not drawn, whose changes the two grids no longer hold.
Gezeichnet zeichnen(QImage &bild, int **aktuell, int **anderes, const int *gezeigt, bool alles,
                    int spalten, int zeilen, int zellgroesse);

} // namespace gitterbild
