/*
 * Tests the Zeitverlauf dialog, which plots a share in percent against a step counter. Each test
 * builds a dialog and feeds it through getinfected, which only records the share, and getstep,
 * which stores that share at the step's slot and moves the scale, page and position. The tests
 * read the results in three ways: as numbers through zustand, wert and the label strings; as
 * painter commands that achsenzeichnen issues on the recording device Aufzeichnung; and as pixels
 * of the picture bild(). An event filter, Malzaehler, counts paint events to show when repaints
 * are deferred or never happen.
 */
#include "zeitverlauf.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QSignalSpy>
#include <QTest>

#include <climits>

namespace
{

// Colours compared exactly against pixels and recorded pens or brushes: gelb for the curve,
// plotflaeche for the plot area, gitter for grid lines and most texts, schwarz for the background.
const QColor gelb(255, 255, 0);
const QColor plotflaeche(0, 25, 0);
const QColor gitter(0, 80, 0);
const QColor schwarz(0, 0, 0);

// Counts the paint events that reach one widget.
class Malzaehler : public QObject
{
public:
    // Counts only the paint events seen since the filter was installed.
    int anzahl = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++anzahl;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

// A paint device that keeps the painter's commands instead of pixels: texts
// with their baseline start, lines and rectangles, each with the pen and
// brush in force. It sees what is drawn without depending on fonts.
struct Befehl {
    // art says which of the following fields hold data; the others stay default-constructed.
    enum Art { Text, Linie, Rechteck } art;
    QString text;
    QPointF punkt;
    QLineF linie;
    QRectF rechteck;
    // Copies of the pen and brush in force when the command arrived, taken from Aufzeichner's
    // current state.
    QPen stift;
    QBrush pinsel;
};

class Aufzeichner : public QPaintEngine
{
public:
    // Claiming every feature makes QPainter hand its calls to the overrides below instead of
    // emulating them through other primitives.
    Aufzeichner() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // QPainter reports state changes here before drawing. Only the pen and brush bits are kept, so
    // each command carries the last pen and brush set before it.
    void updateState(const QPaintEngineState &zustand) override
    {
        if (zustand.state() & DirtyPen)
            stift = zustand.pen();
        if (zustand.state() & DirtyBrush)
            pinsel = zustand.brush();
    }
    // Pixmaps are ignored; none of the tests inspect them.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // A whole text item is stored with its baseline start p, so no glyphs are rasterised.
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        befehle.append({Befehl::Text, item.text(), p, {}, {}, stift, pinsel});
    }
    // Each line becomes its own command, so tests can index lines in drawing order.
    void drawLines(const QLineF *linien, int anzahl) override
    {
        for (int i = 0; i < anzahl; ++i)
            befehle.append({Befehl::Linie, {}, {}, linien[i], {}, stift, pinsel});
    }
    void drawRects(const QRectF *rechtecke, int anzahl) override
    {
        for (int i = 0; i < anzahl; ++i)
            befehle.append({Befehl::Rechteck, {}, {}, {}, rechtecke[i], stift, pinsel});
    }

