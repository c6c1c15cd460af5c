// Grids as text and as pictures: round trips, the start file told by its
// content, and what a reader refuses.

#include "bilddatei.h"
#include "fuchsmodell.h"
#include "gitterbild.h"
#include "gitterdatei.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

namespace
{

// Draws spalten × zeilen states, each 0, 1 or 2 from `zufall() % 3`, from a Mersenne Twister
// seeded with `saat`. The same arguments always give the same grid, so a failing row can be rerun
// exactly.
Gitter zufallsgitter(int spalten, int zeilen, unsigned saat)
{
    std::mt19937 zufall(saat);
    // The cell list starts empty, and the loop appends exactly spalten × zeilen entries.
    Gitter g{spalten, zeilen, {}};
    for (int i = 0; i < spalten * zeilen; ++i)
        g.zellen.push_back(static_cast<std::int8_t>(zufall() % 3));
    return g;
}

// Encodes the picture into memory in the named format, for the readers that take bytes rather than
// a path.
QByteArray gespeichert(const QImage &bild, const char *format)
{
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    // Aborts the whole test run if encoding fails, so no reader is ever handed empty bytes that
    // would fail for the wrong reason.
    if (!bild.save(&puffer, format))
        qFatal("cannot write %s", format);
    return daten;
}

// A picture of territories given as rows of '0', '1', '2' at a cell of
// `zelle` in full colour (not the indexed writer's format).
QImage farbbild(const QStringList &zeilen, int zelle)
{
    // Each character becomes a zelle × zelle square. For example, {"0120", "2100"} at 4 gives a
    // picture of 16 × 8 pixels.
    QImage bild(static_cast<int>(zeilen[0].size()) * zelle, static_cast<int>(zeilen.size()) * zelle,
                QImage::Format_RGB32);
    for (int py = 0; py < bild.height(); ++py)
        for (int px = 0; px < bild.width(); ++px)
            bild.setPixel(px, py, gitterbild::farben[zeilen[py / zelle][px / zelle].digitValue()]);
    return bild;
}

// The big-endian CRC that PNG chunks end in.
quint32 crc32(const QByteArray &d)
{
    // Bitwise, reflected CRC over every byte, starting from all ones and inverted at the end.
    quint32 c = 0xffffffffu;
    for (const char b : d) {
        c ^= static_cast<quint8>(b);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG that promises breite x hoehe pixels and holds no pixel data: its
// header, an empty data chunk and the end.
QByteArray pngKopf(quint32 breite, quint32 hoehe)
{
    // Writes a 32-bit value most significant byte first. For example, 16 becomes the bytes 00 00
    // 00 10.
    const auto gross = [](quint32 v) {
        const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
        return QByteArray(b, 4);
    };
    // A chunk is the content's length, the four-letter type, the content, then the CRC over type
    // and content (the length is not covered).
    const auto stueck = [&gross](const QByteArray &art, const QByteArray &inhalt) {
        return gross(static_cast<quint32>(inhalt.size())) + art + inhalt + gross(crc32(art + inhalt));
    };
    // The signature, then a header carrying the given width and height. The data chunk is empty,
    // so a reader learns the size but cannot decode a single pixel.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           stueck("IHDR", gross(breite) + gross(hoehe) + QByteArray("\x08\x00\x00\x00\x00", 5)) +
           stueck("IDAT", {}) + stueck("IEND", {});
}

} // namespace

// Each slot named x_data supplies the table rows that the slot x runs once each.
class TstGitterdaten : public QObject
{
    Q_OBJECT

private slots:
    void textRundweg_data();
    void textRundweg();
    void textVomModell();
    void textFehler_data();
    void textFehler();
    void bildRundweg_data();
    void bildRundweg();
    void inhaltEntscheidet();
    void bildFehler_data();
    void bildFehler();
    void datenFehler_data();
    void datenFehler();
    void groesstesBild();
    void bildformat_data();
    void bildformat();
};

// Sizes at the edges of what the text reader accepts, 4 to 4000 columns and up to 4000 rows, plus
// an odd size in between.
void TstGitterdaten::textRundweg_data()
{
    QTest::addColumn<int>("spalten");
    QTest::addColumn<int>("zeilen");
    QTest::newRow("kleinstes") << 4 << 1;
    QTest::newRow("ungerade") << 37 << 13;
    QTest::newRow("breitestes") << 4000 << 3;
    QTest::newRow("hoechstes") << 4 << 4000;
}

void TstGitterdaten::textRundweg()
{
    QFETCH(int, spalten);
    QFETCH(int, zeilen);
    const Gitter g = zufallsgitter(spalten, zeilen, 7);
    const std::string text = gitterText(g);
    // Every row is its digits plus a newline. For example, 37 × 13 gives 38 × 13 = 494 bytes.
    QCOMPARE(text.size(), static_cast<std::size_t>((spalten + 1) * zeilen));
    const Ergebnis<Gitter> gelesen = gitterAusText(text, "g.txt");
    // An empty message means the read succeeded; on failure, QCOMPARE prints the message.
    QCOMPARE(gelesen.fehler, std::string());
    QVERIFY(gelesen.wert == g);
    // The last line without its newline reads the same.
    QVERIFY(gitterAusText(text.substr(0, text.size() - 1), "g.txt").wert == g);
}

void TstGitterdaten::textVomModell()
{
    // The current grid, whichever it is; row y is line y + 1, column x its
    // character x + 1.
    Fuchsmodell m(5, 2, -3);
    m.besetzen2();
    // With grid B current, the cell set on the next line appears in the text, while the write to
    // grid A does not.
    m.aistaktuell = false;
    m.gitterB[4][1] = 2;
    m.gitterA[3][0] = 1; // not current
    QCOMPARE(gitterText(m), std::string("10000\n10002\n"));
    QCOMPARE(gitterText(gitterVon(m)), gitterText(m));

    Fuchsmodell n(5, 2, -3);
    // A nonzero step count shows that gitterEinsetzen resets it to 0.
    n.schrittzahl = 9;
    QVERIFY(gitterEinsetzen(n, gitterVon(m)));
    QCOMPARE(gitterText(n), gitterText(m));
    // After insertion grid A is current. The inserted cell is still found in gitterB, so the grid
    // lands in both.
    QVERIFY(n.aistaktuell);
    QCOMPARE(n.schrittzahl, 0u);
    QCOMPARE(n.gitterB[4][1], 2);
    Fuchsmodell schmal(4, 2, -3);
    // A grid one column wider than the model is refused with false rather than cut down.
    QVERIFY(!gitterEinsetzen(schmal, gitterVon(m)));
}

void TstGitterdaten::textFehler_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("meldung");
    // 4001 lines of a valid 4-column row, one more than the row limit.
    const QByteArray reihe4001 = QByteArray("0000\n").repeated(4001);
    QTest::newRow("leer") << QByteArray() << "start.txt: empty file";
    QTest::newRow("leere erste Zeile") << QByteArray("\n0000\n") << "start.txt: line 1: empty line";
    QTest::newRow("leere Zeile am Ende") << QByteArray("0000\n0000\n\n") << "start.txt: line 3: empty line";
    QTest::newRow("kurze Zeile") << QByteArray("0120\n0121\n012\n")
                                 << "start.txt: line 3: 3 digits, expected 4 digits 0, 1 or 2 as line 1";
    QTest::newRow("lange Zeile") << QByteArray("0120\n01210\n") << "start.txt: line 2: 5 digits, expected 4";
    QTest::newRow("Buchstabe") << QByteArray("0120\n01x0\n")
                               << "start.txt: line 2, column 3: expected 0, 1 or 2, found 'x'";
    QTest::newRow("Ziffer 3") << QByteArray("0003\n")
                              << "start.txt: line 1, column 4: expected 0, 1 or 2, found '3'";
    QTest::newRow("Leerzeichen") << QByteArray("0000\n00 0\n")
                                 << "line 2, column 3: expected 0, 1 or 2, found a blank";
    // A carriage return is not stripped: it is reported as a foreign character in column 5, just
    // past the 4 digits.
    QTest::newRow("CRLF") << QByteArray("0120\r\n")
                          << "line 1, column 5: expected 0, 1 or 2, found a carriage return";
    // The literal is split so that the 0 after \x01 is not read as a further hex digit of the
    // escape. The explicit length of 5 keeps all the bytes.
    QTest::newRow("Steuerzeichen") << QByteArray("01\x01"
                                                 "0\n",
                                                 5)
                                   << "line 1, column 3: expected 0, 1 or 2, found byte 0x01";
    QTest::newRow("3 Spalten") << QByteArray("012\n012\n")
                               << "start.txt: line 1: 3 columns, expected 4 to 4000";
    QTest::newRow("4001 Spalten") << QByteArray(4001, '0')
                                  << "start.txt: line 1: 4001 columns, expected 4 to 4000";
    QTest::newRow("4001 Zeilen") << reihe4001 << "start.txt: line 4001: more than 4000 rows";
}

void TstGitterdaten::textFehler()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, meldung);
    // The view carries the explicit size, so every byte of the QByteArray reaches the reader.
    const Ergebnis<Gitter> e = gitterAusText(std::string_view(text.constData(), text.size()), "start.txt");
    // Some expected messages leave out the file name, so they are matched as a substring.
    QVERIFY2(QString::fromStdString(e.fehler).contains(meldung), e.fehler.c_str());
}

