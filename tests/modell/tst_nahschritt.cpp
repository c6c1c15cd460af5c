// The local step: one generation of the neighbourhood rule over the grid.

#include "fuchsmodell.h"
#include "gitterhilfe.h"
#include "zufall.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// A model for the local step alone: no long-range pass.
struct Nahmodell
{
    Fuchsmodell m;
    // The seed defaults to −1; tests that replay the draws pass their own seed and run a separate
    // copy of it.
    Nahmodell(int spalten, int zeilen, std::int32_t saat = -1) : m(spalten, zeilen, saat)
    {
        m.fern = false;
    }
};

// Turns a row's code into a threshold relative to the draw r: "r" is r itself, "r+" the next
// double above it so that r lies strictly below, "r/2" half of it, anything else a literal such as
// "0".
double schwelle(const QString &code, double r)
{
    if (code == "r")
        return r;
    if (code == "r+")
        return std::nextafter(r, 2.0);
    if (code == "r/2")
        return r / 2;
    return code.toDouble();
}

} // namespace

class TstNahschritt : public QObject
{
    Q_OBJECT

private slots:
    void sichereRegeln_data();
    void sichereRegeln();
    void schwellen_data();
    void schwellen();
    void ringe_data();
    void ringe();
    void keinerBleibtInfiziert_data();
    void keinerBleibtInfiziert();
    void nachbarn_data();
    void nachbarn();
    void ziehungen_data();
    void ziehungen();
    void nachgespielt_data();
    void nachgespielt();
    void randWieNachbarn_data();
    void randWieNachbarn();
};

// Rows over the same 6 × 4 start grid, written row by row: with P = 1 each healthy territory
// touching an infected one falls ill, with B = 1 each infected one dies, with Q = 1 it heals; dead
// ones stay.
void TstNahschritt::sichereRegeln_data()
{
    // Probabilities of 0 and 1 make every outcome certain.
    QTest::addColumn<bool>("periodisch");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("q");
    QTest::addColumn<QStringList>("danach");
    QTest::newRow("nichts geschieht") << false << 0.0 << 0.0 << 0.0
                                      << QStringList{"100020", "000000", "002001", "000000"};
    QTest::newRow("P1") << false << 1.0 << 0.0 << 0.0
                        << QStringList{"110020", "110011", "002011", "000011"};
    QTest::newRow("P1 periodisch") << true << 1.0 << 0.0 << 0.0
                                   << QStringList{"110021", "110011", "102011", "110011"};
    QTest::newRow("B1") << false << 0.0 << 1.0 << 0.0
                        << QStringList{"200020", "000000", "002002", "000000"};
    QTest::newRow("Q1") << false << 0.0 << 0.0 << 1.0
                        << QStringList{"000020", "000000", "002000", "000000"};
    // The step reads only the old grid: (0, 0) dies, yet its neighbours still fall ill from it in
    // the same step.
    QTest::newRow("P1 B1") << false << 1.0 << 1.0 << 0.0
                           << QStringList{"210020", "110011", "002012", "000011"};
}

void TstNahschritt::sichereRegeln()
{
    QFETCH(bool, periodisch);
    QFETCH(double, p);
    QFETCH(double, b);
    QFETCH(double, q);
    QFETCH(QStringList, danach);

    // With probabilities of exactly 0 or 1 the default seed cannot change any outcome.
    Nahmodell n(6, 4);
    const QStringList vorher{"100020", "000000", "002001", "000000"};
    gitterSetzen(n.m, n.m.gitterA, vorher);
    n.m.periodisch = periodisch;
    n.m.p = p;
    n.m.b = b;
    n.m.q = q;
    n.m.nahschritt();

    // The step writes into gitterB and makes it current; gitterA must come out unchanged.
    QVERIFY(!n.m.aistaktuell);
    QCOMPARE(gitterLesen(n.m, n.m.gitterB), danach);
    QCOMPARE(gitterLesen(n.m, n.m.gitterA), vorher);
}

