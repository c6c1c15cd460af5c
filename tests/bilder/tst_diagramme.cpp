/*
 * Checks the diagram drawing code by rendering plots into memory and probing the result: PNG
 * output is decoded and sampled pixel by pixel, and SVG output is parsed as XML. Each drawing test
 * fills a Verlaufssammler or a vector of Ensemblezeile and passes bildschreiben a lambda that
 * calls verlaufzeichnen or ensemblezeichnen. The lambda captures the plot rectangle those
 * functions return, and the test then maps shares to rows with zeileVon and compares colours
 * within a tolerance. Other tests cover choosing a format from a file name and the cases where
 * verlaufschreiben must fail: a missing folder, a full device and a size out of range.
 */
#include "bildformat.h"
#include "ensemblebild.h"
#include "gitterbild.h"
#include "verlaufsbild.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace bilder;

namespace
{

// Renders through the same writer a file gets, into memory.
QByteArray schreiben(Bildformat format, QSize groesse, const Zeichnung &zeichnung)
{
    QBuffer puffer;
    puffer.open(QIODevice::WriteOnly);
    QString fehler;
    // On failure only a warning is logged and whatever reached the buffer is returned, so a failed
    // write shows up later as a failed comparison rather than stopping the test here.
    if (!bildschreiben(puffer, format, groesse, zeichnung, &fehler))
        qWarning("%s", qPrintable(fehler));
    return puffer.data();
}

QImage png(QSize groesse, const Zeichnung &zeichnung)
{
    // QImage::fromData gives a null image when the bytes are not a valid PNG, so the size checks
    // in the callers catch a broken write.
    return QImage::fromData(schreiben(Bildformat::png, groesse, zeichnung), "PNG");
}

// Largest difference of one channel.
int abstand(QRgb pixel, const QColor &farbe)
{
    // Alpha is ignored. For example, pixel (10, 200, 30) against colour (0, 180, 60) gives max(10,
    // 20, 30) = 30.
    return std::max({std::abs(qRed(pixel) - farbe.red()), std::abs(qGreen(pixel) - farbe.green()),
                     std::abs(qBlue(pixel) - farbe.blue())});
}

bool hat(const QImage &bild, int x, int y, const QColor &farbe)
{
    // A tolerance of 40 per channel lets anti-aliased line pixels still count as the line's
    // colour.
    return abstand(bild.pixel(x, y), farbe) <= 40;
}

// Row of a share in percent in a plot area whose bottom edge is 0 and top 100.
double zeileVon(double prozent, const QRectF &flaeche)
{
    // Image rows grow downward, so higher shares give smaller rows. With a bottom of 500 and a
    // height of 400, 30 % maps to row 500 - 120 = 380.
    return flaeche.bottom() - prozent / 100.0 * flaeche.height();
}

} // namespace

// Qt Test runs each private slot; a slot ending in _data supplies the rows that the slot of the
// same name reads with QFETCH.
class TestDiagramme : public QObject
{
    Q_OBJECT

private slots:
    void formatAusDemNamen_data();
    void formatAusDemNamen();
    void linienAufIhrenZeilen_data();
    void linienAufIhrenZeilen();
    void svgHaeltDieReihen();
    void bandUmDenMedian_data();
    void bandUmDenMedian();
    void spitzeBleibtSichtbar_data();
    void spitzeBleibtSichtbar();
    void schreibfehler_data();
    void schreibfehler();
    void einSchrittInDerMitte();
    void abgebrochenBisZumEnde();
    void totUeberGesund();
};

void TestDiagramme::formatAusDemNamen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format"); // -1: not allowed

    QTest::newRow("png") << "lauf.png" << int(Bildformat::png);
    QTest::newRow("svg in a folder") << "bilder/lauf.svg" << int(Bildformat::svg);
    QTest::newRow("capitals") << "LAUF.PNG" << int(Bildformat::png);
    QTest::newRow("gif") << "lauf.gif" << -1;
    QTest::newRow("jpeg") << "lauf.jpg" << -1;
    QTest::newRow("no suffix") << "png" << -1;
    // Only the last suffix counts, so a trailing .tmp makes the name unusable.
    QTest::newRow("suffix not last") << "lauf.png.tmp" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestDiagramme::formatAusDemNamen()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    const auto gefunden = bildformat(name);
    // An empty optional becomes -1, so a single int column covers both accepted and rejected
    // names.
    QCOMPARE(gefunden ? int(*gefunden) : -1, format);
}

