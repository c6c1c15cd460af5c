// The territory widget on its own: slots and their signals, resets, the
// picture it paints and editing with the mouse.

#include "flaechenhilfe.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <sstream>

using namespace hilfe;

namespace {

std::unique_ptr<Fuchsflaeche> neueFlaeche()
{
    return std::make_unique<Fuchsflaeche>(nullptr, nullptr, 250, 100, 4);
}

// A widget on screen, painted once, so repaint() runs paintEvent at once.
std::unique_ptr<Fuchsflaeche> gezeigteFlaeche()
{
    auto w = neueFlaeche();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return w;
}

} // namespace

class TestFuchsflaeche : public QObject
{
    Q_OBJECT

private slots:
    // One line of the progress table: step, P, Q, B, count share, further.
    void protokoll_data();
    void protokoll();
    void frischesWidget();
    void korrekturen_data();
    void korrekturen();
    void fernAusMeldetNull();
    void resetsUndDebugslot();
    void haltImFernschritt_data();
    void haltImFernschritt();

    void ersteZeichnungNachReset_data();
    void ersteZeichnungNachReset();
    void gleicheGitterFuellenNichtsAberStreifen();
    void einzelneAenderungUndMarkierung();
    void fremderWertBleibtStehen_data();
    void fremderWertBleibtStehen();
    void profillinie_data();
    void profillinie();
    void streifenfarben();
    void laufZeichnetNurMitVisualisierung_data();
    void laufZeichnetNurMitVisualisierung();
    void nachAusgelassenenSchritten();
    void laufSendetNurGeaendertes();

    void druecken_data();
    void druecken();
    void rechtsZiehenTrifftNurGemeldetePunkte();
    void zweiterKnopfBeendetMalen();
    void ausserhalbDesGittersNichts_data();
    void ausserhalbDesGittersNichts();
    void loslassenAendertNichts();
    void doppelklickWirktWieDruck();
};

void TestFuchsflaeche::frischesWidget()
{
    auto w = neueFlaeche();
    QCOMPARE(w->minimumSize(), QSize(1000, 462));
    QCOMPARE(w->maximumSize(), QSize(1000, 462));
    QCOMPARE(w->bild().size(), QSize(1000, 462));
    const Fuchsmodell &m = w->modell();
    QVERIFY(m.aistaktuell);
    QCOMPARE(m.schrittzahl, 0u);
    QVERIFY(!w->laeuft());
    for (int **g : {m.gitterA, m.gitterB})
        for (int x = 0; x < 250; ++x)
            for (int y = 0; y < 100; ++y)
                QCOMPARE(g[x][y], 0);
    // Nothing painted yet: the first paint must be a full one.
    QVERIFY(w->allesNeu());
    QCOMPARE(w->malModus(), -1);
}

// The partner value is set first, then the value under test; the expected
// results follow from "correct when v + partner >= 1000, to (1 - partner) *
// 1000 truncated".
void TestFuchsflaeche::korrekturen_data()
{
    QTest::addColumn<char>("partner");
    QTest::addColumn<int>("partnerwert");
    QTest::addColumn<int>("wert");
    QTest::addColumn<int>("gespeichert");
    QTest::addColumn<int>("signal"); // -1: no correction signal

    QTest::newRow("Q 150, B 850: sum of exactly 1000 corrects") << 'Q' << 150 << 850 << 850 << 850;
    QTest::newRow("Q 150, B 849: below 1000") << 'Q' << 150 << 849 << 849 << -1;
    QTest::newRow("Q 700, B 900 lands below 300") << 'Q' << 700 << 900 << 299 << 299;
    QTest::newRow("B 800, Q 250") << 'B' << 800 << 250 << 199 << 199;
    QTest::newRow("B 800, Q 200") << 'B' << 800 << 200 << 199 << 199;
    QTest::newRow("B 800, Q 199") << 'B' << 800 << 199 << 199 << -1;
    QTest::newRow("B 1000, Q 0") << 'B' << 1000 << 0 << 0 << 0;
}