void TstGitterdaten::bildRundweg_data()
{
    QTest::addColumn<int>("zelle");
    QTest::addColumn<QByteArray>("format");
    // Cell sizes 1 and 16 are the ends of the range the picture reader accepts; bmp, ppm and xpm
    // are tried at other sizes.
    QTest::newRow("1 png") << 1 << QByteArray("png");
    QTest::newRow("4 png") << 4 << QByteArray("png");
    QTest::newRow("16 png") << 16 << QByteArray("png");
    QTest::newRow("4 bmp") << 4 << QByteArray("bmp");
    QTest::newRow("3 ppm") << 3 << QByteArray("ppm");
    QTest::newRow("2 xpm") << 2 << QByteArray("xpm");
}

void TstGitterdaten::bildRundweg()
{
    QFETCH(int, zelle);
    QFETCH(QByteArray, format);
    // An odd 23 × 9 grid, inserted into a model so that drawing from the model and converting the
    // Gitter can be compared.
    Fuchsmodell m(23, 9, -5);
    const Gitter g = zufallsgitter(23, 9, 11);
    QVERIFY(gitterEinsetzen(m, g));

    // gitterbildAnlegen only sizes the picture; gitterbildZeichnen fills it from the model's
    // current grid.
    QImage bild = gitterbildAnlegen(23, 9, zelle);
    QCOMPARE(bild.size(), QSize(23 * zelle, 9 * zelle));
    gitterbildZeichnen(bild, m, zelle);
    QCOMPARE(gitterbildVon(g, zelle), bild);
    // Corners of two squares, looked at as colours.
    QCOMPARE(bild.pixel(22 * zelle + zelle - 1, 8 * zelle + zelle - 1), gitterbild::farben[g.zelle(22, 8)]);
    // Pixel (zelle, 0) is the first pixel of territory (1, 0); one pixel further left would still
    // belong to territory (0, 0).
    QCOMPARE(bild.pixel(zelle, 0), gitterbild::farben[g.zelle(1, 0)]);

    // Encoded in the row's format and decoded again through the byte reader, at the same cell
    // size.
    const Ergebnis<Gitter> e = gitterAusDaten(gespeichert(bild, format), zelle, "b");
    QCOMPARE(e.fehler, std::string());
    QVERIFY(e.wert == g);
}

