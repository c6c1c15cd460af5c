/*
 * Tests writing a grid animation as a GIF by producing files with Gifanimation and reading them
 * back through giflib. Grids come from digit strings or from a Fuchsmodell's current grid and are
 * held in Gitter, which stores values column by column along with a pointer to each column so they
 * can be passed as int**. bilderPruefen replays the frames, each painted over the last, and
 * compares every pixel with the expected grid scaled by the cell size. It also checks the palette,
 * the frame rectangles, the delay and the disposal mode. The remaining tests cover rejected
 * parameters, calls after a failed open, and a device on which every write fails.
 */
#include "fuchsmodell.h"
#include "gifanimation.h"

#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <gif_lib.h>

#include <cmath>
#include <memory>
#include <vector>

using bilder::Gifanimation;

namespace
{

// A grid indexed [x][y], written as rows of digits separated by '/'.
struct Gitter {
    int spalten = 0, zeilen = 0;
    std::vector<int> werte;
    // Each pointer points into werte, so the pointers have to be rebuilt whenever werte belongs to
    // a new object.
    std::vector<int *> zeiger;

    // "012/210" gives 3 columns and 2 rows, and the digit in row y, column x becomes wert(x, y).
    // Every row is assumed to be as long as the first.
    explicit Gitter(const QString &text)
    {
        const QStringList reihen = text.split('/');
        zeilen = int(reihen.size());
        spalten = int(reihen[0].size());
        werte.resize(std::size_t(spalten) * zeilen);
        for (int y = 0; y < zeilen; ++y)
            for (int x = 0; x < spalten; ++x)
                werte[std::size_t(x) * zeilen + y] = reihen[y][x].digitValue();
        zeigerSetzen();
    }
    // Copies gitter[x][0..zeilen) for each column, keeping the same column-major layout.
    Gitter(int **gitter, int spalten, int zeilen) : spalten(spalten), zeilen(zeilen)
    {
        for (int x = 0; x < spalten; ++x)
            werte.insert(werte.end(), gitter[x], gitter[x] + zeilen);
        zeigerSetzen();
    }
    // A copy that kept the source's pointers would point into the other object's werte. Because no
    // move constructor is declared, growing the vector also copies through this constructor.
    Gitter(const Gitter &anderes) : spalten(anderes.spalten), zeilen(anderes.zeilen), werte(anderes.werte)
    {
        zeigerSetzen();
    }
    void zeigerSetzen()
    {
        zeiger.clear();
        for (int x = 0; x < spalten; ++x)
            zeiger.push_back(&werte[std::size_t(x) * zeilen]);
    }
    int wert(int x, int y) const { return werte[std::size_t(x) * zeilen + y]; }
};

struct Schliesser {
    // The close error code is ignored.
    void operator()(GifFileType *gif) const
    {
        int fehler = 0;
        DGifCloseFile(gif, &fehler);
    }
};
using Gif = std::unique_ptr<GifFileType, Schliesser>;

Gif lesen(const QString &pfad)
{
    int fehler = 0;
    Gif gif(DGifOpenFileName(QFile::encodeName(pfad).constData(), &fehler));
    // Returns null if the open or the read fails; the unique_ptr closes a file that was opened but
    // could not be read.
    if (!gif || DGifSlurp(gif.get()) == GIF_ERROR)
        return nullptr;
    return gif;
}

bool schleifeFuerImmer(const GifFileType *gif)
{
    // The application extension comes before the first frame.
    const SavedImage &erstes = gif->SavedImages[0];
    // Each block is paired with the one after it, since the application header and its data follow
    // one another.
    for (int i = 0; i + 1 < erstes.ExtensionBlockCount; ++i) {
        const ExtensionBlock &kopf = erstes.ExtensionBlocks[i];
        const ExtensionBlock &rumpf = erstes.ExtensionBlocks[i + 1];
        if (kopf.Function == APPLICATION_EXT_FUNC_CODE && kopf.ByteCount == 11 &&
            QByteArray(reinterpret_cast<const char *>(kopf.Bytes), 11) == "NETSCAPE2.0")
            return rumpf.Function == CONTINUE_EXT_FUNC_CODE && rumpf.ByteCount == 3 && rumpf.Bytes[0] == 1 &&
                   rumpf.Bytes[1] == 0 && rumpf.Bytes[2] == 0;
    }
    return false;
}

// Lays every frame over the ones before and compares the picture with the
// grid that was given for it; checks the rectangle stored and the timing.
void bilderPruefen(const GifFileType *gif, const std::vector<Gitter> &gitter, int zelle, int verzoegerung,
                   const QList<QRect> &rechtecke = {})
{
    QCOMPARE(gif->ImageCount, int(gitter.size()));
    // The screen is the grid scaled by the cell size in each direction.
    const int breite = gitter[0].spalten * zelle, hoehe = gitter[0].zeilen * zelle;
    QCOMPARE(gif->SWidth, breite);
    QCOMPARE(gif->SHeight, hoehe);
    // Raster indices are compared directly with grid values below, so the values 0, 1 and 2 must
    // map to green, yellow and black.
    QVERIFY(gif->SColorMap && gif->SColorMap->ColorCount == 4);
    const GifColorType farben[3] = {{0, 128, 0}, {255, 255, 0}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const GifColorType &f = gif->SColorMap->Colors[i];
        QVERIFY(f.Red == farben[i].Red && f.Green == farben[i].Green && f.Blue == farben[i].Blue);
    }

    // -1 marks pixels that have not been painted yet, so the first frame must cover the whole
    // screen or the first comparison fails.
    std::vector<int> bild(std::size_t(breite) * hoehe, -1);
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage &teil = gif->SavedImages[n];
        const GifImageDesc &d = teil.ImageDesc;
        GraphicsControlBlock steuerung;
        // const_cast is needed because giflib's function takes a non-const pointer.
        QVERIFY(DGifSavedExtensionToGCB(const_cast<GifFileType *>(gif), n, &steuerung) == GIF_OK);
        QCOMPARE(steuerung.DelayTime, verzoegerung);
        // Frames are not cleared between one and the next, which is why the replay paints each one
        // over the last.
        QCOMPARE(steuerung.DisposalMode, DISPOSE_DO_NOT);
        QCOMPARE(steuerung.TransparentColor, NO_TRANSPARENT_COLOR);
        if (n < rechtecke.size())
            QCOMPARE(QRect(d.Left, d.Top, d.Width, d.Height), rechtecke[n]);
        QVERIFY(!d.Interlace && d.Left + d.Width <= breite && d.Top + d.Height <= hoehe);
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x)
                bild[std::size_t(d.Top + y) * breite + d.Left + x] = teil.RasterBits[y * d.Width + x];