void TestDiagramme::linienAufIhrenZeilen_data()
{
    QTest::addColumn<QSize>("groesse");
    QTest::addColumn<qint64>("gebiete");
    QTest::addColumn<qint64>("gesund");
    QTest::addColumn<qint64>("infiziert");
    QTest::addColumn<qint64>("tot");
    QTest::addColumn<quint64>("erster");
    // The counts stay the same for every step from erster to letzter inclusive, so each series
    // must be a flat line at count / gebiete.
    QTest::addColumn<quint64>("letzter");

    // 600, 300 and 100 of 1000 territories put the lines at 60, 30 and 10 %.
    QTest::newRow("default size") << QSize(1200, 600) << qint64(1000) << qint64(600) << qint64(300)
                                  << qint64(100) << quint64(0) << quint64(100);
    // 4, 2 and 1 of 7 give 57.1, 28.6 and 14.3 %, which are rows that fall between whole pixels.
    QTest::newRow("smallest, sevenths")
        << QSize(300, 300) << qint64(7) << qint64(4) << qint64(2) << qint64(1) << quint64(0) << quint64(5);
    // A run continued from a saved state, more steps than pixel columns.
    QTest::newRow("continued, thinned") << QSize(2000, 900) << qint64(25000) << qint64(20000) << qint64(1250)
                                        << qint64(3750) << quint64(4000000000) << quint64(4002000000);
}

void TestDiagramme::linienAufIhrenZeilen()
{
    QFETCH(QSize, groesse);
    QFETCH(qint64, gebiete);
    QFETCH(qint64, gesund);
    QFETCH(qint64, infiziert);
    QFETCH(qint64, tot);
    QFETCH(quint64, erster);
    QFETCH(quint64, letzter);

    Verlaufssammler sammler(erster, letzter, gebiete, groesse.width());
    // The loop bound is inclusive, so the default row adds 101 steps.
    for (quint64 s = erster; s <= letzter; ++s)
        sammler.hinzufuegen(s, gesund, infiziert, tot);
    QRectF flaeche;
    // flaeche is set inside the drawing callback and is only read after png has returned.
    const QImage bild = png(groesse, [&](QPainter &maler, QSize g) {
        flaeche = verlaufzeichnen(maler, g, sammler, QStringLiteral("constant counts"));
    });
    QCOMPARE(bild.size(), groesse);
    // The plot area has to take up more than half of the image in each direction.
    QVERIFY(flaeche.width() > groesse.width() / 2 && flaeche.height() > groesse.height() / 2);

    const struct {
        qint64 anzahl;
        QColor farbe;
    } reihen[] = {{gesund, gesundlinie}, {infiziert, infiziertlinie}, {tot, totlinie}};
    for (const auto &reihe : reihen) {
        const double y = zeileVon(100.0 * double(reihe.anzahl) / double(gebiete), flaeche);
        // Probes at 10, 50 and 90 % of the plot width, so the line must span the plot and not just
        // touch one spot.
        for (double anteil : {0.1, 0.5, 0.9}) {
            const int x = int(flaeche.left() + anteil * flaeche.width());
            QVERIFY2(
                hat(bild, x, int(std::floor(y)), reihe.farbe),
                qPrintable(QStringLiteral("%1 missing at (%2, %3)").arg(reihe.farbe.name()).arg(x).arg(y)));
            // And nowhere else in this column of the plot area.
            for (int zeile = int(flaeche.top()) + 1; zeile < int(flaeche.bottom()); ++zeile)
                if (std::abs(zeile - y) > 4)
                    QVERIFY2(!hat(bild, x, zeile, reihe.farbe),
                             qPrintable(QStringLiteral("%1 stray at (%2, %3)")
                                            .arg(reihe.farbe.name())
                                            .arg(x)
                                            .arg(zeile)));
        }
    }
}