void TstGitterdaten::inhaltEntscheidet()
{
    // A picture named .txt and a text named .png: the content decides.
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    const Gitter g = zufallsgitter(6, 5, 3);
    // The file names are swapped on purpose: the picture gets .txt and the text gets .png.
    const QString bildpfad = ordner.filePath("start.txt");
    const QString textpfad = ordner.filePath("start.png");
    QVERIFY(gitterbildVon(g, 4).save(bildpfad, "png"));
    QFile text(textpfad);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray::fromStdString(gitterText(g)));
    text.close();

    // Both files read back as the same grid at cell 4, whatever their suffix.
    for (const QString &pfad : {bildpfad, textpfad}) {
        const Ergebnis<Gitter> e = gitterdateiLesen(pfad.toStdString(), 4);
        QCOMPARE(e.fehler, std::string());
        QVERIFY(e.wert == g);
    }
    // A path that does not exist yields a message, not an empty grid.
    const Ergebnis<Gitter> fehlt = gitterdateiLesen(ordner.filePath("nichts").toStdString(), 4);
    QVERIFY2(QString::fromStdString(fehlt.fehler).startsWith("cannot read '"), fehlt.fehler.c_str());
}

void TstGitterdaten::bildFehler_data()
{
    QTest::addColumn<QImage>("bild");
    QTest::addColumn<int>("zelle");
    QTest::addColumn<QString>("meldung");

    const QStringList vier{"0120", "2100"};
    // A 16 × 8 full-colour picture of the grid 0120 / 2100, which bildFehler expects back on
    // success.
    const QImage gut = farbbild(vier, 4);
    QTest::newRow("gut") << gut << 4 << QString();

    QImage fremd = gut;
    // Pixel (5, 2) lies inside territory (1, 0) and gets a colour that is in no entry of farben.
    fremd.setPixel(5, 2, qRgb(0, 127, 0));
    QTest::newRow("fremde Farbe") << fremd << 4
                                  << "b.png: pixel (5, 2): colour (0, 127, 0) is no territory colour";
    // Converted to ARGB32 so that the transparent pixel keeps its alpha.
    QImage durchsichtig = gut.convertToFormat(QImage::Format_ARGB32);
    durchsichtig.setPixel(15, 7, qRgba(0, 0, 0, 0));
    QTest::newRow("durchsichtig") << durchsichtig << 4
                                  << "pixel (15, 7): colour (0, 0, 0, alpha 0) is no territory colour";
    QImage gemischt = gut;
    // Pixel (10, 6) falls in territory (10 / 4, 6 / 4) = (2, 1), square from (8, 4), which is '0'
    // in "2100". The pixel gets the infected colour farben[1].
    gemischt.setPixel(10, 6, gitterbild::farben[1]);
    QTest::newRow("gemischtes Quadrat")
        << gemischt << 4
        << "b.png: pixel (10, 6): infected in the square of 4 x 4 pixels from (8, 4), which is healthy";
    QImage ersteSpalte = gut;
    // x 4 is the first pixel column of territory (1, 0), whose digit is '1'; that one pixel is
    // given the dead colour.
    ersteSpalte.setPixel(4, 1, gitterbild::farben[2]);
    QTest::newRow("erste Spalte des Quadrats")
        << ersteSpalte << 4 << "pixel (4, 1): dead in the square of 4 x 4 pixels from (4, 0)";

    // Other formats than the writer's: a palette with a colour too many
    // (unused) and one index past the palette, a 16-bit picture.
    QImage palette = gitterbildVon(Gitter{4, 2, {0, 1, 2, 0, 2, 1, 0, 0}}, 4);
    palette.setColorTable(
        {gitterbild::farben[0], gitterbild::farben[1], gitterbild::farben[2], qRgb(1, 2, 3)});
    QTest::newRow("Palette mit Extrafarbe") << palette << 4 << QString();
    QImage jenseits = palette;
    jenseits.setColorTable({gitterbild::farben[0], gitterbild::farben[1], gitterbild::farben[2]});
    // Writes the raw index byte 3 at pixel (9, 6), past a table of three colours.
    jenseits.scanLine(6)[9] = 3; // setPixel refuses it
    QTest::newRow("Index jenseits der Palette") << jenseits << 4 << "pixel (9, 6): palette index 3";
    // The same good picture at 16 bits per channel reads as the same grid.
    QTest::newRow("16 Bit") << gut.convertToFormat(QImage::Format_RGBA64) << 4 << QString();
    QImage tief = gut.convertToFormat(QImage::Format_RGBA64);
    // Pixel (0, 7) gets a colour that is in no entry of farben.
    tief.setPixel(0, 7, qRgb(255, 255, 1));
    QTest::newRow("16 Bit fremde Farbe") << tief << 4 << "pixel (0, 7): colour (255, 255, 1)";

    QTest::newRow("kein Vielfaches")
        << farbbild(vier, 4).copy(0, 0, 15, 8) << 4
        << "b.png: 15 x 8 pixels is not a whole number of territories of 4 x 4 pixels";
    // The height alone: else the picture would silently become a 4 x 1 grid.
    QTest::newRow("Hoehe kein Vielfaches")
        << farbbild(vier, 4).copy(0, 0, 16, 6) << 4
        << "b.png: 16 x 6 pixels is not a whole number of territories of 4 x 4 pixels";
    QTest::newRow("zu schmal")
        << farbbild({"012"}, 2) << 2
        << "b.png: 6 x 2 pixels make a grid of 3 x 1 territories, expected 4 to 4000 columns";
    // At cell 1 each pixel is a territory, so 4001 pixels make 4001 columns.
    QTest::newRow("zu breit") << QImage(4001, 1, QImage::Format_RGB32) << 1
                              << "make a grid of 4001 x 1 territories";
    // Cell sizes from 1 to 16 are accepted; 0 and 17 are just outside.
    QTest::newRow("Zelle 0") << gut << 0 << "b.png: a cell of 0 pixels, expected 1 to 16";
    QTest::newRow("Zelle 17") << gut << 17 << "b.png: a cell of 17 pixels";
    // A null QImage has no size at all.
    QTest::newRow("leer") << QImage() << 4 << "b.png: an empty image";
}