        for (int y = 0; y < hoehe; ++y)
            for (int x = 0; x < breite; ++x)
                if (bild[std::size_t(y) * breite + x] != gitter[n].wert(x / zelle, y / zelle))
                    QFAIL(qPrintable(
                        QStringLiteral("frame %1 differs at pixel (%2, %3)").arg(n).arg(x).arg(y)));
    }
}

} // namespace

class TestGifanimation : public QObject
{
    Q_OBJECT

private slots:
    void bilderGleichDemGitter_data();
    void bilderGleichDemGitter();
    void bilderEinesLaufs();
    void fehler_data();
    void fehler();
    void volleAusgabe();
};

void TestGifanimation::bilderGleichDemGitter_data()
{
    QTest::addColumn<QStringList>("bilder");
    QTest::addColumn<int>("zelle");
    QTest::addColumn<int>("bilderProSekunde");
    QTest::addColumn<int>("verzoegerung"); // hundredths of a second
    QTest::addColumn<QList<QRect>>("rechtecke");

    // The first frame covers everything; an identical frame is stored as 1x1 at the origin; after
    // that only the changed cells are stored, or the full screen when changes lie far apart.
    QTest::newRow("one pixel a territory")
        << QStringList{"012/210", "012/210", "012/200", "112/201"} << 1 << 10 << 10
        << QList<QRect>{{0, 0, 3, 2}, {0, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 3, 2}};
    // The second frame changes cells (1,1) and (2,1), which at 3 pixels a cell gives the rectangle
    // (3, 3, 6, 3); the last frame changes only (2,1), giving (6, 3, 3, 3).
    QTest::newRow("3 pixels, 3 a second")
        << QStringList{"0000/0000/0000", "0000/0120/0000", "0000/0120/0000", "2000/0120/0002",
                       "2000/0100/0002"}
        << 3 << 3 << 33
        << QList<QRect>{{0, 0, 12, 9}, {3, 3, 6, 3}, {0, 0, 1, 1}, {0, 0, 12, 9}, {6, 3, 3, 3}};
    // 100 / 50 gives a delay of 2 hundredths of a second; at 3 frames a second, 100 / 3 = 33.3
    // rounds to 33.
    QTest::newRow("16 pixels, 50 a second") << QStringList{"01/20", "01/22", "11/22"} << 16 << 50 << 2
                                            << QList<QRect>{{0, 0, 32, 32}, {16, 16, 16, 16}, {0, 0, 16, 16}};
    // 100 / 40 = 2.5 hundredths, rounded half up.
    QTest::newRow("40 a second") << QStringList{"0/1", "1/1", "1/1"} << 5 << 40 << 3
                                 << QList<QRect>{{0, 0, 5, 10}, {0, 0, 5, 5}, {0, 0, 1, 1}};
    QTest::newRow("one a second, first frame unchanged next")
        << QStringList{"222/222", "222/222"} << 2 << 1 << 100 << QList<QRect>{{0, 0, 6, 4}, {0, 0, 1, 1}};
}