    // All commands in order of arrival, with every kind mixed.
    QList<Befehl> befehle;
    QPen stift;
    QBrush pinsel;
};

// Has the dialog's full picture size of 578 x 266 at 96 dpi and a ratio of 1, so painting on it
// uses the same logical coordinates as the dialog's picture.
class Aufzeichnung : public QPaintDevice
{
public:
    // The engine belongs to the device, so it lives as long as the device, and the commands stay
    // readable after the painter ends.
    QPaintEngine *paintEngine() const override { return &motor; }
    // Filters the recorded commands by kind and keeps their relative order.
    QList<Befehl> befehle(Befehl::Art art) const
    {
        QList<Befehl> auswahl;
        for (const Befehl &b : motor.befehle)
            if (b.art == art)
                auswahl.append(b);
        return auswahl;
    }

protected:
    // Width and height match the geometry the dialog is expected to have in konstruktor; any
    // metric not listed gives 0.
    int metric(PaintDeviceMetric metrik) const override
    {
        switch (metrik) {
        case PdmWidth:
            return 578;
        case PdmHeight:
            return 266;
        case PdmWidthMM:
            return 153;
        case PdmHeightMM:
            return 70;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // mutable because paintEngine() is const yet must hand out a non-const engine.
    mutable Aufzeichner motor;
};

// QColor built from a QRgb ignores alpha, so the result compares with the opaque colour constants
// above.
QColor farbe(const QImage &bild, int x, int y)
{
    return QColor(bild.pixel(x, y));
}

// The share anteil (in percent) goes in once, then the steps von .. bis arrive.
void schritte(Zeitverlauf &z, double anteil, int von, int bis)
{
    z.getinfected(anteil);
    // The range is inclusive, so von == bis sends exactly one step.
    for (int s = von; s <= bis; ++s)
        z.getstep(s);
}

// Shows the dialog and lets its first paints happen, so that a paint
// counter installed afterwards sees only what the test itself causes.
bool gezeigtUndGemalt(Zeitverlauf &z)
{
    z.show();
    // A false result lets callers fail the test through QVERIFY instead of counting paints on a
    // dialog that never appeared.
    if (!QTest::qWaitForWindowExposed(&z))
        return false;
    // repaint() paints synchronously, and processEvents then flushes any update still queued from
    // showing.
    z.repaint();
    QCoreApplication::processEvents();
    return true;
}

} // namespace

// Every private slot runs as one test, and each _data slot supplies rows to the slot of the same
// name.
class TestZeitverlauf : public QObject
{
    Q_OBJECT

private slots:
    void konstruktor();
    void nameUndModal();
    void visibilityZeigtUndVerbirgt();
    void blaettern_data();
    void blaettern();
    void getinfectedSpeichertNurDenAnteil();
    void beschriftungen_data();
    void beschriftungen();
    void achsenZeichenbefehle();
    void achsenNachSeitenwechsel();
    void farbenDerFlaeche();
    void wertErscheintAbDemNaechstenSchritt();
    void getinfectedAlleinMaltNicht();
    void getstepMaltVerzoegert();
    void verborgenWerdenWerteWeitergesammelt();
    void stufen_data();
    void stufen();
    void neueSeiteBeginntAmLetztenWert();
    void minimalgroesseSkaliert();
};

void TestZeitverlauf::konstruktor()
{
    QWidget eltern;
    // The second argument is a name, the third the modality; null leaves the object name empty.
    Zeitverlauf z(&eltern, nullptr, false);

    QCOMPARE(z.parentWidget(), &eltern);
    QVERIFY(z.isWindow());
    QVERIFY(!z.isVisible());
    QVERIFY(!z.isModal());
    QVERIFY(z.objectName().isEmpty());
    // The expected fixed position 300, 200 and the maximum size match the 578 x 266 picture, and
    // the minimum is 100 pixels smaller on each side.
    QCOMPARE(z.geometry(), QRect(300, 200, 578, 266));
    QCOMPARE(z.maximumSize(), QSize(578, 266));
    QCOMPARE(z.minimumSize(), QSize(478, 166));
    QCOMPARE(z.windowTitle(), QStringLiteral(" Zeitverlauf des Anteils Infizierter "));
    QVERIFY(z.testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(z.bild().size(), QSize(578, 266));

    const Zeitverlauf::Zustand s = z.zustand();
    QCOMPARE(s.stelle, 0);
    QCOMPARE(s.letzterwert, 0.0);
    QCOMPARE(s.startwert, 0);
    // Before any step the scale is 512, so the axis labels read 128 .. 512, as row "fresh" of
    // beschriftungen expects.
    QCOMPARE(s.skala, 512);
    QCOMPARE(s.seite, 0);
    for (int i = 0; i < 512; ++i)
        QCOMPARE(z.wert(i), 0.0);

    QCOMPARE(z.metaObject()->className(), "Zeitverlauf");
    QCOMPARE(z.metaObject()->superClass(), &QDialog::staticMetaObject);
    // The three slots are looked up by their normalised signatures, so string-based connections to
    // them would resolve.
    QVERIFY(z.metaObject()->indexOfSlot("visibility(bool)") >= 0);
    QVERIFY(z.metaObject()->indexOfSlot("getinfected(double)") >= 0);
    QVERIFY(z.metaObject()->indexOfSlot("getstep(int)") >= 0);
}

void TestZeitverlauf::nameUndModal()
{
    Zeitverlauf z(nullptr, "zeitverlauf", true);
    QCOMPARE(z.objectName(), QStringLiteral("zeitverlauf"));
    QVERIFY(z.isModal());

    Zeitverlauf ohne;
    QVERIFY(ohne.parentWidget() == nullptr);
    QVERIFY(!ohne.isModal());
}

void TestZeitverlauf::visibilityZeigtUndVerbirgt()
{
    QWidget eltern;
    // Allocated on the heap with a parent, so the parent deletes it when the test ends.
    auto *z = new Zeitverlauf(&eltern, nullptr, false);
    z->visibility(true);
    QVERIFY(z->isVisible());
    z->visibility(false);
    QVERIFY(!z->isVisible());
    z->visibility(true);
    QVERIFY(z->isVisible());
}

void TestZeitverlauf::blaettern_data()
{
    QTest::addColumn<int>("schritt");
    QTest::addColumn<int>("skala");
    QTest::addColumn<int>("stelle");
    QTest::addColumn<int>("seite");
    QTest::addColumn<int>("startwert");

    // Before each row: page 2, startwert 100, werte[511] = 0.375, last share 0.375,
    // so "kept" (seite 2, startwert 100) differs from every recomputed value.
    QTest::newRow("0") << 0 << 64 << 0 << 0 << 100;
    QTest::newRow("64") << 64 << 64 << 64 << 0 << 100;
    QTest::newRow("65") << 65 << 128 << 65 << 2 << 100;
    QTest::newRow("128") << 128 << 128 << 128 << 2 << 100;
    QTest::newRow("129") << 129 << 256 << 129 << 2 << 100;
    QTest::newRow("256") << 256 << 256 << 256 << 2 << 100;
    QTest::newRow("257") << 257 << 512 << 257 << 2 << 75;
    QTest::newRow("511") << 511 << 512 << 511 << 2 << 75;
    QTest::newRow("512") << 512 << 512 << 0 << 1 << 75;
    QTest::newRow("513") << 513 << 512 << 1 << 1 << 75;
    QTest::newRow("1000") << 1000 << 512 << 488 << 1 << 75;
    QTest::newRow("1536") << 1536 << 512 << 0 << 3 << 75;
    // An unsigned counter past 2^31 arrives as a negative int.
    QTest::newRow("-1 (2^32 - 1)") << -1 << 512 << 511 << 8388607 << 75;
    // INT_MIN read unsigned is 2147483648 = 4194304 * 512, so the position is 0.
    QTest::newRow("INT_MIN (2^31)") << INT_MIN << 512 << 0 << 4194304 << 75;
    QTest::newRow("-513 (2^32 - 513)") << -513 << 512 << 511 << 8388606 << 75;
}

void TestZeitverlauf::blaettern()
{
    QFETCH(int, schritt);
    QFETCH(int, skala);
    QFETCH(int, stelle);
    QFETCH(int, seite);
    QFETCH(int, startwert);

    Zeitverlauf z;
    schritte(z, 50.0, 511, 511);   // werte[511] = 0.5
    // 1200 / 512 gives page 2, and startwert 100 is 0.5 * 200 from the share in force.
    schritte(z, 50.0, 1200, 1200); // page 2, startwert 100
    schritte(z, 37.5, 511, 511);   // werte[511] = 0.375, startwert still 100
    QCOMPARE(z.zustand().seite, 2);
    QCOMPARE(z.zustand().startwert, 100);
    QCOMPARE(z.wert(511), 0.375);

    z.getstep(schritt);

    const Zeitverlauf::Zustand s = z.zustand();
    QCOMPARE(s.skala, skala);
    QCOMPARE(s.stelle, stelle);
    QCOMPARE(s.seite, seite);
    QCOMPARE(s.startwert, startwert);
    // Every row sends the share 0.375 last, so the slot at the new position must hold it.
    QCOMPARE(z.wert(stelle), 0.375);
    QCOMPARE(s.letzterwert, 0.375);
}

void TestZeitverlauf::getinfectedSpeichertNurDenAnteil()
{
    Zeitverlauf z;
    // 37.5 percent is stored as the fraction 0.375, but no slot changes until a step arrives.
    z.getinfected(37.5);
    QCOMPARE(z.zustand().letzterwert, 0.375);
    QCOMPARE(z.zustand().letzterwert, 37.5 * 0.01);
    QCOMPARE(z.wert(0), 0.0);
    QCOMPARE(z.zustand().stelle, 0);

    // getstep writes the pending share only at its own index; the neighbours stay 0.
    z.getstep(10);
    QCOMPARE(z.wert(10), 0.375);
    QCOMPARE(z.wert(9), 0.0);
    QCOMPARE(z.wert(11), 0.0);
}

void TestZeitverlauf::beschriftungen_data()
{
    QTest::addColumn<QList<int>>("schritte");
    QTest::addColumn<QString>("ueberschrift");
    QTest::addColumn<QStringList>("marken");

    QTest::newRow("fresh") << QList<int>{} << " Aktueller Schritt : 0"
                           << QStringList{"128", "256", "384", "512"};
    QTest::newRow("0") << QList<int>{0} << " Aktueller Schritt : 0" << QStringList{"16", "32", "48", "64"};
    QTest::newRow("64") << QList<int>{64} << " Aktueller Schritt : 64" << QStringList{"16", "32", "48", "64"};
    QTest::newRow("100") << QList<int>{100} << " Aktueller Schritt : 100"
                         << QStringList{"32", "64", "96", "128"};
    QTest::newRow("200") << QList<int>{200} << " Aktueller Schritt : 200"
                         << QStringList{"64", "128", "192", "256"};
    QTest::newRow("300") << QList<int>{300} << " Aktueller Schritt : 300"
                         << QStringList{"128", "256", "384", "512"};
    QTest::newRow("512") << QList<int>{512} << " Aktueller Schritt : 512"
                         << QStringList{"640", "768", "896", "1024"};
    QTest::newRow("1000") << QList<int>{1000} << " Aktueller Schritt : 1000"
                          << QStringList{"640", "768", "896", "1024"};
    QTest::newRow("1536") << QList<int>{1536} << " Aktueller Schritt : 1536"
                          << QStringList{"1664", "1792", "1920", "2048"};
    // A stage below 512 keeps the page in the heading, but its labels count from 0.
    QTest::newRow("1000 then 100") << QList<int>{1000, 100} << " Aktueller Schritt : 612"
                                   << QStringList{"32", "64", "96", "128"};
    QTest::newRow("-1") << QList<int>{-1} << " Aktueller Schritt : 4294967295"
                        << QStringList{"4294966912", "4294967040", "4294967168", "4294967296"};
    QTest::newRow("INT_MIN") << QList<int>{INT_MIN} << " Aktueller Schritt : 2147483648"
                             << QStringList{"2147483776", "2147483904", "2147484032", "2147484160"};
}

void TestZeitverlauf::beschriftungen()
{
    QFETCH(QList<int>, schritte);
    QFETCH(QString, ueberschrift);
    QFETCH(QStringList, marken);

    Zeitverlauf z;
    for (int s : schritte)
        z.getstep(s);
    QCOMPARE(z.ueberschrift(), ueberschrift);
    QCOMPARE(z.schrittbeschriftungen(), marken);
}

void TestZeitverlauf::achsenZeichenbefehle()
{
    Zeitverlauf z;
    Aufzeichnung aufzeichnung;
    {
        // The inner scope destroys the painter, ending painting before the recorded commands are
        // read.
        QPainter painter(&aufzeichnung);
        z.achsenzeichnen(&painter);
    }

    // Texts, in drawing order, at the start of their baselines.
    const QList<Befehl> texte = aufzeichnung.befehle(Befehl::Text);
    const QList<std::pair<QString, QPointF>> erwarteteTexte = {
        {" Aktueller Schritt : 0", {10, 14}},
        {" 0 %", {1, 237}},
        {" 25 %", {1, 187}},
        {" 50 %", {1, 137}},
        {" 75 %", {1, 87}},
        {"100 % ", {1, 37}},
        {"Schritt Nr.", {6, 248}},
        {"512", {537, 245}},
        {"128", {153, 245}},
        {"384", {409, 245}},
        {"256", {281, 245}},
    };
    QCOMPARE(texte.size(), erwarteteTexte.size());
    for (int i = 0; i < texte.size(); ++i) {
        QCOMPARE(texte[i].text, erwarteteTexte[i].first);
        QCOMPARE(texte[i].punkt, erwarteteTexte[i].second);
        QCOMPARE(texte[i].stift.color(), i == 0 ? QColor(128, 128, 0) : gitter);
    }

    // The black background over the whole picture, then the plot area.
    const QList<Befehl> rechtecke = aufzeichnung.befehle(Befehl::Rechteck);
    QCOMPARE(rechtecke.size(), 2);
    // The plot area spans x 33 .. 545 and y 33 .. 233, which sets the pixel coordinates every
    // later test uses.
    QCOMPARE(rechtecke[0].rechteck, QRectF(0, 0, 578, 266));
    QCOMPARE(rechtecke[0].pinsel.color(), schwarz);
    QCOMPARE(rechtecke[1].rechteck, QRectF(33, 33, 512, 200));
    QCOMPARE(rechtecke[1].pinsel.color(), plotflaeche);
    QCOMPARE(rechtecke[1].stift.color(), plotflaeche);

    // Horizontal lines bottom to top, then vertical lines: right, left, quarter, half, three quarters.
    const QList<Befehl> linien = aufzeichnung.befehle(Befehl::Linie);
    const QList<QLineF> erwarteteLinien = {
        {31, 232, 545, 232}, {31, 182, 545, 182}, {31, 132, 545, 132}, {31, 82, 545, 82},
        {31, 32, 545, 32},   {545, 233, 545, 33}, {33, 233, 33, 33},   {161, 233, 161, 33},
        {289, 233, 289, 33}, {417, 233, 417, 33},
    };
    QCOMPARE(linien.size(), erwarteteLinien.size());
    for (int i = 0; i < linien.size(); ++i) {
        QCOMPARE(linien[i].linie, erwarteteLinien[i]);
        QCOMPARE(linien[i].stift.color(), gitter);
        // A cosmetic pen keeps its width in device pixels under scaling, which
        // minimalgroesseSkaliert relies on.
        QVERIFY(linien[i].stift.isCosmetic());
    }
}

void TestZeitverlauf::achsenNachSeitenwechsel()
{
    Zeitverlauf z;
    // Step 512 opens page 1 at scale 512, so the labels become 512 + 128 .. 512 + 512 at unchanged
    // positions.
    z.getstep(512);
    Aufzeichnung aufzeichnung;
    {
        QPainter painter(&aufzeichnung);
        z.achsenzeichnen(&painter);
    }
    const QList<Befehl> texte = aufzeichnung.befehle(Befehl::Text);
    // Eleven texts: the heading, five percentages and "Schritt Nr." come first, so the step labels
    // sit at indices 7 .. 10.
    QCOMPARE(texte.size(), 11);
    QCOMPARE(texte[0].text, QStringLiteral(" Aktueller Schritt : 512"));
    const QList<std::pair<QString, QPointF>> marken = {
        {"1024", {537, 245}}, {"640", {153, 245}}, {"896", {409, 245}}, {"768", {281, 245}}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(texte[7 + i].text, marken[i].first);
        QCOMPARE(texte[7 + i].punkt, marken[i].second);
    }
}

void TestZeitverlauf::farbenDerFlaeche()
{
    Zeitverlauf z;
    z.show();
    QVERIFY(QTest::qWaitForWindowExposed(&z));
    QCOMPARE(z.size(), QSize(578, 266));
    z.repaint();
    // bild() holds the painted picture; toImage converts it for pixel access.
    const QImage bild = z.bild().toImage();

    // Inside the plot area, away from grid lines.
    for (const QPoint &p : {QPoint(100, 100), QPoint(40, 40), QPoint(540, 228), QPoint(300, 200)})
        QCOMPARE(farbe(bild, p.x(), p.y()), plotflaeche);
    // Grid lines.
    QCOMPARE(farbe(bild, 300, 132), gitter);
    QCOMPARE(farbe(bild, 300, 232), gitter);
    QCOMPARE(farbe(bild, 300, 32), gitter);
    QCOMPARE(farbe(bild, 161, 100), gitter);
    QCOMPARE(farbe(bild, 545, 100), gitter);
    QCOMPARE(farbe(bild, 33, 100), gitter);
    // Outside the plot area and away from any text.
    QCOMPARE(farbe(bild, 570, 100), schwarz);
    QCOMPARE(farbe(bild, 300, 20), schwarz);
    QCOMPARE(farbe(bild, 300, 260), schwarz);
    // No line before any step.
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            QVERIFY(farbe(bild, x, y) != gelb);
}

void TestZeitverlauf::wertErscheintAbDemNaechstenSchritt()
{
    Zeitverlauf z;
    z.show();
    QVERIFY(QTest::qWaitForWindowExposed(&z));

    // The share is set before step 10, so getstep(10) stores 0.375 at index 10.
    z.getinfected(37.5);
    z.getstep(10);
    QCOMPARE(z.wert(10), 0.375);
    z.repaint();
    // skala 64: 8 pixels per step, step 10 at x = 33 + 80 = 113; y = 75 is row 233 - 75 = 158.
    QCOMPARE(farbe(z.bild().toImage(), 113, 158), plotflaeche);
    // The points 0 .. 9 lie on the bottom edge of the plot area.
    QCOMPARE(farbe(z.bild().toImage(), 33 + 8 * 9, 233), gelb);

    // Only the next step makes the point of step 10 part of the drawn curve.
    z.getstep(11);
    z.repaint();
    const QImage bild = z.bild().toImage();
    QCOMPARE(farbe(bild, 113, 158), gelb);
    // The rows just above and below stay plot colour at that column.
    QCOMPARE(farbe(bild, 113, 157), plotflaeche);
    QCOMPARE(farbe(bild, 113, 159), plotflaeche);
    // The point of step 11, stored last, is not drawn yet: nothing right of step 10.
    for (int x = 114; x < 545; ++x)
        for (int y = 33; y < 234; ++y)
            QVERIFY(farbe(bild, x, y) != gelb);
}

void TestZeitverlauf::getinfectedAlleinMaltNicht()
{
    Zeitverlauf z;
    // The dialog is shown and painted first, so the counter sees only what getinfected causes.
    QVERIFY(gezeigtUndGemalt(z));

    Malzaehler zaehler;
    z.installEventFilter(&zaehler);
    z.getinfected(50.0);
    QCoreApplication::processEvents();
    // Gives any queued update time to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(zaehler.anzahl, 0);
    QCOMPARE(z.wert(0), 0.0);
}

void TestZeitverlauf::getstepMaltVerzoegert()
{
    Zeitverlauf z;
    QVERIFY(gezeigtUndGemalt(z));

    Malzaehler zaehler;
    z.installEventFilter(&zaehler);
    // Three steps in a row, each scheduling a deferred update.
    z.getstep(1);
    z.getstep(2);
    z.getstep(3);
    // Deferred: nothing painted inside the calls.
    QCOMPARE(zaehler.anzahl, 0);
    // QTRY_VERIFY runs the event loop until a paint arrives or its timeout passes.
    QTRY_VERIFY(zaehler.anzahl >= 1);
    // The scheduled repaints met in the queue.
    QCOMPARE(zaehler.anzahl, 1);
}

void TestZeitverlauf::verborgenWerdenWerteWeitergesammelt()
{
    Zeitverlauf z;
    Malzaehler zaehler;
    z.installEventFilter(&zaehler);

    schritte(z, 37.5, 1, 20);
    QCoreApplication::processEvents();
    QTest::qWait(20);
    QCOMPARE(zaehler.anzahl, 0);
    for (int i = 1; i <= 20; ++i)
        QCOMPARE(z.wert(i), 0.375);

    // Showing the dialog paints once, and that paint draws every value gathered while hidden.
    z.visibility(true);
    QVERIFY(QTest::qWaitForWindowExposed(&z));
    QTRY_VERIFY(zaehler.anzahl >= 1);
    const QImage bild = z.bild().toImage();
    // Points 1 .. 19 at y = 75, x = 33 + 8 i.
    for (int i = 1; i <= 19; ++i)
        QCOMPARE(farbe(bild, 33 + 8 * i, 158), gelb);
    // Midway between steps 5 and 6, both at 75, so the segment between equal values lies on row
    // 158.
    QCOMPARE(farbe(bild, 33 + 8 * 5 + 4, 158), gelb);
    // Step 20 was stored last, so x = 193 is not yet drawn.
    QCOMPARE(farbe(bild, 33 + 8 * 20, 158), plotflaeche);
}

void TestZeitverlauf::stufen_data()
{
    QTest::addColumn<int>("letzter");
    QTest::addColumn<int>("rechtsx");

    // Steps 1 .. letzter bring the share 37.5 %; the rightmost point drawn is
    // that of step letzter - 1, at (512 / skala) * (letzter - 1).
    QTest::newRow("64") << 64 << 33 + 8 * 63;
    QTest::newRow("65") << 65 << 33 + 4 * 64;
    QTest::newRow("128") << 128 << 33 + 4 * 127;
    QTest::newRow("129") << 129 << 33 + 2 * 128;
    QTest::newRow("256") << 256 << 33 + 2 * 255;
    QTest::newRow("257") << 257 << 33 + 256;
    QTest::newRow("511") << 511 << 33 + 510;
}

void TestZeitverlauf::stufen()
{
    QFETCH(int, letzter);
    QFETCH(int, rechtsx);

    Zeitverlauf z;
    z.show();
    QVERIFY(QTest::qWaitForWindowExposed(&z));
    schritte(z, 37.5, 1, letzter);
    z.repaint();
    const QImage bild = z.bild().toImage();

    int rechts = -1;
    // Keeps the last yellow column on row 158, the row of 37.5 %.
    for (int x = 0; x < bild.width(); ++x)
        if (farbe(bild, x, 158) == gelb)
            rechts = x;
    QCOMPARE(rechts, rechtsx);
    // The climb from step 0 (share 0) to step 1.
    QCOMPARE(farbe(bild, 33, 233), gelb);
}

void TestZeitverlauf::neueSeiteBeginntAmLetztenWert()
{
    Zeitverlauf z;
    z.show();
    QVERIFY(QTest::qWaitForWindowExposed(&z));
    // Steps 1 .. 511 at 50 %, then step 512 at 37.5 %: page 1, position 0, and startwert 100 taken
    // from the last value of page 0.
    schritte(z, 50.0, 1, 511);
    schritte(z, 37.5, 512, 512);
    QCOMPARE(z.zustand().startwert, 100);
    z.repaint();
    QImage bild = z.bild().toImage();
    for (int y = 33; y < 234; ++y)
        for (int x = 33; x < 546; ++x)
            QVERIFY2(farbe(bild, x, y) != gelb, "no segment on a new page before its second step");

    // The second step on the page joins startwert, at row 233 - 100 = 133, to the first value, at
    // row 233 - 75 = 158, at column 33.
    z.getstep(513);
    z.repaint();
    bild = z.bild().toImage();
    // From (0, 100) down to (0, 75): column 33, rows 133 .. 158.
    for (int y = 133; y <= 158; ++y)
        QCOMPARE(farbe(bild, 33, y), gelb);
    QVERIFY(farbe(bild, 33, 160) != gelb);
    QVERIFY(farbe(bild, 33, 131) != gelb);
    // Column 34 at the middle row must be free, so the join is vertical, not slanted.
    QVERIFY(farbe(bild, 34, 145) != gelb);
}

void TestZeitverlauf::minimalgroesseSkaliert()
{
    Zeitverlauf z;
    // A resize below the minimum is clamped to 478 x 166, while the picture keeps being drawn in
    // logical 578 x 266 coordinates.
    z.resize(300, 100); // below the minimum
    QCOMPARE(z.size(), QSize(478, 166));
    z.show();
    QVERIFY(QTest::qWaitForWindowExposed(&z));
    schritte(z, 37.5, 1, 20);
    z.repaint();
    const QImage bild = z.bild().toImage();

    // Logical picture coordinates to the dialog's pixels.
    const auto x = [](int logisch) { return logisch * 478 / 578; };
    const auto y = [](int logisch) { return logisch * 166 / 266; };

    // Plot area, away from lines and texts.
    for (const QPoint &p : {QPoint(100, 100), QPoint(60, 50), QPoint(530, 220), QPoint(300, 200)})
        QCOMPARE(farbe(bild, x(p.x()), y(p.y())), plotflaeche);
    // Right of and below the plot area, where the full-size picture is black.
    QCOMPARE(farbe(bild, x(565), y(100)), schwarz);
    QCOMPARE(farbe(bild, x(300), y(255)), schwarz);
    QCOMPARE(farbe(bild, x(300), y(20)), schwarz);

    // The right edge of the plot area moves from 545 to about 545 * 478 / 578 = 450.7.
    int rechterand = -1;
    for (int px = 0; px < 478; ++px)
        if (farbe(bild, px, y(150)) == plotflaeche)
            rechterand = px;
    QVERIFY2(qAbs(rechterand - 449) <= 1, qPrintable(QString::number(rechterand)));
    // The bottom edge moves from 233 to about 233 * 166 / 266 = 145.4, the top from 33 to 20.6.
    int oben = -1, unten = -1;
    for (int py = 0; py < 166; ++py)
        if (farbe(bild, x(350), py) == plotflaeche) {
            if (oben < 0)
                oben = py;
            unten = py;
        }
    QVERIFY2(qAbs(oben - 21) <= 1, qPrintable(QString::number(oben)));
    QVERIFY2(qAbs(unten - 145) <= 1, qPrintable(QString::number(unten)));

    // Grid lines stay one full-coloured pixel wide: the half line (logical x 289) and the 50 % line
    // (logical row 132).
    bool senkrecht = false, waagerecht = false;
    // A tolerance of one pixel either side, because scaling can shift a line's position but the
    // cosmetic pen keeps its width.
    for (int d = -1; d <= 1; ++d) {
        senkrecht = senkrecht || farbe(bild, x(289) + d, y(100)) == gitter;
        waagerecht = waagerecht || farbe(bild, x(350), y(132) + d) == gitter;
    }
    QVERIFY(senkrecht);
    QVERIFY(waagerecht);

    // The line at logical row 158 lies near row 158 * 166 / 266 = 98.6 across the points 1 .. 19.
    for (int i = 2; i <= 18; ++i) {
        const int px = x(33 + 8 * i);
        bool gefunden = false;
        // Rows 97 .. 100 bracket 98.6 to allow for rounding in the scaled drawing.
        for (int py = 97; py <= 100; ++py)
            gefunden = gefunden || farbe(bild, px, py) == gelb;
        QVERIFY2(gefunden, qPrintable(QStringLiteral("no line in column %1").arg(px)));
    }
    // Nothing yellow beyond the last drawn point (step 19 at logical x 185).
    for (int px = x(190); px < 478; ++px)
        for (int py = 0; py < 166; ++py)
            QVERIFY(farbe(bild, px, py) != gelb);
}

QTEST_MAIN(TestZeitverlauf)
#include "test_zeitverlauf.moc"