void TstGitterdaten::bildFehler()
{
    QFETCH(QImage, bild);
    QFETCH(int, zelle);
    QFETCH(QString, meldung);
    // "b.png" is only the name put into messages; the picture comes from memory.
    const Ergebnis<Gitter> e = gitterAusBild(bild, zelle, "b.png");
    // An empty expected message marks a row that must succeed and decode to the good grid.
    if (meldung.isEmpty()) {
        QCOMPARE(e.fehler, std::string());
        QCOMPARE(gitterText(e.wert), std::string("0120\n2100\n"));
    } else {
        QVERIFY2(QString::fromStdString(e.fehler).contains(meldung), e.fehler.c_str());
    }
}

void TstGitterdaten::datenFehler_data()
{
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<int>("zelle");
    QTest::addColumn<QString>("meldung");
    // A JPEG is refused as a format, whatever it shows.
    QTest::newRow("JPEG") << gespeichert(farbbild({"0120"}, 4), "jpeg") << 4 << "s: a JPEG image cannot hold";
    // Bytes that no image reader recognises go to the text reader, which fails at the first
    // character.
    QTest::newRow("weder Bild noch Gitter")
        << QByteArray("hello\n") << 4 << "s: line 1, column 1: expected 0, 1 or 2, found 'h'";
    // Refused by the header alone, before any memory is taken: the first
    // would be a 4000 x 4000 grid at 16 pixels a territory.
    QTest::newRow("Kopf zu gross")
        << pngKopf(64000, 64000) << 16
        << "s: 64000 x 64000 pixels is more than the 256000000 pixels a picture may have";
    // 20000 / 4 = 5000 columns, past 4000, is refused from the header's size alone.
    QTest::newRow("Kopf zu breit") << pngKopf(20000, 4) << 4 << "s: 20000 x 4 pixels make a grid of 5000 x 1";
    // Found by fuzzing: a BMP 8 pixels wide and 16711932 high, stored top
    // down (a negative height in the header).
    QTest::newRow("BMP von oben nach unten")
        << QByteArray::fromBase64("Qk1SAAAAAAAAAEIAAAAoAAAACAAAAAT/AP8BAAQAAAAAABAAAABhDwAAYQ8AAAMAAAA2Cv8A//"
                                  "8A//8A//8AAABgAP//AP//AA==")
        << 2 << "s: 8 x 16711932 pixels make a grid of 4 x 8355966 territories";
    // A size within every limit but no pixel data, so the decoder itself fails.
    QTest::newRow("Kopf ohne Daten") << pngKopf(16, 4) << 4 << "s: cannot read the png image";
}

