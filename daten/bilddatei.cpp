#include "bilddatei.h"

#include "fuchsmodell.h"
#include "gitterbild.h"
#include "modellparameter.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using E = Ergebnis<Gitter>;

template <typename Zelle>
void zeichnen(QImage &bild, int spalten, int zeilen, int zelle, Zelle wert)
{
    const auto breite = static_cast<std::size_t>(bild.width());
    for (int y = 0; y < zeilen; ++y) {
        uchar *zeile = bild.scanLine(y * zelle);
        for (int x = 0; x < spalten; ++x)
            std::memset(zeile + static_cast<std::size_t>(x) * zelle, wert(x, y), static_cast<std::size_t>(zelle));
        for (int i = 1; i < zelle; ++i)
            std::memcpy(bild.scanLine(y * zelle + i), zeile, breite);
    }
}

std::string paar(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
std::string punkt(int x, int y) { return "pixel " + paar(x, y); }

const char *const zustandsnamen[3] = {"healthy", "infected", "dead"};

// 0, 1, 2 for the territory colours (fully opaque), -1 for any other.
int zustandZurFarbe(QRgb farbe)
{
    for (int i = 0; i < 3; ++i)
        if (farbe == gitterbild::farben[i])
            return i;
    return -1;
}

std::string farbbeschreibung(QRgb f)
{
    std::string t = "(" + std::to_string(qRed(f)) + ", " + std::to_string(qGreen(f)) + ", "
                    + std::to_string(qBlue(f));
    if (qAlpha(f) != 255)
        t += ", alpha " + std::to_string(qAlpha(f));
    return t + ")";
}

// Everything that can be checked from the size alone, before any pixel is
// decoded or memory is taken.
std::string massPruefen(long long breite, long long hoehe, int zelle, const std::string &name)
{
    using namespace bildgrenzen;
    const std::string mass = std::to_string(breite) + " x " + std::to_string(hoehe) + " pixels";
    if (zelle < kleinsteZelle || zelle > groessteZelle)
        return name + ": a cell of " + std::to_string(zelle) + " pixels, expected "
               + std::to_string(kleinsteZelle) + " to " + std::to_string(groessteZelle);
    if (breite <= 0 || hoehe <= 0)
        return name + ": an empty image";
    if (breite % zelle != 0 || hoehe % zelle != 0)
        return name + ": " + mass + " is not a whole number of territories of " + std::to_string(zelle)
               + " x " + std::to_string(zelle) + " pixels";
    const long long spalten = breite / zelle, zeilen = hoehe / zelle;
    if (!bereiche::spalten.enthaelt(spalten) || !bereiche::zeilen.enthaelt(zeilen))
        return name + ": " + mass + " make a grid of " + std::to_string(spalten) + " x "
               + std::to_string(zeilen) + " territories, expected "
               + std::to_string(bereiche::spalten.kleinster) + " to "
               + std::to_string(bereiche::spalten.groesster) + " columns and "
               + std::to_string(bereiche::zeilen.kleinster) + " to "
               + std::to_string(bereiche::zeilen.groesster) + " rows";
    if (breite * hoehe > groessteFlaeche)
        return name + ": " + mass + " is more than the 16000 x 16000 pixels a picture may have";
    return {};
}

// Qt refuses to decode past 128 MB by default; a picture of the largest
// size may take 4 bytes a pixel once decoded (PPM, full-colour PNG).
void grenzeAnheben()
{
    constexpr int megabytes = static_cast<int>((bildgrenzen::groessteFlaeche * 4 + (1 << 20) - 1) >> 20);
    const int jetzt = QImageReader::allocationLimit();
    if (jetzt != 0 && jetzt < megabytes)
        QImageReader::setAllocationLimit(megabytes);
}

E bildLesen(QIODevice &geraet, const QByteArray &format, int zelle, const std::string &name)
{
    if (format == "jpeg" || format == "jpg")
        return E::misslungen(name + ": a JPEG image cannot hold the exact territory colours;"
                                    " use PNG, BMP or another lossless format");
    QImageReader leser(&geraet, format);
    if (const QSize s = leser.size(); s.isValid())
        if (std::string f = massPruefen(s.width(), s.height(), zelle, name); !f.empty())
            return E::misslungen(f);
    grenzeAnheben();
    QImage bild;
    if (!leser.read(&bild))
        return E::misslungen(name + ": cannot read the " + format.toStdString()
                             + " image: " + leser.errorString().toStdString());
    return gitterAusBild(bild, zelle, name);
}

bool istGittertext(const QByteArray &anfang)
{
    return anfang.isEmpty() || (anfang[0] >= '0' && anfang[0] <= '2');
}

} // namespace

