/*
 * Paints territory squares directly into an RGB32 image's pixel memory, filling one solid
 * zellgroesse square for each territory that changed. It reports how many squares were filled and
 * the pixel rectangle around them, so a caller can repaint only that part. The short overload
 * passes no shown grid and keeps only the count.
 */
#include "gitterbild.h"

#include <algorithm>

namespace gitterbild {

Gezeichnet zeichnen(QImage &bild, int **aktuell, int **anderes, const int *gezeigt, bool alles,
                    int spalten, int zeilen, int zellgroesse)
{
    Gezeichnet ergebnis;
    // The bounds start inverted so the first painted square sets them; when nothing is painted,
    // bereich stays an empty QRect.
    int x0 = spalten, x1 = -1, y0 = zeilen, y1 = -1;
    // Rows may be padded, so vertical steps use bytesPerLine in QRgb units rather than the image
    // width.
    const qsizetype zeilenlaenge = bild.bytesPerLine() / sizeof(QRgb);
    auto *pixel = reinterpret_cast<QRgb *>(bild.bits());
    for (int x = 0; x < spalten; ++x) {
        const int *neu = aktuell[x];
        const int *alt = anderes[x];
        const int *vorher = gezeigt ? gezeigt + static_cast<qsizetype>(x) * zeilen : nullptr;
        for (int y = 0; y < zeilen; ++y) {
            const int wert = neu[y];
            const bool geaendert = alles || wert != alt[y] || (vorher && wert != vorher[y]);
            // The unsigned cast turns negatives into large values, so one comparison skips every
            // value without a colour.
            if (!geaendert || static_cast<unsigned>(wert) > 2u)
                continue;
            const QRgb farbe = farben[wert];
            QRgb *zeile = pixel + static_cast<qsizetype>(y) * zellgroesse * zeilenlaenge
                          + static_cast<qsizetype>(x) * zellgroesse;
            for (int i = 0; i < zellgroesse; ++i, zeile += zeilenlaenge)
                for (int j = 0; j < zellgroesse; ++j)
                    zeile[j] = farbe;
            ++ergebnis.quadrate;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // Example: squares at columns 2 and 3 of row 5 with zellgroesse 4 give QRect(8, 20, 8, 4).
    if (ergebnis.quadrate > 0)
        ergebnis.bereich = QRect(x0 * zellgroesse, y0 * zellgroesse, (x1 - x0 + 1) * zellgroesse,
                                 (y1 - y0 + 1) * zellgroesse);
    return ergebnis;
}

int zeichnen(QImage &bild, int **aktuell, int **anderes, bool alles, int spalten, int zeilen,
             int zellgroesse)
{
    return zeichnen(bild, aktuell, anderes, nullptr, alles, spalten, zeilen, zellgroesse).quadrate;
}

} // namespace gitterbild