void TstGitterdaten::datenFehler()
{
    QFETCH(QByteArray, daten);
    QFETCH(int, zelle);
    QFETCH(QString, meldung);
    const Ergebnis<Gitter> e = gitterAusDaten(daten, zelle, "s");
    // startsWith, so each message must begin with the name "s" passed in.
    QVERIFY2(QString::fromStdString(e.fehler).startsWith(meldung), e.fehler.c_str());
}

void TstGitterdaten::groesstesBild()
{
    // 16000 x 16000 pixels, past Qt's default limit for decoding even at
    // one byte a pixel: a 4000 x 4000 grid at the standard cell.
    QTemporaryDir ordner;
    QVERIFY(ordner.isValid());
    // 4000 × 4000 = 16,000,000 cells, all healthy but two.
    Gitter g{4000, 4000, std::vector<std::int8_t>(4000u * 4000u, 0)};
    // Index 3999 × 4000 + 3999 = 15,999,999 is the last cell, so a read that loses the end of the
    // picture gives a different grid.
    g.zellen[3999u * 4000u + 3999u] = 2;
    g.zellen[17] = 1;
    const QString pfad = ordner.filePath("gross.png");
    {
        const QImage bild = gitterbildVon(g, bildgrenzen::standardZelle);
        QVERIFY(!bild.isNull());
        QVERIFY(bild.save(pfad, "png"));
    }
    const Ergebnis<Gitter> e = gitterdateiLesen(pfad.toStdString(), bildgrenzen::standardZelle);
    QCOMPARE(e.fehler, std::string());
    QVERIFY(e.wert == g);
}