void TestFuchsflaeche::korrekturen()
{
    QFETCH(char, partner);
    QFETCH(int, partnerwert);
    QFETCH(int, wert);
    QFETCH(int, gespeichert);
    QFETCH(int, signal);

    auto w = neueFlaeche();
    if (partner == 'Q')
        w->genesenaendern(partnerwert);
    else
        w->sterbenaendern(partnerwert);
    QSignalSpy b(w.get(), &Fuchsflaeche::BKorrektur);
    QSignalSpy q(w.get(), &Fuchsflaeche::QKorrektur);

    if (partner == 'Q')
        w->sterbenaendern(wert);
    else
        w->genesenaendern(wert);

    QSignalSpy &korrektur = partner == 'Q' ? b : q;
    QSignalSpy &andere = partner == 'Q' ? q : b;
    const double gesetzt = partner == 'Q' ? w->modell().b : w->modell().q;
    const double unberuehrt = partner == 'Q' ? w->modell().q : w->modell().b;
    QCOMPARE(gesetzt, gespeichert * 0.001);
    QCOMPARE(unberuehrt, partnerwert * 0.001);
    QCOMPARE(andere.count(), 0);
    if (signal < 0) {
        QCOMPARE(korrektur.count(), 0);
    } else {
        QCOMPARE(korrektur.count(), 1);
        QCOMPARE(korrektur.at(0).at(0).toInt(), signal);
    }
}