void TstNahschritt::schwellen_data()
{
    // P is compared with the centre's draw (the 5th of the sweep), B and Q
    // with the draw of the territory (0, 0) (the 1st).
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("q");
    QTest::addColumn<int>("ecke");
    QTest::addColumn<int>("mitte");
    // The 3 × 3 grid has a healthy centre with eight infected neighbours and no dead ones, so the
    // sweep draws nine times, x outer and y inner: (0, 0) draws first, (1, 1) fifth.
    QTest::newRow("P gleich r") << "r" << "0" << "0" << 1 << 0;
    QTest::newRow("P knapp darueber") << "r+" << "0" << "0" << 1 << 1;
    // Half the draw with eight infected neighbours still leaves the centre healthy: infection is
    // one comparison against P, not one per neighbour.
    QTest::newRow("acht Nachbarn zaehlen wie einer") << "r/2" << "0" << "0" << 1 << 0;
    QTest::newRow("B gleich r") << "0" << "r" << "0" << 1 << 0;
    QTest::newRow("B knapp darueber") << "0" << "r+" << "0" << 2 << 0;
    // An infected territory dies when r < B, heals when r < B + Q, and stays otherwise: with B = Q
    // = r only the second holds, so (0, 0) heals.
    QTest::newRow("B und Q gleich r") << "0" << "r" << "r" << 0 << 0;
    QTest::newRow("Q gleich r") << "0" << "0" << "r" << 1 << 0;
    QTest::newRow("Q knapp darueber") << "0" << "0" << "r+" << 0 << 0;
}

void TstNahschritt::schwellen()
{
    QFETCH(QString, p);
    QFETCH(QString, b);
    QFETCH(QString, q);
    QFETCH(int, ecke);
    QFETCH(int, mitte);

    const std::int32_t saat = -8086;
    std::int32_t s = saat;
    std::vector<double> r;
    for (int i = 0; i < 9; ++i)
        r.push_back(zufall(&s));

    // The model starts from the same seed as s, so r[i] is the model's draw number i + 1.
    Nahmodell n(3, 3, saat);
    gitterSetzen(n.m, n.m.gitterA, {"111", "101", "111"});
    n.m.p = schwelle(p, r[4]);
    n.m.b = schwelle(b, r[0]);
    n.m.q = schwelle(q, r[0]);
    n.m.nahschritt();

    QCOMPARE(n.m.gitterB[0][0], ecke);
    QCOMPARE(n.m.gitterB[1][1], mitte);
    // All nine draws and no more: the generator must end where s ended.
    QCOMPARE(n.m.generator.saat, s);
}

// With P = 1 the infection grows one ring per step: after step s exactly the territories within
// Chebyshev distance s of the start are infected, distances wrapping when periodic.
void TstNahschritt::ringe_data()
{
    QTest::addColumn<int>("spalten");
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("y0");
    QTest::addColumn<bool>("periodisch");
    QTest::newRow("Mitte") << 9 << 9 << 4 << 4 << false;
    QTest::newRow("Ecke") << 7 << 5 << 0 << 0 << false;
    QTest::newRow("Rand periodisch") << 7 << 5 << 0 << 2 << true;
    // In this 12 × 3 wrapped grid every row lies within distance 1, and after five steps only
    // column 5, at distance min(6, 12 − 6) = 6 from column 11, is still healthy.
    QTest::newRow("schmal periodisch") << 12 << 3 << 11 << 1 << true;
}

void TstNahschritt::ringe()
{
    QFETCH(int, spalten);
    QFETCH(int, zeilen);
    QFETCH(int, x0);
    QFETCH(int, y0);
    QFETCH(bool, periodisch);

    Nahmodell n(spalten, zeilen, -77);
    n.m.periodisch = periodisch;
    n.m.p = 1;
    n.m.aktuell()[x0][y0] = 1;

    auto abstand = [&](int a, int b, int umfang) {
        const int d = std::abs(a - b);
        return periodisch ? std::min(d, umfang - d) : d;
    };
    for (int schritt = 1; schritt <= 5; ++schritt) {
        n.m.nahschritt();
        int **g = n.m.aktuell();
        for (int x = 0; x < spalten; ++x)
            for (int y = 0; y < zeilen; ++y) {
                // A territory's ring is the larger of its column and row distance from the start.
                const int ring = std::max(abstand(x, x0, spalten), abstand(y, y0, zeilen));
                if (g[x][y] != (ring <= schritt ? 1 : 0))
                    QFAIL(qPrintable(QStringLiteral("step %1: (%2, %3) holds %4")
                                         .arg(schritt).arg(x).arg(y).arg(g[x][y])));
            }
    }
}

// B + Q of 1000 per mille puts every draw below B + Q, so no infected territory stays; only B0 Q0
// keeps all 400.
void TstNahschritt::keinerBleibtInfiziert_data()
{
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("q");
    QTest::addColumn<bool>("bleiben");
    QTest::newRow("B300 Q700") << 300 << 700 << false;
    QTest::newRow("B500 Q500") << 500 << 500 << false;
    QTest::newRow("B1 Q999") << 1 << 999 << false;
    QTest::newRow("B999 Q1") << 999 << 1 << false;
    QTest::newRow("B0 Q0") << 0 << 0 << true;
}