void TestDiagramme::svgHaeltDieReihen()
{
    // 51 steps, from 100 to 150 inclusive, of 600/300/100 out of 1000.
    Verlaufssammler sammler(100, 150, 1000, standardgroesse.width());
    for (quint64 s = 100; s <= 150; ++s)
        sammler.hinzufuegen(s, 600, 300, 100);
    QRectF flaeche;
    const QString titel = QStringLiteral("seed 17, --p 500");
    const QByteArray svg = schreiben(Bildformat::svg, standardgroesse, [&](QPainter &maler, QSize g) {
        flaeche = verlaufzeichnen(maler, g, sammler, titel);
    });

    // Per stroke colour the points of the data polylines (stroke width 2 at
    // the default size), gathered while the XML must parse cleanly.
    std::map<QString, QList<QPointF>> punkte;
    QStringList texte;
    QXmlStreamReader leser(svg);
    // The stroke colour and width come from the most recent g element and apply to every polyline
    // that follows it until the next g.
    QString strich, breite;
    while (!leser.atEnd()) {
        // Tokens other than start elements are skipped; errors end the loop through atEnd and are
        // checked after it.
        if (!leser.readNext() || !leser.isStartElement())
            continue;
        const auto attribute = leser.attributes();
        if (leser.name() == QLatin1String("g")) {
            strich = attribute.value(QLatin1String("stroke")).toString();
            breite = attribute.value(QLatin1String("stroke-width")).toString();
        } else if (leser.name() == QLatin1String("polyline") && breite == QLatin1String("2")) {
            const auto paare =
                attribute.value(QLatin1String("points")).toString().split(' ', Qt::SkipEmptyParts);
            for (const QString &paar : paare) {
                const auto xy = paar.split(',');
                // Each points entry is read as an "x,y" pair.
                punkte[strich].append(QPointF(xy[0].toDouble(), xy[1].toDouble()));
            }
        } else if (leser.name() == QLatin1String("text")) {
            // readElementText moves the reader on to the closing tag of the text element.
            texte << leser.readElementText();
        }
    }
    QVERIFY2(!leser.hasError(), qPrintable(leser.errorString()));
    QVERIFY(texte.contains(titel));

    const struct {
        QColor farbe;
        double prozent;
    } reihen[] = {{gesundlinie, 60}, {infiziertlinie, 30}, {totlinie, 10}};
    for (const auto &reihe : reihen) {
        // The map is keyed by QColor::name(), the lowercase #rrggbb form, so the SVG stroke has to
        // be written in that same form to be found.
        const auto &zug = punkte[reihe.farbe.name()];
        // 51 = 150 - 100 + 1 steps.
        QCOMPARE(zug.size(), 51); // one point per step
        for (const QPointF &p : zug)
            QVERIFY(std::abs(p.y() - zeileVon(reihe.prozent, flaeche)) < 0.01);
        // The first point sits on the left edge and the last on the right, so the step range spans
        // the full plot width.
        QVERIFY(std::abs(zug.first().x() - flaeche.left()) < 0.01);
        QVERIFY(std::abs(zug.last().x() - flaeche.right()) < 0.01);
    }
}

void TestDiagramme::bandUmDenMedian_data()
{
    QTest::addColumn<int>("schritte");
    QTest::newRow("a column per step") << 100;
    QTest::newRow("thinned to columns") << 300000;
}

void TestDiagramme::bandUmDenMedian()
{
    QFETCH(int, schritte);
    std::vector<Ensemblezeile> zeilen(schritte);
    for (int i = 0; i < schritte; ++i)
        zeilen[i] = {std::uint64_t(i), 10, 10, 20, 30, 40, 50, 5};
    Ensembleflaechen flaechen;
    const QImage bild = png(standardgroesse, [&](QPainter &maler, QSize g) {
        flaechen = ensemblezeichnen(maler, g, zeilen, QStringLiteral("10 runs"));
    });

    // Top to bottom through the middle of the upper panel: the outer band,
    // the inner band, the median, and the bands again in reverse; pixels of
    // no class (grid, anti-aliased edges) are skipped.
    const int x = int(flaechen.verlauf.center().x());
    QList<QColor> folge;
    // The rows right at the top and bottom edges of the panel are left out.
    for (int y = int(flaechen.verlauf.top()) + 2; y < int(flaechen.verlauf.bottom()) - 1; ++y) {
        for (const QColor &farbe : {ausserbandfarbe, innerbandfarbe, medianlinie}) {
            // The tolerance here is 6, much tighter than the 40 that hat uses, so the similar band
            // colours are not mistaken for one another.
            if (abstand(bild.pixel(x, y), farbe) <= 6) {
                // A run of pixels of the same class is recorded once, so folge lists changes of
                // colour, not pixel counts.
                if (folge.isEmpty() || folge.last() != farbe)
                    folge.append(farbe);
                // The first class within tolerance wins, so the order of the list decides a pixel
                // that is close to two of them.
                break;
            }
        }
    }
    const QList<QColor> erwartet = {ausserbandfarbe, innerbandfarbe, medianlinie, innerbandfarbe,
                                    ausserbandfarbe};
    QCOMPARE(folge, erwartet);

    // Half the runs still infected: the lower panel's line at its middle.
    const int y = int(std::floor(zeileVon(50, flaechen.laeufe)));
    QVERIFY(hat(bild, x, y, laeufelinie));
}

void TestDiagramme::spitzeBleibtSichtbar_data()
{
    QTest::addColumn<bool>("ensemble");
    QTest::newRow("run") << false;
    QTest::newRow("ensemble") << true;
}