void TestGifanimation::bilderGleichDemGitter()
{
    QFETCH(QStringList, bilder);
    QFETCH(int, zelle);
    QFETCH(int, bilderProSekunde);
    QFETCH(int, verzoegerung);
    QFETCH(QList<QRect>, rechtecke);

    std::vector<Gitter> gitter;
    for (const QString &text : bilder)
        gitter.emplace_back(text);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath("lauf.gif");
    {
        Gifanimation gif;
        QVERIFY2(gif.oeffnen(pfad, gitter[0].spalten, gitter[0].zeilen, zelle, bilderProSekunde),
                 qPrintable(gif.fehler()));
        for (const Gitter &g : gitter)
            QVERIFY2(gif.bild(g.zeiger.data()), qPrintable(gif.fehler()));
        QCOMPARE(gif.bilder(), int(gitter.size()));
        QVERIFY2(gif.schliessen(), qPrintable(gif.fehler()));
    }

    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::ReadOnly));
    // The file must start with the GIF89a signature.
    QCOMPARE(datei.read(6), QByteArray("GIF89a"));
    const Gif gif = lesen(pfad);
    QVERIFY(gif);
    QVERIFY(schleifeFuerImmer(gif.get()));
    bilderPruefen(gif.get(), gitter, zelle, verzoegerung, rechtecke);
}