void TestFuchsflaeche::fernAusMeldetNull()
{
    auto w = neueFlaeche();
    QSignalSpy spy(w.get(), &Fuchsflaeche::fernfortschritt);
    w->fernaendern(false);
    w->fernaendern(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    QVERIFY(!w->modell().fern);
    w->fernaendern(true);
    QCOMPARE(spy.count(), 2);
    QVERIFY(w->modell().fern);
}

void TestFuchsflaeche::resetsUndDebugslot()
{
    auto w = neueFlaeche();
    Fuchsmodell &m = w->modell();
    // Leave traces that a reset must wipe: a stepped counter, edits in both
    // grids, the other grid current.
    m.schrittzahl = 7;
    beideSetzen(m, 100, 50, 2);
    m.gitterB[3][3] = Fuchsmodell::markierung;
    m.aistaktuell = false;

    QSignalSpy schritte(w.get(), &Fuchsflaeche::schrittzahlsenden);
    QSignalSpy anteil(w.get(), &Fuchsflaeche::anteilinfizierter);
    w->besetzen2();
    QCOMPARE(schritte.count(), 1);
    QCOMPARE(schritte.at(0).at(0).toInt(), 0);
    // The share of the reset grid: 100 of 25,000 territories.
    QCOMPARE(anteil.count(), 1);
    QCOMPARE(anteil.at(0).at(0).toDouble(), 0.4);
    QCOMPARE(m.schrittzahl, 0u);
    QVERIFY(m.aistaktuell);
    for (int **g : {m.gitterA, m.gitterB})
        for (int x = 0; x < 250; ++x)
            for (int y = 0; y < 100; ++y)
                QCOMPARE(g[x][y], x == 0 ? 1 : 0);

    w->besetzen();
    QCOMPARE(schritte.count(), 2);
    QCOMPARE(anteil.count(), 2);
    QCOMPARE(anteil.at(1).at(0).toDouble(), 0.0);
    for (int **g : {m.gitterA, m.gitterB})
        QCOMPARE(g[0][42], 0);

    // Two flips of the selector lead back.
    m.gitterB[5][5] = 2;
    w->debugslot();
    QVERIFY(!m.aistaktuell);
    QCOMPARE(m.aktuell()[5][5], 2);
    w->debugslot();
    QVERIFY(m.aistaktuell);
    QCOMPARE(m.aktuell()[5][5], 0);
}

void TestFuchsflaeche::haltImFernschritt_data()
{
    QTest::addColumn<QString>("aktion"); // done at the pass's first quarter
    QTest::newRow("Stop") << "stopp";
    QTest::newRow("Global Health") << "besetzen";
    QTest::newRow("Infected Line") << "besetzen2";
    QTest::newRow("Quit") << "quitnow";
    // The fixture's check: a pass that goes on reports on and writes on.
    QTest::newRow("nothing") << "";
}

// Whatever ends a run during a long-range pass ends the pass before its
// next column: from the progress report of the first quarter (column 62 of
// 250, (1 + 6200) / 250 = 24 %) on, nothing is reported and nothing written.
void TestFuchsflaeche::haltImFernschritt()
{
    QFETCH(QString, aktion);
    auto w = neueFlaeche();
    std::ostringstream protokoll;
    w->setProtokollstrom(protokoll);
    w->ansteckenaendern(400);
    w->sterbenaendern(800);
    w->genesenaendern(150);
    w->migaendern(8);
    w->maxdistaendern(60);
    w->wanderperiodeaendern(1); // a pass after the first step
    w->fernaendern(true);
    Fuchsmodell &m = w->modell();
    // Every state in every column, so that walkers change territories
    // wherever they go.
    for (int x = 0; x < 250; ++x)
        for (int y = 0; y < 100; ++y)
            beideSetzen(m, x, y, (x + 2 * y) % 3);

    QList<int> berichte;
    std::vector<int> beimHalt;
    connect(w.get(), &Fuchsflaeche::fernfortschritt, w.get(), [&](int prozent) {
        berichte.append(prozent);
        if (prozent == 24) {
            if (!aktion.isEmpty())
                QMetaObject::invokeMethod(w.get(), qPrintable(aktion));
            beimHalt = gitterkopie(m);
        }
        if (prozent == 99)
            w->stopp(); // only when the pass went on: at its last report
    });
    w->los();

    QVERIFY(!beimHalt.empty());
    if (aktion.isEmpty()) {
        QCOMPARE(berichte, QList<int>({0, 24, 49, 74, 99}));
        QVERIFY(gitterkopie(m) != beimHalt);
    } else {
        // A reset shows the progress at 0 again.
        QCOMPARE(berichte, aktion.startsWith("besetzen") ? QList<int>({0, 24, 0}) : QList<int>({0, 24}));
        QVERIFY(gitterkopie(m) == beimHalt);
        QCOMPARE(m.schrittzahl, aktion.startsWith("besetzen") ? 0u : 1u);
    }
}

// ---- painting ------------------------------------------------------------------

void TestFuchsflaeche::ersteZeichnungNachReset_data()
{
    QTest::addColumn<bool>("linie");
    QTest::newRow("besetzen") << false;
    QTest::newRow("besetzen2") << true;
}

void TestFuchsflaeche::ersteZeichnungNachReset()
{
    QFETCH(bool, linie);
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    Fuchsmodell &m = w->modell();

    // Everything dead in both grids, and a full redraw: the picture is black.
    alleSetzen(m, Fuchsmodell::tot);
    w->sichtbarkeitaendern(true);
    QVERIFY(!w->allesNeu());
    for (int x = 0; x < 250; ++x)
        for (int y = 0; y < 100; ++y)
            QVERIFY(quadratIst(w->bild(), x, y, schwarz));

    // The reset writes both grids alike, so only the full-redraw request
    // can bring the new states onto the picture.
    if (linie)
        w->besetzen2();
    else
        w->besetzen();
    QVERIFY(!w->allesNeu());
    for (int x = 0; x < 250; ++x)
        for (int y = 0; y < 100; ++y)
            QVERIFY2(quadratIst(w->bild(), x, y, linie && x == 0 ? gelb : gruen),
                     qPrintable(QStringLiteral("territory %1,%2").arg(x).arg(y)));
}

void TestFuchsflaeche::gleicheGitterFuellenNichtsAberStreifen()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    Fuchsmodell &m = w->modell();
    w->besetzen();
    QVERIFY(quadratIst(w->bild(), 200, 5, gruen));
    QVERIFY(w->bild().pixel(800, 461) != cyan);

    // Infected in both grids: the square keeps its green, but the profile
    // of column 200 (x = 800) already counts it and rises to row 461.
    beideSetzen(m, 200, 5, Fuchsmodell::infiziert);
    w->repaint();
    QVERIFY(quadratIst(w->bild(), 200, 5, gruen));
    QCOMPARE(w->bild().pixel(800, 461), cyan);
}

