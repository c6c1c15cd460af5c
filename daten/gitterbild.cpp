#include "gitterbild.h"

namespace gitterbild {

int zeichnen(QImage &bild, int **aktuell, int **anderes, bool alles, int spalten, int zeilen,
             int zellgroesse)
{
    int gefuellt = 0;
    const qsizetype zeilenlaenge = bild.bytesPerLine() / sizeof(QRgb);
    auto *pixel = reinterpret_cast<QRgb *>(bild.bits());
    for (int x = 0; x < spalten; ++x) {
        const int *neu = aktuell[x];
        const int *alt = anderes[x];
        for (int y = 0; y < zeilen; ++y) {
            const int wert = neu[y];
            if ((wert == alt[y] && !alles) || static_cast<unsigned>(wert) > 2u)
                continue;
            const QRgb farbe = farben[wert];
            QRgb *zeile = pixel + static_cast<qsizetype>(y) * zellgroesse * zeilenlaenge
                          + static_cast<qsizetype>(x) * zellgroesse;
            for (int i = 0; i < zellgroesse; ++i, zeile += zeilenlaenge)
                for (int j = 0; j < zellgroesse; ++j)
                    zeile[j] = farbe;
            ++gefuellt;
        }
    }
    return gefuellt;
}

} // namespace gitterbild
