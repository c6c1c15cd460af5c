// Pictures of a run through the runner: the animation's frames are the
// grids --grid writes at those steps, and the plots are real pictures.

#include "prozesshilfe.h"

#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gif_lib.h>

#include <memory>

namespace {

// Starts the program whose path the build gives as TOLLWUT_BATCH with the arguments, passing
// ordner on; schlecht uses that folder as the working folder that must stay empty.
Prozessergebnis batch(const QStringList &a, const QString &ordner = {})
{
    return prozessStarten(QStringLiteral(TOLLWUT_BATCH), a, ordner);
}

// Each frame of a GIF drawn over the ones before (nothing is disposed),
// as grid text: one digit a territory, the palette index, read at the
// top left pixel of its cell.
QList<QByteArray> bilderAlsGitter(const QString &pfad, int zelle, bool &schleife)
{
    int fehler = 0;
    // On a file that cannot be opened or read, the list comes back empty and schleife keeps the
    // caller's value, so the size comparison in the test fails instead of indexing a missing
    // frame.
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(pfad).constData(), &fehler);
    QList<QByteArray> gitter;
    if (!gif)
        return gitter;
    // DGifSlurp loads every frame into SavedImages; SavedImages[0] below is read only after it
    // succeeds.
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &fehler);
        return gitter;
    }
    schleife = false;
    const SavedImage &erstes = gif->SavedImages[0];
    // A NETSCAPE2.0 application block on the first frame marks the GIF as looping; the bound k + 1
    // < count skips the last block, so only blocks with another block after them are checked.
    for (int k = 0; k + 1 < erstes.ExtensionBlockCount; ++k)
        if (erstes.ExtensionBlocks[k].Function == APPLICATION_EXT_FUNC_CODE
            && QByteArray(reinterpret_cast<const char *>(erstes.ExtensionBlocks[k].Bytes), 11) == "NETSCAPE2.0")
            schleife = true;
    // The canvas covers the whole logical screen and starts at 9, so a pixel that no frame has
    // drawn shows up as the digit 9.
    std::vector<unsigned char> leinwand(static_cast<std::size_t>(gif->SWidth) * gif->SHeight, 9);
    for (int n = 0; n < gif->ImageCount; ++n) {
        const GifImageDesc &d = gif->SavedImages[n].ImageDesc;
        // Each frame is written at its own Left and Top offset over the canvas, so pixels outside
        // a smaller frame keep the earlier frames' values; every frame's text is therefore the
        // full picture at that step.
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x)
                leinwand[static_cast<std::size_t>(d.Top + y) * gif->SWidth + d.Left + x] =
                    gif->SavedImages[n].RasterBits[y * d.Width + x];
        QByteArray text;
        // Only the top left pixel of each cell is read: with zelle 3 on an 18-pixel-high screen, y
        // takes 0, 3, 6, 9, 12 and 15, giving six lines.
        for (int y = 0; y < gif->SHeight; y += zelle) {
            for (int x = 0; x < gif->SWidth; x += zelle)
                text += char('0' + leinwand[static_cast<std::size_t>(y) * gif->SWidth + x]);
            text += '\n';
        }
        gitter << text;
    }
    DGifCloseFile(gif, &fehler);
    return gitter;
}

// The shared set-up; ensembletitel drops its first two items with mid(2) so that it can give its
// own --seed.
const QStringList lauf{"--seed", "21", "--columns", "17", "--rows", "6", "--period", "3"};

// The texts of an SVG picture, the title first.
QStringList svgTexte(const QString &pfad)
{
    QFile svg(pfad);
    QStringList texte;
    if (!svg.open(QIODevice::ReadOnly))
        return texte;
    // Every text element is collected in document order; if the file cannot be opened the list is
    // empty, and value(0) then gives an empty title that fails the comparison.
    QXmlStreamReader xml(&svg);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texte << xml.readElementText();
    return texte;
}

} // namespace