void TestFuchsflaeche::einzelneAenderungUndMarkierung()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    Fuchsmodell &m = w->modell();
    w->besetzen();
    const QImage vorher = w->bild().copy(0, 0, 1000, 400);

    // One territory 0 -> 1 between the grids: exactly its square turns yellow.
    m.aktuell()[7][3] = Fuchsmodell::infiziert;
    w->repaint();
    QImage erwartet = vorher;
    for (int y = 12; y < 16; ++y)
        for (int x = 28; x < 32; ++x)
            erwartet.setPixel(x, y, gelb);
    QCOMPARE(w->bild().copy(0, 0, 1000, 400), erwartet);

    // Same state in both grids is not redrawn, the marker forces it.
    beideSetzen(m, 8, 8, Fuchsmodell::tot);
    w->repaint();
    QVERIFY(quadratIst(w->bild(), 8, 8, gruen));
    m.anderes()[8][8] = Fuchsmodell::markierung;
    w->repaint();
    QVERIFY(quadratIst(w->bild(), 8, 8, schwarz));
}

void TestFuchsflaeche::fremderWertBleibtStehen_data()
{
    QTest::addColumn<int>("wert");
    QTest::newRow("marker") << Fuchsmodell::markierung;
    QTest::newRow("-1") << -1;
    QTest::newRow("3") << 3;
    QTest::newRow("large") << 1000000;
}

void TestFuchsflaeche::fremderWertBleibtStehen()
{
    QFETCH(int, wert);
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    Fuchsmodell &m = w->modell();
    beideSetzen(m, 12, 34, Fuchsmodell::infiziert);
    w->sichtbarkeitaendern(true);
    QVERIFY(quadratIst(w->bild(), 12, 34, gelb));

    beideSetzen(m, 12, 34, wert);
    w->sichtbarkeitaendern(true); // full redraw
    QVERIFY(quadratIst(w->bild(), 12, 34, gelb));
    QVERIFY(quadratIst(w->bild(), 12, 35, gruen));
}

// Row of the profile point: 462 - 2 * 60 * f / 250, truncated.
void TestFuchsflaeche::profillinie_data()
{
    QTest::addColumn<int>("infiziert");
    QTest::addColumn<int>("zeile"); // 462: below the picture, nothing drawn
    QTest::newRow("0") << 0 << 462;
    QTest::newRow("1") << 1 << 461;
    QTest::newRow("50") << 50 << 438;
    QTest::newRow("100") << 100 << 414;
}

void TestFuchsflaeche::profillinie()
{
    QFETCH(int, infiziert);
    QFETCH(int, zeile);
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    Fuchsmodell &m = w->modell();
    // Column 200, x = 800, well clear of the strip's texts. Dead and marked
    // territories in the same column must not count.
    for (int y = 0; y < 100; ++y)
        beideSetzen(m, 200, y, y < infiziert ? Fuchsmodell::infiziert : Fuchsmodell::tot);
    if (infiziert < 100)
        m.aktuell()[200][99] = Fuchsmodell::markierung;
    w->repaint();

    const QImage &bild = w->bild();
    // The line comes from row 462 at x = 796 and goes back to it at x = 804,
    // so the column's highest cyan pixel is the point itself.
    int hoechste = 462;
    for (int y = 402; y < 462; ++y)
        if (bild.pixel(800, y) == cyan) {
            hoechste = y;
            break;
        }
    QCOMPARE(hoechste, zeile);
    if (zeile < 462) {
        // The neighbouring columns lie on row 462; between them the line
        // passes every row from the point down.
        for (int y = zeile; y < 462; ++y) {
            bool getroffen = false;
            for (int x = 796; x <= 804; ++x)
                getroffen = getroffen || bild.pixel(x, y) == cyan;
            QVERIFY2(getroffen, qPrintable(QStringLiteral("row %1").arg(y)));
        }
    }
}