QImage gitterbildAnlegen(int spalten, int zeilen, int zelle)
{
    QImage bild(spalten * zelle, zeilen * zelle, QImage::Format_Indexed8);
    if (!bild.isNull())
        bild.setColorTable({gitterbild::farben[0], gitterbild::farben[1], gitterbild::farben[2]});
    return bild;
}

void gitterbildZeichnen(QImage &bild, const Fuchsmodell &m, int zelle)
{
    int **a = m.aktuell();
    zeichnen(bild, m.spalten, m.zeilen, zelle, [a](int x, int y) { return a[x][y]; });
}

void gitterbildZeichnen(QImage &bild, const Gitter &g, int zelle)
{
    zeichnen(bild, g.spalten, g.zeilen, zelle, [&g](int x, int y) { return g.zelle(x, y); });
}

QImage gitterbildVon(const Gitter &g, int zelle)
{
    QImage bild = gitterbildAnlegen(g.spalten, g.zeilen, zelle);
    if (!bild.isNull())
        gitterbildZeichnen(bild, g, zelle);
    return bild;
}

std::vector<QByteArray> bildformate()
{
    // Formats that keep three exact colours are few; JPEG is written
    // (people ask for it) but cannot be read back as a grid.
    static const char *const moegliche[] = {"bmp", "jpeg", "jpg", "png", "ppm", "tif", "tiff", "xpm"};
    const QList<QByteArray> qt = QImageWriter::supportedImageFormats();
    std::vector<QByteArray> formate;
    for (const char *f : moegliche)
        if (qt.contains(f))
            formate.emplace_back(f);
    return formate;
}

Ergebnis<QByteArray> bildformatZumNamen(const std::string &name)
{
    Ergebnis<QByteArray> e;
    const std::size_t schnitt = name.rfind('/');
    const std::string datei = schnitt == std::string::npos ? name : name.substr(schnitt + 1);
    const std::size_t punkt = datei.rfind('.');
    // A leading dot makes a hidden file, not a suffix.
    if (name.rfind("/dev/", 0) == 0 || punkt == std::string::npos || punkt == 0) {
        e.wert = "png";
        return e;
    }
    const QByteArray endung = QByteArray::fromStdString(datei.substr(punkt + 1)).toLower();
    const std::vector<QByteArray> formate = bildformate();
    if (std::find(formate.begin(), formate.end(), endung) != formate.end()) {
        e.wert = endung;
        return e;
    }
    std::string liste;
    for (const QByteArray &f : formate)
        liste += (liste.empty() ? "" : ", ") + f.toStdString();
    return Ergebnis<QByteArray>::misslungen("'" + name + "': unknown image format '" + endung.toStdString()
                                            + "', expected the suffix " + liste + " (or none for png)");
}