class TestBilderlauf : public QObject
{
    Q_OBJECT

private slots:
    // Frames at the start, every K steps from it, and the last step.
    void animation_data()
    {
        QTest::addColumn<int>("schritte");
        QTest::addColumn<int>("jedes");
        QTest::addColumn<QList<int>>("bildschritte");
        QTest::newRow("every step") << 4 << 1 << QList<int>{0, 1, 2, 3, 4};
        // With 10 steps and K 3, the frames fall on 0, 3, 6 and 9, and step 10 adds a frame of its
        // own because it is the last step.
        QTest::newRow("every 3rd, last apart") << 10 << 3 << QList<int>{0, 3, 6, 9, 10};
        QTest::newRow("every 5th, last on it") << 10 << 5 << QList<int>{0, 5, 10};
        QTest::newRow("K past the steps") << 6 << 20 << QList<int>{0, 6};
        QTest::newRow("no steps") << 0 << 1 << QList<int>{0};
    }
    void animation()
    {
        QFETCH(int, schritte);
        QFETCH(int, jedes);
        QFETCH(QList<int>, bildschritte);
        QTemporaryDir tmp;
        const QString gif = tmp.filePath("a.gif");
        // --cell 3 here matches the zelle of 3 passed to bilderAlsGitter, so that exactly one
        // pixel is read per territory.
        const Prozessergebnis e = batch(lauf + QStringList{"--steps", QString::number(schritte), "--every",
                                                           QString::number(jedes), "--cell", "3", "--animation", gif});
        QCOMPARE(e.status, 0);
        bool schleife = false;
        const QList<QByteArray> bilder = bilderAlsGitter(gif, 3, schleife);
        QVERIFY(schleife);
        QCOMPARE(bilder.size(), bildschritte.size());
        for (int n = 0; n < bilder.size(); ++n) {
            const QString g = tmp.filePath("g");
            // Each frame is checked against a fresh run with the same set-up stopped at that
            // frame's step; g is overwritten on every pass.
            QCOMPARE(batch(lauf + QStringList{"--steps", QString::number(bildschritte[n]), "--grid", g}).status, 0);
            QCOMPARE(bilder[n], dateiLesen(g));
        }
    }

    // A continued run's animation starts with the loaded state.
    void animationNachZustand()
    {
        QTemporaryDir tmp;
        const QString s = tmp.filePath("s"), g = tmp.filePath("g"), gif = tmp.filePath("a.gif");
        // The grid is written at step 5, the step the state is saved at, so it shows the state the
        // continued run loads.
        QCOMPARE(batch(lauf + QStringList{"--steps", "5", "--save-state", s, "--grid", g}).status, 0);
        // There is no lauf here because the set-up comes from the state; --cell 1 makes every
        // pixel a territory.
        QCOMPARE(batch({"--load-state", s, "--steps", "2", "--cell", "1", "--animation", gif}).status, 0);
        bool schleife = false;
        const QList<QByteArray> bilder = bilderAlsGitter(gif, 1, schleife);
        // Two steps from the loaded state give three frames, and the first of them must be the
        // saved step-5 grid.
        QCOMPARE(bilder.size(), 3);
        QCOMPARE(bilder[0], dateiLesen(g));
    }