void TestFuchsflaeche::streifenfarben()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    w->besetzen();
    const QImage &bild = w->bild();
    for (int x : {400, 700, 999}) {
        QCOMPARE(bild.pixel(x, 399), gruen);
        QCOMPARE(bild.pixel(x, 400), grau);
        QCOMPARE(bild.pixel(x, 401), grau);
        QCOMPARE(bild.pixel(x, 402), dunkelblau);
        QCOMPARE(bild.pixel(x, 432), dunkelblau);
        QCOMPARE(bild.pixel(x, 461), dunkelblau);
    }
    // The 50 % tick: a white outline at the left edge, row 432.
    QCOMPARE(bild.pixel(0, 432), qRgb(255, 255, 255));
}

void TestFuchsflaeche::laufZeichnetNurMitVisualisierung_data()
{
    QTest::addColumn<bool>("sichtbar");
    QTest::addColumn<bool>("quit"); // the run ends through quitnow, not stopp
    QTest::addColumn<qint64>("abstand"); // least time between two paints, ns
    QTest::addColumn<int>("mindestens"); // paints during the 20 steps
    QTest::addColumn<int>("hoechstens");
    const qint64 stunde = 3600'000'000'000;
    QTest::newRow("on, every step") << true << false << qint64{0} << 20 << 20;
    // The reset's paint has just been made: within the hour nothing more.
    QTest::newRow("on, once an hour") << true << false << stunde << 0 << 0;
    QTest::newRow("off, Stop") << false << false << qint64{0} << 0 << 0;
    QTest::newRow("off, Quit") << false << true << qint64{0} << 0 << 0;
}

// During a run the grid is drawn only with the visualisation on, at most
// once per frame; however the run ends, one full paint brings the picture
// up to the grid.
void TestFuchsflaeche::laufZeichnetNurMitVisualisierung()
{
    QFETCH(bool, sichtbar);
    QFETCH(bool, quit);
    QFETCH(qint64, abstand);
    QFETCH(int, mindestens);
    QFETCH(int, hoechstens);
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    std::ostringstream protokoll;
    w->setProtokollstrom(protokoll);
    w->ansteckenaendern(400);
    w->sterbenaendern(800);
    w->genesenaendern(150);
    w->fernaendern(false); // the long-range pass repaints on its own
    w->sichtbarkeitaendern(sichtbar);
    QCOMPARE(w->sichtbarkeit(), sichtbar);
    w->bildabstandSetzen(abstand);
    w->besetzen2();
    // Dead in both grids while the picture still shows it healthy: only a
    // full drawing can bring it up.
    beideSetzen(w->modell(), 100, 50, Fuchsmodell::tot);

    Malzaehler zaehler;
    w->installEventFilter(&zaehler);
    int imLauf = -1;
    connect(w.get(), &Fuchsflaeche::schrittzahlsenden, w.get(), [&](int n) {
        if (n >= 20) {
            imLauf = zaehler.anzahl;
            quit ? w->quitnow() : w->stopp();
        }
    });
    w->los();
    QCOMPARE(w->modell().schrittzahl, 20u);
    QVERIFY2(imLauf >= mindestens && imLauf <= hoechstens, qPrintable(QString::number(imLauf)));
    QCOMPARE(zaehler.anzahl, imLauf + 1);
    // By step 20 the front has moved on: the picture of the reset grid
    // would be wrong in many squares.
    const Fuchsmodell &m = w->modell();
    int geaendert = 0;
    for (int x = 0; x < 250; ++x)
        for (int y = 0; y < 100; ++y)
            geaendert += m.aktuell()[x][y] != (x == 0 ? Fuchsmodell::infiziert : Fuchsmodell::gesund);
    QVERIFY(geaendert > 200);
    const QRgb farben[] = {gruen, gelb, schwarz};
    for (int x = 0; x < 250; ++x)
        for (int y = 0; y < 100; ++y)
            QVERIFY2(quadratIst(w->bild(), x, y, farben[m.aktuell()[x][y]]),
                     qPrintable(QStringLiteral("territory %1,%2").arg(x).arg(y)));
}