void TstGitterdaten::bildformat_data()
{
    QTest::addColumn<QString>("name");
    // For the rows that fail, the second column holds part of the expected message.
    QTest::addColumn<QString>("format"); // or the message
    QTest::newRow("png") << "a/b.png"
                         << "png";
    // The suffix is matched case-insensitively: BMP gives bmp.
    QTest::newRow("gross") << "B.BMP"
                           << "bmp";
    QTest::newRow("jpg") << "x.jpg"
                         << "jpg";
    QTest::newRow("ppm") << "x.ppm"
                         << "ppm";
    // A name without a suffix, a dot only in the folder, a name that starts with a dot, and a
    // device path all fall back to png.
    QTest::newRow("ohne Endung") << "bild"
                                 << "png";
    QTest::newRow("Punkt im Ordner") << "ordner.d/bild"
                                     << "png";
    QTest::newRow("versteckt") << ".bild"
                               << "png";
    QTest::newRow("Geraet") << "/dev/stdout"
                            << "png";
    QTest::newRow("unbekannt")
        << "karte.txt"
        << "'karte.txt': unknown image format 'txt', expected the suffix bmp, jpeg, jpg, png, ppm";
    // pbm is refused, and so is the empty suffix after a trailing dot.
    QTest::newRow("nur schwarz-weiss") << "x.pbm"
                                       << "unknown image format 'pbm'";
    QTest::newRow("leere Endung") << "x."
                                  << "unknown image format ''";
}

void TstGitterdaten::bildformat()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    const Ergebnis<QByteArray> e = bildformatZumNamen(name.toStdString());
    // Success decides what the second column means: the format itself, or a piece of the message.
    if (e.gut())
        QCOMPARE(QString::fromLatin1(e.wert), format);
    else
        QVERIFY2(QString::fromStdString(e.fehler).contains(format), e.fehler.c_str());
}

QTEST_APPLESS_MAIN(TstGitterdaten)
#include "tst_gitterdaten.moc"