void TestDiagramme::spitzeBleibtSichtbar()
{
    QFETCH(bool, ensemble);
    const std::uint64_t schritte = 1000000, spitze = 654321;
    QRectF flaeche;
    QImage bild;
    // Each case sets its own colour test, so the same oberste search serves both plots.
    std::function<bool(QRgb)> gefaerbt;
    if (ensemble) {
        std::vector<Ensemblezeile> zeilen(schritte);
        for (std::uint64_t i = 0; i < schritte; ++i)
            zeilen[i] = {i, 20, 1, 2, 3, 4, 5, 0};
        // Only this row rises, to 70, 75 and 80 instead of 3, 4 and 5.
        zeilen[spitze] = {spitze, 20, 1, 2, 70, 75, 80, 0};
        bild = png(standardgroesse, [&](QPainter &maler, QSize g) {
            flaeche = ensemblezeichnen(maler, g, zeilen, QString()).verlauf;
        });
        // Close matches only: the light outer band is near the grid's grey.
        gefaerbt = [](QRgb p) {
            return abstand(p, ausserbandfarbe) <= 8 || abstand(p, innerbandfarbe) <= 8 ||
                   abstand(p, medianlinie) <= 8;
        };
    } else {
        Verlaufssammler sammler(0, schritte - 1, 1000, standardgroesse.width());
        for (std::uint64_t i = 0; i < schritte; ++i)
            sammler.hinzufuegen(i, i == spitze ? 100 : 1000, i == spitze ? 900 : 0, 0);
        bild = png(standardgroesse, [&](QPainter &maler, QSize g) {
            flaeche = verlaufzeichnen(maler, g, sammler, QString());
        });
        gefaerbt = [](QRgb p) { return abstand(p, infiziertlinie) <= 40; };
    }

    // Highest coloured row within a few columns around x.
    auto oberste = [&](double x) {
        // Searches from the top down and returns the first row with a coloured pixel in columns
        // x-2 to x+2.
        for (int y = int(flaeche.top()) + 1; y < int(flaeche.bottom()); ++y)
            for (int dx = -2; dx <= 2; ++dx)
                if (gefaerbt(bild.pixel(int(x) + dx, y)))
                    return y;
        // If no coloured pixel is found, the bottom row is returned, which passes the check at x -
        // 100 and fails the one at the spike.
        return int(flaeche.bottom());
    };
    // The spike's column is taken as a fraction of the step range: 654321 / 999999 is about 0.654
    // of the width.
    const double x = flaeche.left() + double(spitze) / double(schritte - 1) * flaeche.width();
    // The spike reaches 80 or 90 % of an axis that ends at 100 % at most;
    // elsewhere nothing rises above 5 %, a twentieth of the axis at least.
    QVERIFY(oberste(x) < flaeche.top() + 0.25 * flaeche.height());
    // One hundred pixels away from the spike, nothing coloured may reach above the bottom tenth of
    // the plot.
    QVERIFY(oberste(x - 100) > flaeche.top() + 0.9 * flaeche.height());
}

void TestDiagramme::schreibfehler_data()
{
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("groesse");
    QTest::addColumn<bool>("gelingt");

    QTest::newRow("png") << "lauf.png" << int(Bildformat::png) << standardgroesse << true;
    QTest::newRow("svg, largest size") << "lauf.svg" << int(Bildformat::svg) << QSize(8000, 8000) << true;
    QTest::newRow("no such folder, png")
        << "fehlt/lauf.png" << int(Bildformat::png) << standardgroesse << false;
    QTest::newRow("no such folder, svg")
        << "fehlt/lauf.svg" << int(Bildformat::svg) << standardgroesse << false;
    // On Linux, /dev/full opens without trouble, but every write to it fails for lack of space.
    QTest::newRow("full disk, png") << "/dev/full" << int(Bildformat::png) << standardgroesse << false;
    QTest::newRow("full disk, svg") << "/dev/full" << int(Bildformat::svg) << standardgroesse << false;
    QTest::newRow("too narrow") << "lauf.png" << int(Bildformat::png) << QSize(299, 600) << false;
    QTest::newRow("too high") << "lauf.svg" << int(Bildformat::svg) << QSize(1200, 8001) << false;
}