    // A plot of each kind is a picture of the size asked for; the SVG is XML.
    void plots()
    {
        QTemporaryDir tmp;
        QCOMPARE(batch(lauf + QStringList{"--steps", "30", "--plot", tmp.filePath("p.png"), "--plot-size", "400x300"}).status, 0);
        QCOMPARE(QImage(tmp.filePath("p.png")).size(), QSize(400, 300));
        QCOMPARE(batch(lauf + QStringList{"--steps", "30", "--plot", tmp.filePath("p.svg")}).status, 0);
        // This ensemble PNG has no --plot-size, and the test expects 1200 by 600 pixels for it.
        QCOMPARE(batch(lauf + QStringList{"--steps", "30", "--replicates", "3", "--plot", tmp.filePath("e.png")}).status, 0);
        QCOMPARE(QImage(tmp.filePath("e.png")).size(), QSize(1200, 600));
        QFile svg(tmp.filePath("p.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        int linien = 0;
        // Every polyline start element is counted; at least three are required, and the reader
        // must reach the end without an XML error.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("polyline"))
                ++linien;
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(linien >= 3);
    }

    // Ensemble titles say which seeds ran, as a range only where they follow
    // each other, and the set-up as a single run's title does.
    void ensembletitel()
    {
        QTemporaryDir tmp;
        const auto titel = [&tmp](const char *name) { return svgTexte(tmp.filePath(name)).value(0); };
        // Three replicates from seed 2147483645 give seeds 2147483645 and 2147483646 and then wrap
        // to 1, which the title shows as a range marked "wrapped".
        QCOMPARE(batch(lauf.mid(2) + QStringList{"--steps", "5", "--p", "300", "--replicates", "3", "--seed", "2147483645",
                                          "--runs-dir", tmp.filePath("r"), "--plot", tmp.filePath("e.svg")})
                     .status,
                 0);
        QCOMPARE(titel("e.svg"), QString("3 runs, seeds 2147483645 \u2026 1 (wrapped), P 300, period 3, 17 x 6"));
        QCOMPARE(batch(lauf + QStringList{"--steps", "5", "--plot", tmp.filePath("1.svg")}).status, 0);
        QCOMPARE(titel("1.svg"), QString("seed 21, period 3, 17 x 6"));

        const QString r = tmp.filePath("r/");
        const Prozessergebnis e = prozessStarten(
            QStringLiteral(TOLLWUT_STATS), {r + "seed-1.csv", r + "seed-2147483646.csv", "--plot", tmp.filePath("s.svg")});
        QCOMPARE(e.status, 0);
        QCOMPARE(titel("s.svg"), QString("2 runs, seeds 2147483646 \u2026 1 (wrapped)"));
        QCOMPARE(prozessStarten(QStringLiteral(TOLLWUT_STATS), {r + "seed-1.csv", "--plot", tmp.filePath("t.svg")}).status, 0);
        QCOMPARE(titel("t.svg"), QString("1 run, seed 1"));
    }

    // Bad names and values: status 2, nothing written.
    void schlecht_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("plot suffix") << QStringList{"--plot", "p.jpg"} << "--plot";
        QTest::newRow("plot size") << QStringList{"--plot", "p.png", "--plot-size", "299x600"} << "--plot-size";
        QTest::newRow("plot size form") << QStringList{"--plot", "p.png", "--plot-size", "600"} << "--plot-size";
        QTest::newRow("size without plot") << QStringList{"--plot-size", "600x600"} << "--plot-size";
        QTest::newRow("animation suffix") << QStringList{"--animation", "a.png"} << "--animation";
        QTest::newRow("every 0") << QStringList{"--animation", "a.gif", "--every", "0"} << "--every";
        QTest::newRow("fps 51") << QStringList{"--animation", "a.gif", "--fps", "51"} << "--fps";
        QTest::newRow("cell 17") << QStringList{"--animation", "a.gif", "--cell", "17"} << "--cell";
        QTest::newRow("animation of an ensemble") << QStringList{"--animation", "a.gif", "--replicates", "2"}
                                                  << "--animation";
    }
    void schlecht()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QString, meldung);
        QTemporaryDir tmp;
        // The names are relative and the run uses tmp as its working folder, so any file written
        // by mistake would leave the folder non-empty.
        const Prozessergebnis e = batch(lauf + argumente, tmp.path());
        QCOMPARE(e.status, 2);
        // The error must start with the program name and the rejected option, for example
        // "tollwut-batch: --cell" for a cell of 17.
        QVERIFY2(e.fehler.startsWith(("tollwut-batch: " + meldung).toUtf8()), e.fehler.constData());
        QVERIFY(QDir(tmp.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBilderlauf)
#include "test_bilderlauf.moc"
