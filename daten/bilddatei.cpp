#include "bilddatei.h"

#include "fuchsmodell.h"
#include "gitterbild.h"
#include "modellparameter.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

using E = Ergebnis<Gitter>;

template <typename Zelle> void zeichnen(QImage &bild, int spalten, int zeilen, int zelle, Zelle wert)
{
    const auto breite = static_cast<std::size_t>(bild.width());
    for (int y = 0; y < zeilen; ++y) {
        uchar *zeile = bild.scanLine(y * zelle);
        for (int x = 0; x < spalten; ++x)
            std::memset(zeile + static_cast<std::size_t>(x) * zelle, wert(x, y),
                        static_cast<std::size_t>(zelle));
        for (int i = 1; i < zelle; ++i)
            std::memcpy(bild.scanLine(y * zelle + i), zeile, breite);
    }
}

std::string paar(int x, int y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}
std::string punkt(int x, int y)
{
    return "pixel " + paar(x, y);
}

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
    std::string t =
        "(" + std::to_string(qRed(f)) + ", " + std::to_string(qGreen(f)) + ", " + std::to_string(qBlue(f));
    if (qAlpha(f) != 255)
        t += ", alpha " + std::to_string(qAlpha(f));
    return t + ")";
}

// Everything that can be checked from the size alone, before any pixel is
// decoded or memory is taken.
std::string massPruefen(long long breite, long long hoehe, int zelle, const std::string &name,
                        long long groessteFlaeche = bildgrenzen::groessteFlaeche)
{
    using namespace bildgrenzen;
    const std::string mass = std::to_string(breite) + " x " + std::to_string(hoehe) + " pixels";
    if (zelle < kleinsteZelle || zelle > groessteZelle)
        return name + ": a cell of " + std::to_string(zelle) + " pixels, expected " +
               std::to_string(kleinsteZelle) + " to " + std::to_string(groessteZelle);
    if (breite <= 0 || hoehe <= 0)
        return name + ": an empty image";
    if (breite % zelle != 0 || hoehe % zelle != 0)
        return name + ": " + mass + " is not a whole number of territories of " + std::to_string(zelle) +
               " x " + std::to_string(zelle) + " pixels";
    const long long spalten = breite / zelle, zeilen = hoehe / zelle;
    if (!bereiche::spalten.enthaelt(spalten) || !bereiche::zeilen.enthaelt(zeilen))
        return name + ": " + mass + " make a grid of " + std::to_string(spalten) + " x " +
               std::to_string(zeilen) + " territories, expected " +
               std::to_string(bereiche::spalten.kleinster) + " to " +
               std::to_string(bereiche::spalten.groesster) + " columns and " +
               std::to_string(bereiche::zeilen.kleinster) + " to " +
               std::to_string(bereiche::zeilen.groesster) + " rows";
    if (breite * hoehe > groessteFlaeche)
        return name + ": " + mass + " is more than the " + std::to_string(groessteFlaeche) +
               " pixels a picture may have";
    return {};
}

// Qt refuses to decode past 128 MB by default. A picture whose header
// told a size that passed the checks may take up to 4 bytes a pixel once
// decoded (PPM, full-colour PNG); only what that size needs is allowed, so
// that a header cannot make way for more. Without a size in the header
// Qt's limit stays (every format Qt writes has one).
void grenzeAnheben(long long pixel)
{
    const long long megabytes = (pixel * 4 + (1 << 20) - 1) >> 20;
    const int jetzt = QImageReader::allocationLimit();
    if (jetzt != 0 && jetzt < megabytes)
        QImageReader::setAllocationLimit(static_cast<int>(megabytes));
}