void TestDiagramme::schreibfehler()
{
    QFETCH(QString, pfad);
    QFETCH(int, format);
    QFETCH(QSize, groesse);
    QFETCH(bool, gelingt);

    QTemporaryDir ordner;
    // Absolute paths such as /dev/full are used as given; anything else is placed in the temporary
    // folder.
    const QString ziel = pfad.startsWith('/') ? pfad : ordner.filePath(pfad);
    Verlaufssammler sammler(0, 10, 100);
    // A single step is enough for these cases, because the outcome depends only on the path and
    // the size.
    sammler.hinzufuegen(0, 90, 10, 0);
    QString fehler;
    QCOMPARE(verlaufschreiben(ziel, Bildformat(format), groesse, sammler, QStringLiteral("t"), &fehler),
             gelingt);
    // The error text must be empty exactly when the write succeeds, and filled when it fails.
    QCOMPARE(fehler.isEmpty(), gelingt);
    // Skipped for /dev/full, which exists whether or not the write worked.
    if (!pfad.startsWith('/'))
        QCOMPARE(QFile::exists(ziel), gelingt);
}

// A plot of the start alone (--steps 0): each share a disc the size of a
// few line widths in the middle of the frame, not a dot in its corner; the
// infected one in the grid's own yellow.
void TestDiagramme::einSchrittInDerMitte()
{
    Verlaufssammler sammler(7, 7, 1000);
    // Counts of 500, 300 and 200 of 1000 put the discs at 50, 30 and 20 %.
    sammler.hinzufuegen(7, 500, 300, 200);
    QRectF flaeche;
    const QImage bild = png(standardgroesse, [&](QPainter &maler, QSize g) {
        flaeche = verlaufzeichnen(maler, g, sammler, QString());
    });
    const int mitte = int(flaeche.center().x());
    const int y = int(std::floor(zeileVon(30, flaeche)));
    QVERIFY(abstand(bild.pixel(mitte, y), QColor(gitterbild::farben[1])) <= 40);
    // Three pixels either side of the centre are still infected, so the disc is wider than a thin
    // dot.
    for (int dx : {-3, 3})
        QVERIFY(hat(bild, mitte + dx, y, infiziertlinie));
    QVERIFY(hat(bild, mitte, int(std::floor(zeileVon(50, flaeche))), gesundlinie));
    QVERIFY(hat(bild, mitte, int(std::floor(zeileVon(20, flaeche))), totlinie));
    // The column just inside the left edge has no healthy pixel, so the single point is not drawn
    // at the corner.
    for (int zeile = int(flaeche.top()) + 3; zeile < int(flaeche.bottom()) - 3; ++zeile)
        QVERIFY(!hat(bild, int(flaeche.left()) + 3, zeile, gesundlinie));
}

// A run planned for 100,000 steps and ended after 1,410 (a signal): the
// axis ends at the last step done, so the data fill the plot's width.
void TestDiagramme::abgebrochenBisZumEnde()
{
    Verlaufssammler sammler(0, 100000, 1000);
    for (std::uint64_t s = 0; s <= 1410; ++s)
        sammler.hinzufuegen(s, 600, 300, 100);
    QRectF flaeche;
    const QImage bild = png(standardgroesse, [&](QPainter &maler, QSize g) {
        flaeche = verlaufzeichnen(maler, g, sammler, QString());
    });
    const int y = int(std::floor(zeileVon(60, flaeche)));
    // A probe at 98 % of the width still finds the line, so the axis ends near step 1410 and not
    // at 100000.
    for (double anteil : {0.05, 0.5, 0.98})
        QVERIFY2(hat(bild, int(flaeche.left() + anteil * flaeche.width()), y, gesundlinie),
                 qPrintable(QString::number(anteil)));
}

// Many steps to a column: healthy and dead each swing over 40 .. 60 %
// there. The dead band must show over the healthy one, and the infected
// line over both.
void TestDiagramme::totUeberGesund()
{
    Verlaufssammler sammler(0, 99999, 1000);
    for (std::uint64_t s = 0; s < 100000; ++s)
        sammler.hinzufuegen(s, s % 2 ? 600 : 400, 0, s % 2 ? 400 : 600);
    QRectF flaeche;
    const QImage bild = png(standardgroesse, [&](QPainter &maler, QSize g) {
        flaeche = verlaufzeichnen(maler, g, sammler, QString());
    });
    const int x = int(flaeche.center().x());
    int schwarz = 0;
    // zeileVon(58) is the upper bound in image rows, so y runs downward through the 58 % to 42 %
    // span at the centre column.
    for (int y = int(zeileVon(58, flaeche)); y < int(zeileVon(42, flaeche)); ++y)
        schwarz += abstand(bild.pixel(x, y), totlinie) <= 40;
    // More than five dead-coloured pixels in that span show that the dead series is drawn after
    // the healthy one.
    QVERIFY2(schwarz > 5, qPrintable(QString::number(schwarz)));
}

QTEST_MAIN(TestDiagramme)
#include "tst_diagramme.moc"