void TstNahschritt::keinerBleibtInfiziert()
{
    QFETCH(int, b);
    QFETCH(int, q);
    QFETCH(bool, bleiben);

    Nahmodell n(20, 20, -555);
    n.m.p = 1;
    n.m.b = b * 0.001;
    n.m.q = q * 0.001;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            n.m.aktuell()[x][y] = 1;
    n.m.nahschritt();

    const Fuchsmodell::Zaehlung z = n.m.zaehlen();
    QCOMPARE(z.infiziert, bleiben ? 400 : 0);
    // How many die and how many heal depends on the draws, so only the total of 400 is checked.
    QCOMPARE(z.gesund + z.tot + z.infiziert, 400);
}

// nachbarn counts the eight surrounding territories in a given state on a 5 × 4 grid: without
// wrapping a corner has 3 and an edge 5, with wrapping every territory has 8.
void TstNahschritt::nachbarn_data()
{
    QTest::addColumn<QStringList>("gitter");
    QTest::addColumn<bool>("periodisch");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zustand");
    QTest::addColumn<int>("anzahl");
    const QStringList voll{"11111", "11111", "11111", "11111"};
    QTest::newRow("Ecke") << voll << false << 0 << 0 << 1 << 3;
    QTest::newRow("Ecke unten rechts") << voll << false << 4 << 3 << 1 << 3;
    QTest::newRow("Rand oben") << voll << false << 2 << 0 << 1 << 5;
    QTest::newRow("Rand links") << voll << false << 0 << 2 << 1 << 5;
    QTest::newRow("innen") << voll << false << 2 << 2 << 1 << 8;
    QTest::newRow("Ecke periodisch") << voll << true << 0 << 0 << 1 << 8;
    QTest::newRow("Rand periodisch") << voll << true << 2 << 0 << 1 << 8;
    QTest::newRow("innen periodisch") << voll << true << 2 << 2 << 1 << 8;
    const QStringList eine{"00000", "00000", "00000", "00001"};
    // The single infected territory at (4, 3) is the diagonal neighbour of (0, 0) only across both
    // wrapped edges, and is never counted as its own neighbour.
    QTest::newRow("ueber die Ecke") << eine << true << 0 << 0 << 1 << 1;
    QTest::newRow("nicht ueber die Ecke") << eine << false << 0 << 0 << 1 << 0;
    QTest::newRow("ueber den linken Rand") << eine << true << 0 << 3 << 1 << 1;
    QTest::newRow("ueber den oberen Rand") << eine << true << 4 << 0 << 1 << 1;
    QTest::newRow("nicht sich selbst") << eine << true << 4 << 3 << 1 << 0;
    const QStringList gemischt{"21012", "m2120", "00212", "12000"};
    QTest::newRow("Tote innen") << gemischt << false << 2 << 1 << 2 << 3;
    QTest::newRow("Gesunde innen") << gemischt << false << 2 << 2 << 0 << 3;
    // At (0, 0) with wrapping the dead ones are (1, 1), (4, 0) and (1, 3); the mark at (0, 1) is
    // not counted.
    QTest::newRow("Tote periodisch") << gemischt << true << 0 << 0 << 2 << 3;
}

void TstNahschritt::nachbarn()
{
    QFETCH(QStringList, gitter);
    QFETCH(bool, periodisch);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zustand);
    QFETCH(int, anzahl);

    Nahmodell n(5, 4);
    gitterSetzen(n.m, n.m.gitterA, gitter);
    n.m.periodisch = periodisch;
    const std::int32_t saat = n.m.generator.saat;
    QCOMPARE(n.m.nachbarn(n.m.gitterA, x, y, zustand), anzahl);
    // Counting neighbours must take no draw from the generator.
    QCOMPARE(n.m.generator.saat, saat);
}

void TstNahschritt::ziehungen_data()
{
    // One draw per healthy or infected territory, none for dead ones or
    // marked ones; a marked territory's cell in the new grid stays as it was.
    QTest::addColumn<QStringList>("gitter");
    QTest::addColumn<int>("anzahl");
    QTest::newRow("alle gesund") << QStringList{"00000", "00000", "00000", "00000"} << 20;
    QTest::newRow("alle infiziert") << QStringList{"11111", "11111", "11111", "11111"} << 20;
    QTest::newRow("alle tot") << QStringList{"22222", "22222", "22222", "22222"} << 0;
    // Twelve healthy or infected territories, 3 + 2 + 3 + 4 by row.
    QTest::newRow("gemischt") << QStringList{"21012", "m2120", "00212", "12000"} << 12;
    QTest::newRow("nur Marken") << QStringList{"mmmmm", "mmmmm", "mmmmm", "mmmmm"} << 0;
}