E bildLesen(QIODevice &geraet, const QByteArray &format, int zelle, const std::string &name,
            long long groessteFlaeche)
{
    if (format == "jpeg" || format == "jpg")
        return E::misslungen(name + ": a JPEG image cannot hold the exact territory colours;"
                                    " use PNG, BMP or another lossless format");
    QImageReader leser(&geraet, format);
    // (-1, -1) when the format tells no size; a BMP stored top down tells a
    // negative height.
    if (const QSize s = leser.size(); s != QSize()) {
        const long long breite = std::abs(static_cast<long long>(s.width()));
        const long long hoehe = std::abs(static_cast<long long>(s.height()));
        if (std::string f = massPruefen(breite, hoehe, zelle, name, groessteFlaeche); !f.empty())
            return E::misslungen(f);
        grenzeAnheben(breite * hoehe);
    }
    QImage bild;
    if (!leser.read(&bild))
        return E::misslungen(name + ": cannot read the " + format.toStdString() +
                             " image: " + leser.errorString().toStdString());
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
    const QList<QByteArray> qt = QImageWriter::supportedImageFormats();
    std::vector<QByteArray> formate;
    for (const QByteArray &f : QByteArray(bildgrenzen::schreibformate).split('|'))
        if (qt.contains(f))
            formate.push_back(f);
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
    return Ergebnis<QByteArray>::misslungen("'" + name + "': unknown image format '" + endung.toStdString() +
                                            "', expected the suffix " + liste + " (or none for png)");
}

E gitterAusBild(const QImage &bild, int zelle, const std::string &name)
{
    try {
        if (bild.isNull())
            return E::misslungen(name + ": an empty image");
        if (std::string f = massPruefen(bild.width(), bild.height(), zelle, name); !f.empty())
            return E::misslungen(f);
        const int breite = bild.width();
        E e;
        Gitter &g = e.wert;
        g.spalten = breite / zelle;
        g.zeilen = bild.height() / zelle;
        g.zellen.resize(static_cast<std::size_t>(g.spalten) * static_cast<std::size_t>(g.zeilen));

        // The formats Qt decodes PNG, BMP and PPM into are read as they are;
        // any other is converted one row of squares at a time (never the
        // whole picture: it may be large).
        const QImage::Format format = bild.format();
        const bool direkt = format == QImage::Format_Indexed8 || format == QImage::Format_RGB32 ||
                            format == QImage::Format_ARGB32;
        std::int8_t palette[256];
        std::fill(std::begin(palette), std::end(palette), std::int8_t{-1});
        if (format == QImage::Format_Indexed8) {
            const QList<QRgb> tabelle = bild.colorTable();
            for (int i = 0; i < tabelle.size() && i < 256; ++i)
                palette[i] = static_cast<std::int8_t>(zustandZurFarbe(tabelle[i]));
        }
        // The state of each pixel of a row, -1 for no territory colour.
        std::vector<std::int8_t> zustaende(static_cast<std::size_t>(breite));

        for (int y = 0; y < g.zeilen; ++y) {
            QImage streifen;
            if (!direkt) {
                streifen = bild.copy(0, y * zelle, breite, zelle).convertToFormat(QImage::Format_ARGB32);
                if (streifen.isNull())
                    return E::misslungen(name + ": not enough memory");
            }
            const QImage &quelle = direkt ? bild : streifen;
            const int oben = direkt ? y * zelle : 0; // the square's first row in quelle
            const QImage::Format art = quelle.format();
            const std::size_t bytes =
                static_cast<std::size_t>(breite) * (art == QImage::Format_Indexed8 ? 1 : 4);
            std::int8_t *gitterzeile = g.zellen.data() + static_cast<std::size_t>(y) * g.spalten;

            for (int i = 0; i < zelle; ++i) {
                const uchar *zeile = quelle.constScanLine(oben + i);
                // A row that repeats the square's first byte for byte holds
                // the same colours.
                if (i > 0 && std::memcmp(zeile, quelle.constScanLine(oben), bytes) == 0)
                    continue;
                if (art == QImage::Format_Indexed8) {
                    for (int px = 0; px < breite; ++px)
                        zustaende[px] = palette[zeile[px]];
                } else {
                    // RGB32's top byte means nothing; Qt reads it as opaque.
                    const QRgb deckend = art == QImage::Format_RGB32 ? 0xff000000u : 0u;
                    const auto *farben = reinterpret_cast<const QRgb *>(zeile);
                    QRgb vorige = ~farben[0];
                    std::int8_t s = -1;
                    for (int px = 0; px < breite; ++px) {
                        if (farben[px] != vorige) {
                            vorige = farben[px];
                            s = static_cast<std::int8_t>(zustandZurFarbe(vorige | deckend));
                        }
                        zustaende[px] = s;
                    }
                }

                // The checks below compare whole runs of bytes (memchr,
                // memcmp), not pixel by pixel: a picture of millions of
                // pixels is read in a moment even in a sanitised build.
                const int py = y * zelle + i;
                const auto fehler = [&](int px, std::int8_t s, std::int8_t soll) {
                    return E::misslungen(
                        name + ": " + punkt(px, py) + ": " + zustandsnamen[s] + " in the square of " +
                        std::to_string(zelle) + " x " + std::to_string(zelle) + " pixels from " +
                        paar(px / zelle * zelle, y * zelle) + ", which is " + zustandsnamen[soll]);
                };
                if (const void *fremd = std::memchr(zustaende.data(), 0xff, zustaende.size())) {
                    const auto px =
                        static_cast<int>(static_cast<const std::int8_t *>(fremd) - zustaende.data());
                    const std::string farbe =
                        art == QImage::Format_Indexed8 && zeile[px] >= quelle.colorCount()
                            ? "palette index " + std::to_string(zeile[px]) + ", which the palette lacks"
                            : "colour " + farbbeschreibung(quelle.pixel(px, oben + i));
                    return E::misslungen(name + ": " + punkt(px, py) + ": " + farbe +
                                         " is no territory colour");
                }
                if (i > 0) {
                    // Not the first row's bytes, but maybe its states (a
                    // palette with a colour twice): pixel by pixel.
                    for (int px = 0; px < breite; ++px)
                        if (zustaende[px] != gitterzeile[px / zelle])
                            return fehler(px, zustaende[px], gitterzeile[px / zelle]);
                } else if (zelle == 1) {
                    std::memcpy(gitterzeile, zustaende.data(), zustaende.size());
                } else {
                    for (int x = 0; x < g.spalten; ++x) {
                        const std::int8_t *quadrat = zustaende.data() + static_cast<std::size_t>(x) * zelle;
                        // All equal when the square's row equals itself shifted by one.
                        if (std::memcmp(quadrat, quadrat + 1, static_cast<std::size_t>(zelle) - 1) != 0) {
                            int j = 1;
                            while (quadrat[j] == quadrat[0])
                                ++j;
                            return fehler(x * zelle + j, quadrat[j], quadrat[0]);
                        }
                        gitterzeile[x] = quadrat[0];
                    }
                }
            }
        }
        return e;
    } catch (const std::bad_alloc &) {
        return E::misslungen(name + ": not enough memory");
    }
}