// A paint after steps that were not shown fills every square that changed
// since the last paint, not only those of the last step: the picture shows
// the grid.
void TestFuchsflaeche::nachAusgelassenenSchritten()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    std::ostringstream protokoll;
    w->setProtokollstrom(protokoll);
    w->ansteckenaendern(400);
    w->sterbenaendern(800);
    w->genesenaendern(150);
    w->fernaendern(false);
    w->bildabstandSetzen(0);
    w->besetzen2();
    Fuchsmodell &m = w->modell();
    const qint64 stunde = 3600'000'000'000;

    // Steps 1 to 3 painted, the paints of steps 4 to 12 left out, step 13
    // painted: its paint (before the step, so the grid of step 12) is the
    // one checked, at the signal of step 13, which follows it. The front
    // moves every step, so squares changed in steps 4 to 11 and not in 12
    // are many.
    int falsch = -1;
    connect(w.get(), &Fuchsflaeche::schrittzahlsenden, w.get(), [&](int n) {
        if (n == 3)
            w->bildabstandSetzen(stunde);
        if (n == 12)
            w->bildabstandSetzen(0);
        if (n == 13) {
            w->stopp();
            const QRgb farben[] = {gruen, gelb, schwarz};
            falsch = 0;
            for (int x = 0; x < 250; ++x)
                for (int y = 0; y < 100; ++y)
                    falsch += !quadratIst(w->bild(), x, y, farben[m.aktuell()[x][y]]);
        }
    });
    w->los();
    QCOMPARE(falsch, 0);
}

// A run's paint sends the window system what changed: the squares the last
// step changed and the strip, the first and the last paint everything.
// With P = 1 and neither death nor recovery, a single infected territory
// grows by one ring per step.
void TestFuchsflaeche::laufSendetNurGeaendertes()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    std::ostringstream protokoll;
    w->setProtokollstrom(protokoll);
    w->ansteckenaendern(1000);
    w->sterbenaendern(0);
    w->genesenaendern(0);
    w->fernaendern(false);
    w->bildabstandSetzen(0);
    w->besetzen();
    beideSetzen(w->modell(), 100, 50, Fuchsmodell::infiziert);

    struct Bereiche : QObject
    {
        QList<QRegion> liste;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                liste << static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } bereiche;
    w->installEventFilter(&bereiche);
    connect(w.get(), &Fuchsflaeche::schrittzahlsenden, w.get(), [&](int n) {
        if (n == 3)
            w->stopp();
    });
    w->los();

    const QRegion alles(0, 0, 1000, 462), streifen(0, 400, 1000, 62);
    // Before step k the ring of radius k - 1 around (100, 50), 4 pixels a
    // territory.
    const auto ring = [](int r) { return QRegion(4 * (100 - r), 4 * (50 - r), 4 * (2 * r + 1), 4 * (2 * r + 1)); };
    const QList<QRegion> erwartet{alles, ring(1) + streifen, ring(2) + streifen, alles};
    QCOMPARE(bereiche.liste, erwartet);
}

// ---- mouse ---------------------------------------------------------------------

void TestFuchsflaeche::druecken_data()
{
    QTest::addColumn<Qt::MouseButton>("knopf");
    QTest::addColumn<int>("gemalt");  // state the picture shows before the press
    QTest::addColumn<int>("zustand"); // state in both grids at the press
    QTest::addColumn<int>("danach");  // current grid after the press
    QTest::addColumn<int>("anderes"); // other grid after the press
    QTest::addColumn<int>("modus");
    QTest::addColumn<QRgb>("farbe");

    QTest::newRow("left infects") << Qt::LeftButton << 0 << 0 << 1 << -999 << 1 << gelb;
    QTest::newRow("middle heals") << Qt::MiddleButton << 2 << 1 << 0 << -999 << 0 << gruen;
    // Dead already, and the picture is stale: the marker makes it repaint.
    QTest::newRow("right on dead") << Qt::RightButton << 1 << 2 << 2 << -999 << 2 << schwarz;
    QTest::newRow("other button") << Qt::BackButton << 0 << 0 << 0 << 0 << -1 << gruen;
}