E gitterAusBild(const QImage &bild, int zelle, const std::string &name)
{
    try {
        if (bild.isNull())
            return E::misslungen(name + ": an empty image");
        if (std::string f = massPruefen(bild.width(), bild.height(), zelle, name); !f.empty())
            return E::misslungen(f);
        const int breite = bild.width(), hoehe = bild.height();
        E e;
        Gitter &g = e.wert;
        g.spalten = breite / zelle;
        g.zeilen = hoehe / zelle;
        g.zellen.resize(static_cast<std::size_t>(g.spalten) * static_cast<std::size_t>(g.zeilen));

        // The state of each pixel of a row, -1 for no territory colour; the
        // common formats are looked up directly, the rest converted a row
        // at a time (never the whole picture: it may be large).
        std::vector<std::int8_t> zustaende(static_cast<std::size_t>(breite));
        std::int8_t palette[256];
        std::fill(std::begin(palette), std::end(palette), std::int8_t{-1});
        const QImage::Format format = bild.format();
        if (format == QImage::Format_Indexed8) {
            const QList<QRgb> tabelle = bild.colorTable();
            for (int i = 0; i < tabelle.size() && i < 256; ++i)
                palette[i] = static_cast<std::int8_t>(zustandZurFarbe(tabelle[i]));
        }
        for (int py = 0; py < hoehe; ++py) {
            QImage umgewandelt;
            const uchar *zeile = bild.constScanLine(py);
            if (format == QImage::Format_Indexed8) {
                for (int px = 0; px < breite; ++px)
                    zustaende[px] = palette[zeile[px]];
            } else if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) {
                // RGB32's top byte means nothing; Qt reads it as opaque.
                const QRgb oben = format == QImage::Format_RGB32 ? 0xff000000u : 0u;
                const auto *farben = reinterpret_cast<const QRgb *>(zeile);
                for (int px = 0; px < breite; ++px)
                    zustaende[px] = static_cast<std::int8_t>(zustandZurFarbe(farben[px] | oben));
            } else {
                umgewandelt = bild.copy(0, py, breite, 1).convertToFormat(QImage::Format_ARGB32);
                if (umgewandelt.isNull())
                    return E::misslungen(name + ": not enough memory");
                const auto *farben = reinterpret_cast<const QRgb *>(umgewandelt.constScanLine(0));
                for (int px = 0; px < breite; ++px)
                    zustaende[px] = static_cast<std::int8_t>(zustandZurFarbe(farben[px]));
            }

            const int y = py / zelle;
            std::int8_t *gitterzeile = g.zellen.data() + static_cast<std::size_t>(y) * g.spalten;
            const bool ersteZeile = py % zelle == 0;
            for (int px = 0; px < breite; ++px) {
                const std::int8_t s = zustaende[px];
                if (s < 0) {
                    std::string farbe;
                    if (format == QImage::Format_Indexed8 && zeile[px] >= bild.colorCount())
                        farbe = "palette index " + std::to_string(zeile[px]) + ", which the palette lacks";
                    else
                        farbe = "colour " + farbbeschreibung(umgewandelt.isNull() ? bild.pixel(px, py)
                                                                       : umgewandelt.pixel(px, 0));
                    return E::misslungen(name + ": " + punkt(px, py) + ": " + farbe
                                         + " is no territory colour");
                }
                const int x = px / zelle;
                if (ersteZeile && px % zelle == 0) {
                    gitterzeile[x] = s;
                } else if (s != gitterzeile[x]) {
                    return E::misslungen(name + ": " + punkt(px, py) + ": " + zustandsnamen[s]
                                         + " in the square of " + std::to_string(zelle) + " x "
                                         + std::to_string(zelle) + " pixels from "
                                         + paar(x * zelle, y * zelle) + ", which is "
                                         + zustandsnamen[gitterzeile[x]]);
                }
            }
        }
        return e;
    } catch (const std::bad_alloc &) {
        return E::misslungen(name + ": not enough memory");
    }
}

E gitterAusDaten(const QByteArray &daten, int zelle, const std::string &name)
{
    if (istGittertext(daten.left(1)))
        return gitterAusText(std::string_view(daten.constData(), static_cast<std::size_t>(daten.size())), name);
    QBuffer puffer;
    puffer.setData(daten);
    puffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&puffer);
    if (format.isEmpty()) // no image: the text reader says what is wrong where
        return gitterAusText(std::string_view(daten.constData(), static_cast<std::size_t>(daten.size())), name);
    return bildLesen(puffer, format, zelle, name);
}

E gitterdateiLesen(const std::string &pfad, int zelle)
{
    QFile datei(QString::fromStdString(pfad));
    if (!datei.open(QIODevice::ReadOnly))
        return E::misslungen("cannot read '" + pfad + "': " + datei.errorString().toStdString());
    const QByteArray anfang = datei.peek(1);
    const QByteArray format = istGittertext(anfang) ? QByteArray() : QImageReader::imageFormat(&datei);
    if (!format.isEmpty())
        return bildLesen(datei, format, zelle, pfad);
    // The longest grid text (4000 rows of 4000 digits and a newline) and
    // one byte: past it the reader finds a line too long or too many.
    constexpr qint64 laengster = 4000LL * 4001 + 1;
    const QByteArray text = datei.read(laengster);
    if (datei.error() != QFileDevice::NoError)
        return E::misslungen("cannot read '" + pfad + "': " + datei.errorString().toStdString());
    return gitterAusText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), pfad);
}
