#include "gitterpruefung.h"
#include "leser.h"
#include "pruefhilfe.h"

#include "bilddatei.h"
#include "gitterbild.h"

#include <QImage>

#include <algorithm>

namespace fuzz {

namespace {

// Larger pictures would only make the target slow: the reader treats
// every row alike, and its limits by extent are checked before a pixel.
constexpr long long groesstesBild = 1 << 16;

// The picture the bytes describe (see leser.h), and the cell size.
struct Eingabe
{
    QImage bild;
    int zelle = 0;
    bool zuGross = false;
};

Eingabe eingabeAus(const std::uint8_t *daten, std::size_t groesse)
{
    Eingabe ein;
    std::uint8_t kopf[7] = {};
    for (std::size_t i = 0; i < sizeof kopf && i < groesse; ++i)
        kopf[i] = daten[i];
    const auto format = static_cast<QImage::Format>(1 + kopf[0] % (QImage::NImageFormats - 1));
    const int breite = kopf[1] | kopf[2] << 8, hoehe = kopf[3] | kopf[4] << 8;
    ein.zelle = static_cast<std::int8_t>(kopf[5]);
    std::size_t stelle = std::min(groesse, sizeof kopf);
    ein.zuGross = static_cast<long long>(breite) * hoehe > groesstesBild;
    if (ein.zuGross)
        return ein;

    QImage &bild = ein.bild;
    bild = QImage(breite, hoehe, format);
    if (bild.isNull())
        return ein;
    QList<QRgb> palette;
    for (int i = 0; i < kopf[6] && stelle + 4 <= groesse; ++i, stelle += 4)
        palette.append(static_cast<QRgb>(daten[stelle]) << 24 | daten[stelle + 1] << 16 | daten[stelle + 2] << 8
                       | daten[stelle + 3]);
    if (!palette.isEmpty())
        bild.setColorTable(palette);

    const std::uint8_t *const pixel = daten + stelle;
    const std::size_t anzahl = groesse - stelle;
    std::size_t k = 0;
    for (int y = 0; y < hoehe; ++y) {
        uchar *zeile = bild.scanLine(y);
        for (qsizetype i = 0; i < bild.bytesPerLine(); ++i) {
            zeile[i] = anzahl ? pixel[k] : 0;
            if (++k == anzahl)
                k = 0;
        }
    }
    return ein;
}

bool indiziert(QImage::Format f)
{
    return f == QImage::Format_Mono || f == QImage::Format_MonoLSB || f == QImage::Format_Indexed8;
}

// The floating-point formats: no image reader at hand decodes into them,
// and for NaN or components outside 0 .. 1 Qt's own paths disagree on the
// colour (pixel(), a conversion of the whole picture and one of a row each
// may say another), so there is no right answer to check the reader by.
bool gleitkomma(QImage::Format f)
{
    return f >= QImage::Format_RGBX16FPx4 && f <= QImage::Format_RGBA32FPx4_Premultiplied;
}

// The territory state of a pixel, found by Qt's own pixel access rather
// than by the reader's shortcuts; -1 for any other colour.
int zustandBei(const QImage &bild, int x, int y)
{
    QRgb farbe;
    if (indiziert(bild.format())) {
        const int index = bild.pixelIndex(x, y);
        if (index >= bild.colorCount())
            return -1;
        farbe = bild.color(index);
    } else {
        farbe = bild.pixel(x, y);
    }
    for (int s = 0; s < 3; ++s)
        if (farbe == gitterbild::farben[s])
            return s;
    return -1;
}

// Whether the picture is a grid by the reader's documented rules, decided
// independently of it.
bool istGitter(const QImage &bild, int zelle)
{
    const long long b = bild.width(), h = bild.height();
    if (bild.isNull() || zelle < bildgrenzen::kleinsteZelle || zelle > bildgrenzen::groessteZelle || b % zelle
        || h % zelle || !bereiche::spalten.enthaelt(b / zelle) || !bereiche::zeilen.enthaelt(h / zelle)
        || b * h > bildgrenzen::groessteFlaeche)
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const int s = zustandBei(bild, x, y);
            if (s < 0 || s != zustandBei(bild, x - x % zelle, y - y % zelle))
                return false;
        }
    return true;
}

} // namespace

Befund bilddatei(const std::uint8_t *daten, std::size_t groesse)
{
    const std::string name = "grid.png";
    const Eingabe ein = eingabeAus(daten, groesse);
    if (ein.zuGross)
        return {false, "picture larger than the target builds"};
    const QImage &bild = ein.bild;
    const int zelle = ein.zelle;

    Ergebnis<Gitter> e;
    {
        // The grid, and one row of squares of the picture at a time, as it
        // is and in full colour: the whole picture is never copied.
        const std::size_t breite = static_cast<std::size_t>(bild.width());
        const std::size_t hoehe = static_cast<std::size_t>(bild.height());
        const std::size_t gitter = zelle > 0 ? (breite / zelle) * (hoehe / zelle) : 0;
        const auto streifen = static_cast<std::size_t>(std::clamp(zelle, 1, bildgrenzen::groessteZelle))
                              * (static_cast<std::size_t>(bild.bytesPerLine()) + 4 * breite);
        Speichermessung m;
        e = gitterAusBild(bild, zelle, name);
        speicherPruefen(m, gitter + streifen + breite + 65536);
    }
    const bool eindeutig = !gleitkomma(bild.format());
    if (eindeutig)
        FUZZ_PRUEFEN(e.gut() == istGitter(bild, zelle));
    if (!e.gut()) {
        meldungPruefen(e.fehler, name);
        return {false, e.fehler};
    }

    const Gitter &g = e.wert;
    gitterPruefen(g);
    FUZZ_PRUEFEN(g.spalten * zelle == bild.width() && g.zeilen * zelle == bild.height());
    for (int y = 0; eindeutig && y < g.zeilen; ++y)
        for (int x = 0; x < g.spalten; ++x)
            FUZZ_PRUEFEN(g.zelle(x, y) == zustandBei(bild, x * zelle, y * zelle));

    // The runner's picture of the grid reads back as the same grid.
    const Ergebnis<Gitter> wieder = gitterAusBild(gitterbildVon(g, zelle), zelle, name);
    FUZZ_PRUEFEN(wieder.gut() && wieder.wert == g);
    return {true, {}};
}

} // namespace fuzz