void TstNahschritt::ziehungen()
{
    QFETCH(QStringList, gitter);
    QFETCH(int, anzahl);

    Nahmodell n(5, 4, 987654321);
    tabelleEinrichten(n.m, 987654321);
    n.m.ansteckenaendern(400);
    n.m.sterbenaendern(800);
    n.m.genesenaendern(150);
    gitterSetzen(n.m, n.m.gitterA, gitter);
    // 7 is a value no rule writes, so a cell still holding it after the step was skipped.
    gitterSetzen(n.m, n.m.gitterB, {"77777", "77777", "77777", "77777"});
    n.m.nahschritt();

    // The seed must end where nachSchritten puts it for anzahl draws from the same start.
    QCOMPARE(n.m.generator.saat, nachSchritten(987654321, anzahl));
    const QStringList danach = gitterLesen(n.m, n.m.gitterB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            QVERIFY((gitter[y][x] == 'm') == (danach[y][x] == '7'));
}

void TstNahschritt::nachgespielt_data()
{
    QTest::addColumn<bool>("periodisch");
    QTest::addColumn<QStringList>("gitter");
    // Whether the generator is set up before the step (by one draw): the
    // step then takes the path for a generator that needs no set-up.
    QTest::addColumn<bool>("eingerichtet");
    // The widest vectors the step may use (0 plain, 1 AVX2, 2 AVX-512): the
    // same draws and results with each, whatever this machine has.
    QTest::addColumn<int>("stufe");
    const QStringList gemischt{"1000002", "0100000", "0002m10", "2000000", "0010001"};
    QTest::newRow("gemischt") << false << gemischt << false << 2;
    QTest::newRow("gemischt periodisch") << true << gemischt << false << 2;
    QTest::newRow("viele Infizierte") << false
                                      << QStringList{"1101011", "0111010", "1011101", "0110111", "1110100"}
                                      << false << 2;
    // Large enough for the step to take its columns in several blocks (the
    // last one narrower) and its rows in several vectors with a remainder.
    std::srand(1234);
    QStringList gross;
    for (int y = 0; y < 61; ++y) {
        QString zeile;
        for (int x = 0; x < 70; ++x)
            zeile += QLatin1Char(std::rand() % 50 == 0 ? 'm' : static_cast<char>('0' + std::rand() % 3));
        gross << zeile;
    }
    for (const bool eingerichtet : {false, true})
        for (const int stufe : {0, 1, 2}) {
            const char *const wie = eingerichtet ? ", eingerichtet" : "";
            QTest::addRow("gross%s, Stufe %d", wie, stufe) << false << gross << eingerichtet << stufe;
            QTest::addRow("gross periodisch%s, Stufe %d", wie, stufe) << true << gross << eingerichtet << stufe;
        }
}

void TstNahschritt::nachgespielt()
{
    // The whole step replayed draw by draw: the sweep takes all y of x = 0
    // first, and each territory its own draw in that order.
    QFETCH(bool, periodisch);
    QFETCH(QStringList, gitter);
    QFETCH(bool, eingerichtet);
    QFETCH(int, stufe);
    // The Zurueck guard restores level 2 whenever the function leaves, also after a failing
    // QCOMPARE returns early; without it the cap would carry into later rows.
    Fuchsmodell::vektorstufeBegrenzen(stufe);
    const struct Zurueck
    {
        ~Zurueck() { Fuchsmodell::vektorstufeBegrenzen(2); }
    } zurueck;
    const int spalten = static_cast<int>(gitter[0].size()), zeilen = static_cast<int>(gitter.size());
    const std::int32_t saat = -1765000000;

    Nahmodell n(spalten, zeilen, saat);
    // The model gets the set-up generator, so the replay takes the set-up's one draw before
    // following the step.
    if (eingerichtet)
        n.m.generator = ::eingerichtet(saat);
    n.m.periodisch = periodisch;
    n.m.ansteckenaendern(400);
    n.m.sterbenaendern(800);
    n.m.genesenaendern(150);
    gitterSetzen(n.m, n.m.gitterA, gitter);
    gitterSetzen(n.m, n.m.gitterB, QStringList(zeilen, QString(spalten, '7')));

    auto zustand = [&](int x, int y) -> int {
        if (periodisch) {
            // Adding the size first brings both −1 and the size itself into range, so both edges
            // wrap.
            x = (x + spalten) % spalten;
            y = (y + zeilen) % zeilen;
        } else if (x < 0 || x >= spalten || y < 0 || y >= zeilen) {
            // Without wrapping, territories off the grid count as healthy and so never infect.
            return 0;
        }
        const QChar c = gitter[y][x];
        return c == 'm' ? -999 : c.digitValue();
    };
    // Starting from gitterB keeps '7' in marked cells, which the step must leave as they are.
    QStringList erwartet = gitterLesen(n.m, n.m.gitterB);
    std::int32_t s = saat;
    if (eingerichtet)
        zufall(&s);
    for (int x = 0; x < spalten; ++x)
        for (int y = 0; y < zeilen; ++y) {
            const int vorher = zustand(x, y);
            // Dead and marked territories take no draw; a dead one is copied as 2.
            if (vorher != 0 && vorher != 1) {
                if (vorher == 2)
                    erwartet[y][x] = '2';
                continue;
            }
            const double r = zufall(&s);
            if (vorher == 0) {
                bool nachbar = false;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        nachbar |= (dx || dy) && zustand(x + dx, y + dy) == 1;
                // A healthy territory draws even without an infected neighbour; it falls ill only
                // with one and with r below P.
                erwartet[y][x] = nachbar && r < n.m.p ? '1' : '0';
            } else {
                // With P 0.4, B 0.8 and Q 0.15 as set above, r = 0.85 heals and r = 0.96 stays
                // infected.
                erwartet[y][x] = r < n.m.b ? '2' : r < n.m.b + n.m.q ? '0' : '1';
            }
        }

    n.m.nahschritt();
    QCOMPARE(gitterLesen(n.m, n.m.gitterB), erwartet);
    // Ending on the same seed shows the step took exactly as many draws as the replay.
    QCOMPARE(n.m.generator.saat, s);
}

void TstNahschritt::randWieNachbarn_data()
{
    QTest::addColumn<int>("spalten");
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<bool>("periodisch");
    QTest::addColumn<int>("radius");
    // Grids of one or two columns or rows, each with and without wrapping, plus one 7 × 6 grid
    // with radius 2.
    for (const bool periodisch : {false, true}) {
        for (const auto &groesse : {std::make_pair(1, 1), std::make_pair(1, 5), std::make_pair(5, 1),
                                    std::make_pair(2, 3), std::make_pair(3, 2), std::make_pair(5, 4)})
            QTest::addRow("%dx%d%s", groesse.first, groesse.second, periodisch ? " periodisch" : "")
                << groesse.first << groesse.second << periodisch << 1;
        // A wider neighbourhood counts instead of testing the 3 x 3 block.
        QTest::addRow("7x6 radius 2%s", periodisch ? " periodisch" : "") << 7 << 6 << periodisch << 2;
    }
}

void TstNahschritt::randWieNachbarn()
{
    // With P = 1 (and B = Q = 0) a healthy territory falls ill exactly when
    // it has an infected neighbour: every draw lies below 1. On grids this
    // small nearly every territory is a border one, whose neighbours wrap
    // or fall off the grid.
    QFETCH(int, spalten);
    QFETCH(int, zeilen);
    QFETCH(bool, periodisch);
    QFETCH(int, radius);

    // A fixed seed makes any failing filling reproducible; each filling also gives the model its
    // own generator seed.
    std::srand(4711);
    for (int fuellung = 0; fuellung < 20; ++fuellung) {
        Nahmodell n(spalten, zeilen, 24680 + fuellung);
        n.m.periodisch = periodisch;
        n.m.radius = radius;
        n.m.p = 1;
        for (int x = 0; x < spalten; ++x)
            for (int y = 0; y < zeilen; ++y)
                n.m.gitterA[x][y] = std::rand() % 3;
        n.m.nahschritt();

        for (int x = 0; x < spalten; ++x)
            for (int y = 0; y < zeilen; ++y) {
                const int vorher = n.m.gitterA[x][y];
                // The expectation asks nachbarn, so on grids this narrow the step and the count
                // must agree on radius and on which neighbours wrap or fall off.
                const int erwartet =
                    vorher == Fuchsmodell::gesund
                        ? int{n.m.nachbarn(n.m.gitterA, x, y, Fuchsmodell::infiziert) > 0}
                        : vorher;
                if (n.m.gitterB[x][y] != erwartet)
                    QFAIL(qPrintable(QStringLiteral("filling %1, territory (%2, %3): %4, expected %5")
                                         .arg(fuellung).arg(x).arg(y).arg(n.m.gitterB[x][y])
                                         .arg(erwartet)));
            }
    }
}

QTEST_APPLESS_MAIN(TstNahschritt)
#include "tst_nahschritt.moc"