E gitterAusDaten(const QByteArray &daten, int zelle, const std::string &name, long long groessteFlaeche)
{
    if (istGittertext(daten.left(1)))
        return gitterAusText(std::string_view(daten.constData(), static_cast<std::size_t>(daten.size())),
                             name);
    QBuffer puffer;
    puffer.setData(daten);
    puffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&puffer);
    if (format.isEmpty()) // no image: the text reader says what is wrong where
        return gitterAusText(std::string_view(daten.constData(), static_cast<std::size_t>(daten.size())),
                             name);
    return bildLesen(puffer, format, zelle, name, groessteFlaeche);
}

E gitterdateiLesen(const std::string &pfad, int zelle)
{
    QFile datei(QString::fromStdString(pfad));
    if (!datei.open(QIODevice::ReadOnly))
        return E::misslungen("cannot read '" + pfad + "': " + datei.errorString().toStdString());
    const QByteArray anfang = datei.peek(1);
    const QByteArray format = istGittertext(anfang) ? QByteArray() : QImageReader::imageFormat(&datei);
    if (!format.isEmpty())
        return bildLesen(datei, format, zelle, pfad, bildgrenzen::groessteFlaeche);
    // The longest grid text (4000 rows of 4000 digits and a newline) and
    // one byte: past it the reader finds a line too long or too many.
    constexpr qint64 laengster = 4000LL * 4001 + 1;
    const QByteArray text = datei.read(laengster);
    if (datei.error() != QFileDevice::NoError)
        return E::misslungen("cannot read '" + pfad + "': " + datei.errorString().toStdString());
    return gitterAusText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), pfad);
}
