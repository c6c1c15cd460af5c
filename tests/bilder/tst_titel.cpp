// Plot titles: which runs a plot shows and how they were set up.

#include "titel.h"

#include <QTest>

using namespace bilder;

Q_DECLARE_METATYPE(std::vector<std::int64_t>)

class TstTitel : public QObject
{
    Q_OBJECT

private slots:
    void saaten_data();
    void saaten();
    void einstellungenImTitel();
};

void TstTitel::saaten_data()
{
    QTest::addColumn<std::vector<std::int64_t>>("saaten");
    QTest::addColumn<QString>("titel");
    using V = std::vector<std::int64_t>;
    QTest::newRow("one run") << V{5} << "1 run, seed 5";
    QTest::newRow("unknown seeds") << V{} << "3 runs";
    QTest::newRow("a range, in any order") << V{3, 1, 2, 4} << "4 runs, seeds 1 to 4";
    QTest::newRow("gaps") << V{9, 1, 5} << "3 runs, seeds 1, 5, 9";
    QTest::newRow("many with gaps") << V{1, 3, 5, 7, 9, 11} << "6 runs, seeds 1, 3, 5, 7, \u2026";
    // Past 2147483646 replicates go on at 1.
    QTest::newRow("wrapped") << V{2147483645, 2147483646, 1} << "3 runs, seeds 2147483645 \u2026 1 (wrapped)";
    QTest::newRow("both ends, not one range") << V{2147483646, 1, 5} << "3 runs, seeds 1, 5, 2147483646";
    // The same seed from two folders is no range.
    QTest::newRow("a seed twice") << V{1, 2, 2} << "3 runs, seeds 1, 2, 2";
}

void TstTitel::saaten()
{
    QFETCH(std::vector<std::int64_t>, saaten);
    QFETCH(QString, titel);
    const std::size_t anzahl = saaten.empty() ? 3 : saaten.size();
    QCOMPARE(QString::fromStdString(ensembletitel(anzahl, saaten, std::nullopt)), titel);
}

// Runs and ensembles name the same settings: the start, the parameters
// off their defaults, an extent other than 250 x 100, a saved history.
void TstTitel::einstellungenImTitel()
{
    Laufangaben a;
    Modellparameter p;
    p.p = 300;
    p.fern = false;
    a.parameter = p;
    a.spalten = 100;
    a.zeilen = 50;
    a.gesund = true;
    QCOMPARE(QString::fromStdString(lauftitel(7, a)),
             "seed 7, start healthy, P 300, no long range, 100 x 50");
    QCOMPARE(QString::fromStdString(ensembletitel(2, {7, 8}, a)),
             "2 runs, seeds 7 to 8, start healthy, P 300, no long range, 100 x 50");

    Laufangaben g;
    g.geschichte = Geschichte{42, 300};
    g.parameter = Modellparameter{};
    g.spalten = 250;
    g.zeilen = 100;
    QCOMPARE(QString::fromStdString(lauftitel(42, g, 310)),
             "seed 42 (continued from step 300), interrupted after step 310");
    QCOMPARE(QString::fromStdString(ensembletitel(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, g)),
             "10 runs, seeds 1 to 10, futures from step 300 of seed 42");
    g.zukunft = true;
    QCOMPARE(QString::fromStdString(lauftitel(3, g)), "seed 3 (future from step 300 of seed 42)");
}

QTEST_APPLESS_MAIN(TstTitel)
#include "tst_titel.moc"