void TestGifanimation::bilderEinesLaufs()
{
    // A model's own grids as the run changes them, long-range passes included.
    Fuchsmodell modell(30, 20, -4711);
    modell.ansteckenaendern(400);
    modell.sterbenaendern(800);
    modell.genesenaendern(150);
    modell.mig = 2;
    modell.maxdist = 10;
    modell.wanderungaendern(100, 700, 250, 250, 500, 50, 200);
    modell.besetzen2();

    QTemporaryDir ordner;
    const QString pfad = ordner.filePath("lauf.gif");
    std::vector<Gitter> gitter;
    Gifanimation gif;
    QVERIFY2(gif.oeffnen(pfad, 30, 20, 2, 25), qPrintable(gif.fehler()));
    for (int i = 0; i < 15; ++i) {
        QVERIFY2(gif.bild(modell), qPrintable(gif.fehler()));
        // The grid is captured after the frame is written and before the model steps, so frame n
        // matches grid n.
        gitter.emplace_back(modell.aktuell(), 30, 20);
        modell.schritt();
    }
    QVERIFY2(gif.schliessen(), qPrintable(gif.fehler()));

    const Gif gelesen = lesen(pfad);
    QVERIFY(gelesen);
    // 25 frames a second gives a delay of 100 / 25 = 4 hundredths of a second.
    bilderPruefen(gelesen.get(), gitter, 2, 4);

    // A model of another extent does not fit an open animation.
    Fuchsmodell anderes(31, 20, -1);
    anderes.besetzen();
    // A new file is opened on the same object after the first was closed, sized for 30 columns
    // while the model has 31.
    QVERIFY(gif.oeffnen(ordner.filePath("zwei.gif"), 30, 20, 1, 10));
    QVERIFY(!gif.bild(anderes));
    QVERIFY(!gif.fehler().isEmpty());
}

void TestGifanimation::fehler_data()
{
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<int>("spalten");
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<int>("zelle");
    QTest::addColumn<int>("bilderProSekunde");

    QTest::newRow("cell 0") << "a.gif" << 10 << 10 << 0 << 10;
    QTest::newRow("cell 17") << "a.gif" << 10 << 10 << 17 << 10;
    QTest::newRow("0 frames a second") << "a.gif" << 10 << 10 << 4 << 0;
    QTest::newRow("51 frames a second") << "a.gif" << 10 << 10 << 4 << 51;
    // 4096 columns at 16 pixels is 65536 pixels, which is too wide for the GIF's 16-bit screen
    // width; the next row gives the same height with 65536 rows at 1 pixel.
    QTest::newRow("wider than a GIF") << "a.gif" << 4096 << 10 << 16 << 10;
    QTest::newRow("higher than a GIF") << "a.gif" << 10 << 65536 << 1 << 10;
    QTest::newRow("no columns") << "a.gif" << 0 << 10 << 1 << 10;
    QTest::newRow("no such folder") << "fehlt/a.gif" << 10 << 10 << 4 << 10;
}

void TestGifanimation::fehler()
{
    QFETCH(QString, pfad);
    QFETCH(int, spalten);
    QFETCH(int, zeilen);
    QFETCH(int, zelle);
    QFETCH(int, bilderProSekunde);

    QTemporaryDir ordner;
    Gifanimation gif;
    QVERIFY(!gif.oeffnen(ordner.filePath(pfad), spalten, zeilen, zelle, bilderProSekunde));
    QVERIFY(!gif.fehler().isEmpty());
    // A failed open must leave no file behind.
    QVERIFY(!QFile::exists(ordner.filePath(pfad)));
    // Nothing open: frames and closing fail too.
    const Gitter g(QStringLiteral("0"));
    // A one-cell grid is enough, because any frame must be refused while nothing is open.
    QVERIFY(!gif.bild(g.zeiger.data()));
    QVERIFY(!gif.schliessen());
}

void TestGifanimation::volleAusgabe()
{
    // Every write to /dev/full fails; the animation must say so by the time
    // it is closed, whichever call first meets the error.
    Gifanimation gif;
    QVERIFY(gif.oeffnen(QStringLiteral("/dev/full"), 200, 200, 4, 10));
    // 200 by 200 cells, with the first row all 1 and the other 199 rows all 2.
    const Gitter g(QString(200, '1') + QString("/" + QString(200, '2')).repeated(199));
    bool gut = true;
    // Writing stops at the first frame that fails.
    for (int i = 0; i < 3 && gut; ++i)
        gut = gif.bild(g.zeiger.data());
    // schliessen comes first in the expression so that it always runs, even after a failed frame.
    gut = gif.schliessen() && gut;
    QVERIFY(!gut);
    QVERIFY(!gif.fehler().isEmpty());
}

QTEST_MAIN(TestGifanimation)
#include "tst_gifanimation.moc"