void TestFuchsflaeche::druecken()
{
    QFETCH(Qt::MouseButton, knopf);
    QFETCH(int, gemalt);
    QFETCH(int, zustand);
    QFETCH(int, danach);
    QFETCH(int, anderes);
    QFETCH(int, modus);
    QFETCH(QRgb, farbe);

    auto w = gezeigteFlaeche();
    QVERIFY(w);
    Fuchsmodell &m = w->modell();
    beideSetzen(m, 2, 2, gemalt);
    w->sichtbarkeitaendern(true);
    beideSetzen(m, 2, 2, zustand);
    const QImage vorher = w->bild();

    maus(w.get(), QEvent::MouseButtonPress, QPointF(10, 10), knopf, knopf);
    QCOMPARE(m.aktuell()[2][2], danach);
    QCOMPARE(m.anderes()[2][2], anderes);
    QCOMPARE(w->malModus(), modus);
    QCOMPARE(w->mausX(), 2);
    QCOMPARE(w->mausY(), 2);
    // Painted inside the handler: no event has been processed since.
    QVERIFY(quadratIst(w->bild(), 2, 2, farbe));
    for (auto [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}})
        QCOMPARE(w->bild().pixel(4 * x, 4 * y), vorher.pixel(4 * x, 4 * y));
    QCOMPARE(m.aktuell()[3][2], 0);
    QCOMPARE(m.anderes()[3][2], 0);
}

void TestFuchsflaeche::rechtsZiehenTrifftNurGemeldetePunkte()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    Fuchsmodell &m = w->modell();
    maus(w.get(), QEvent::MouseButtonPress, QPointF(0, 1), Qt::RightButton, Qt::RightButton);
    for (int x : {13, 26, 39})
        maus(w.get(), QEvent::MouseMove, QPointF(x, 1), Qt::NoButton, Qt::RightButton);
    QCOMPARE(w->mausX(), 9);
    QCOMPARE(w->mausY(), 0);
    for (int x = 0; x < 12; ++x) {
        const bool getroffen = x % 3 == 0 && x <= 9;
        QCOMPARE(m.aktuell()[x][0], getroffen ? 2 : 0);
        QCOMPARE(m.anderes()[x][0], getroffen ? -999 : 0);
        QCOMPARE(m.aktuell()[x][1], 0);
    }
    // The moves ask for deferred paints; once they have run the squares show.
    QCoreApplication::processEvents();
    for (int x = 0; x < 12; ++x)
        QVERIFY(quadratIst(w->bild(), x, 0, x % 3 == 0 && x <= 9 ? schwarz : gruen));
}

void TestFuchsflaeche::zweiterKnopfBeendetMalen()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    Fuchsmodell &m = w->modell();
    const Qt::MouseButtons beide = Qt::LeftButton | Qt::RightButton;
    maus(w.get(), QEvent::MouseButtonPress, QPointF(2, 6), Qt::LeftButton, Qt::LeftButton);
    maus(w.get(), QEvent::MouseMove, QPointF(6, 6), Qt::NoButton, Qt::LeftButton);
    maus(w.get(), QEvent::MouseButtonPress, QPointF(10, 6), Qt::RightButton, beide);
    maus(w.get(), QEvent::MouseButtonRelease, QPointF(10, 6), Qt::RightButton, Qt::LeftButton);
    QCOMPARE(w->malModus(), -1);
    const auto nachRelease = gitterkopie(m);
    maus(w.get(), QEvent::MouseMove, QPointF(14, 6), Qt::NoButton, Qt::LeftButton);
    maus(w.get(), QEvent::MouseMove, QPointF(18, 6), Qt::NoButton, Qt::LeftButton);

    QCOMPARE(m.aktuell()[0][1], 1);
    QCOMPARE(m.aktuell()[1][1], 1);
    QCOMPARE(m.aktuell()[2][1], 2);
    QVERIFY(gitterkopie(m) == nachRelease);
    QCOMPARE(m.aktuell()[3][1], 0);
    QCOMPARE(m.aktuell()[4][1], 0);
}

void TestFuchsflaeche::ausserhalbDesGittersNichts_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::newRow("strip top") << QPointF(500, 400);
    QTest::newRow("strip bottom") << QPointF(500, 461);
    QTest::newRow("just left") << QPointF(-0.5, 10);
    QTest::newRow("left, truncates to column 0") << QPointF(-3, 10);
    QTest::newRow("above, truncates to row 0") << QPointF(10, -3);
    QTest::newRow("far up left") << QPointF(-50, -50);
    QTest::newRow("right edge") << QPointF(1000, 10);
    QTest::newRow("below widget") << QPointF(10, 462);
    QTest::newRow("far down right") << QPointF(5000, 5000);
}

void TestFuchsflaeche::ausserhalbDesGittersNichts()
{
    QFETCH(QPointF, pos);
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    const Fuchsmodell &m = w->modell();

    // A drag that starts on (10, 10) and leaves the grid.
    maus(w.get(), QEvent::MouseButtonPress, QPointF(41, 41), Qt::RightButton, Qt::RightButton);
    const auto vorher = gitterkopie(m);
    maus(w.get(), QEvent::MouseMove, pos, Qt::NoButton, Qt::RightButton);
    QVERIFY(gitterkopie(m) == vorher);
    QCOMPARE(w->mausX(), 10);
    QCOMPARE(w->mausY(), 10);
    maus(w.get(), QEvent::MouseButtonRelease, pos, Qt::RightButton, Qt::NoButton);

    // A press there, with each button.
    for (Qt::MouseButton knopf : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        maus(w.get(), QEvent::MouseButtonPress, pos, knopf, knopf);
        QVERIFY(gitterkopie(m) == vorher);
        QCOMPARE(w->mausX(), 10);
        QCOMPARE(w->mausY(), 10);
        maus(w.get(), QEvent::MouseButtonRelease, pos, knopf, Qt::NoButton);
    }
}

void TestFuchsflaeche::loslassenAendertNichts()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    const Fuchsmodell &m = w->modell();
    maus(w.get(), QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(w->malModus(), 1);
    const auto vorher = gitterkopie(m);
    maus(w.get(), QEvent::MouseButtonRelease, QPointF(50, 70), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(w->malModus(), -1);
    QCOMPARE(w->mausX(), 2);
    QCOMPARE(w->mausY(), 2);
    QVERIFY(gitterkopie(m) == vorher);
}

void TestFuchsflaeche::doppelklickWirktWieDruck()
{
    auto w = gezeigteFlaeche();
    QVERIFY(w);
    const Fuchsmodell &m = w->modell();
    maus(w.get(), QEvent::MouseButtonDblClick, QPointF(21, 22), Qt::RightButton, Qt::RightButton);
    QCOMPARE(m.aktuell()[5][5], 2);
    QCOMPARE(m.anderes()[5][5], -999);
    QCOMPARE(w->malModus(), 2);
    QCOMPARE(w->mausX(), 5);
    QVERIFY(quadratIst(w->bild(), 5, 5, schwarz));
}

void TestFuchsflaeche::protokoll_data()
{
    QTest::addColumn<int>("schritt");
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<int>("weiteres");
    QTest::addColumn<int>("q");
    QTest::addColumn<QString>("zeile");
    QTest::newRow("Voreinstellung") << 3 << 0 << 0 << 150 << "3\t0.4\t0.15\t0.8\t0\t0\n";
    QTest::newRow("korrigiertes Q") << 6 << 0 << 0 << 200 << "6\t0.4\t0.199\t0.8\t0\t0\n";
    QTest::newRow("Anzahl und Weiteres") << 9 << 12500 << 7 << 1 << "9\t0.4\t0.001\t0.8\t0.5\t7\n";
}

void TestFuchsflaeche::protokoll()
{
    QFETCH(int, schritt);
    QFETCH(int, anzahl);
    QFETCH(int, weiteres);
    QFETCH(int, q);
    QFETCH(QString, zeile);

    Fuchsmodell m(250, 100, -1);
    m.ansteckenaendern(400);
    m.sterbenaendern(800);
    m.genesenaendern(q);
    std::ostringstream aus;
    Fuchsflaeche::protokollzeile(aus, m, schritt, anzahl, weiteres);
    QCOMPARE(QString::fromStdString(aus.str()), zeile);
}

QTEST_MAIN(TestFuchsflaeche)
#include "test_fuchsflaeche.moc"
