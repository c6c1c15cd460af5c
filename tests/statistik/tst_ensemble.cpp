// Per-step statistics over the runs of an ensemble.

#include "ensemble.h"
#include "zaehlhilfe.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

using namespace statistik;

namespace {

// Bit for bit: the point is that not even the last binary digit moves.
bool gleich(const Schrittstatistik &a, const Schrittstatistik &b)
{
    const double da[] = {a.mittel, a.standardabweichung, a.minimum, a.q05, a.q25, a.median,
                         a.q75, a.q95, a.maximum, a.gesundmittel, a.totmittel};
    const double db[] = {b.mittel, b.standardabweichung, b.minimum, b.q05, b.q25, b.median,
                         b.q75, b.q95, b.maximum, b.gesundmittel, b.totmittel};
    return a.schritt == b.schritt && a.laeufe == b.laeufe && a.ausgestorben == b.ausgestorben
           && std::memcmp(da, db, sizeof da) == 0;
}

} // namespace

class TstEnsemble : public QObject
{
    Q_OBJECT

private slots:
    void statistik_data();
    void statistik();
    void reihenfolge();
    void fehlgebrauch();
    void speicher();
    void ausgestorbenBeendet();
};

void TstEnsemble::statistik_data()
{
    QTest::addColumn<int>("gebiete");
    QTest::addColumn<qint64>("ersterschritt");
    QTest::addColumn<QStringList>("laeufe");
    QTest::addColumn<QStringList>("erwartet");

    // One run: every infected column is its share; a spread of one value is
    // undefined, its field empty.
    QTest::newRow("ein Lauf") << 4 << qint64(0) << QStringList{"3/1/0 2/2/0 1/0/3"}
                              << QStringList{"0,1,25,,25,25,25,25,25,25,25,75,0,0",
                                             "1,1,50,,50,50,50,50,50,50,50,50,0,0",
                                             "2,1,0,,0,0,0,0,0,0,0,25,75,1"};
    // Shares 25 and 75: sd sqrt(((-25)^2 + 25^2) / 1) = 25 sqrt 2; quantile
    // position p between them, so 25 + 50 p.
    QTest::newRow("zwei Laeufe") << 4 << qint64(0) << QStringList{"3/1/0", "1/3/0"}
                                 << QStringList{"0,2,50,35.3553,25,27.5,37.5,50,62.5,72.5,75,50,0,0"};
    // Three runs, position 2p. Step 0: 25 25 100, mean 50, sd sqrt(3750/2).
    // Step 1: 0 25 50, sd 25. Step 2: 0 0 25, mean 25/3, sd sqrt(1/3) * 25.
    // One run is out from step 1 on, another from step 2.
    QTest::newRow("drei Laeufe sterben nacheinander aus")
        << 4 << qint64(0) << QStringList{"3/1/0 3/0/1 3/0/1", "3/1/0 2/1/1 2/0/2", "0/4/0 0/2/2 0/1/3"}
        << QStringList{"0,3,50,43.3013,25,25,25,25,62.5,92.5,100,50,0,0",
                       "1,3,25,25,0,2.5,12.5,25,37.5,47.5,50,41.6667,33.3333,1",
                       "2,3,8.33333,14.4338,0,0,0,0,12.5,22.5,25,41.6667,50,2"};
    // Continued from step 7; the second run ends after one step, so later
    // rows have one run and no sd. Step 7: 20 and 40, sd 10 sqrt 2.
    QTest::newRow("ungleich lang ab Schritt 7")
        << 10 << qint64(7) << QStringList{"8/2/0 9/1/0 10/0/0", "6/4/0"}
        << QStringList{"7,2,30,14.1421,20,21,25,30,35,39,40,70,0,0", "8,1,10,,10,10,10,10,10,10,10,90,0,0",
                       "9,1,0,,0,0,0,0,0,0,0,100,0,1"};
    // 21 runs with 0 .. 20 of 100 infected: every quantile lands on an order
    // statistic ((n - 1) p = 1, 5, 10, 15, 19); sd sqrt(770 / 20).
    QStringList einundzwanzig;
    for (int i = 0; i <= 20; ++i)
        einundzwanzig << QStringLiteral("%1/%2/0").arg(100 - i).arg(i);
    QTest::newRow("Quantile auf Ordnungsstatistiken")
        << 100 << qint64(0) << einundzwanzig << QStringList{"0,21,10,6.20484,0,1,5,10,15,19,20,90,0,1"};
    // Counts near 2^31: equal shares have sd exactly 0, and the healthy mean
    // is 100 / (2^31 - 1) percent.
    const QString gross = "1/2147483646/0";
    QTest::newRow("grosse Zahlen") << std::numeric_limits<int>::max() << qint64(0)
                                   << QStringList{gross, gross, gross}
                                   << QStringList{"0,3,100,0,100,100,100,100,100,100,100,4.65661e-08,0,0"};
}

void TstEnsemble::statistik()
{
    QFETCH(int, gebiete);
    QFETCH(qint64, ersterschritt);
    QFETCH(QStringList, laeufe);
    QFETCH(QStringList, erwartet);

    std::size_t laengste = 0;
    for (const QString &l : laeufe)
        laengste = std::max(laengste, zaehlungen(l).size());
    Ensemble e(laeufe.size(), laengste, ersterschritt, gebiete);
    for (int k = 0; k < laeufe.size(); ++k)
        e.eintragen(k, Lauf{ersterschritt, gebiete, zaehlungen(laeufe[k])});

    QCOMPARE(e.laenge(), std::size_t(erwartet.size()));
    QCOMPARE(QString::fromStdString(ensemblekopf()),
             QStringLiteral("step,runs,infected_mean,infected_sd,infected_min,infected_q05,infected_q25,"
                            "infected_median,infected_q75,infected_q95,infected_max,healthy_mean,dead_mean,"
                            "extinct_runs\n"));
    const std::vector<Schrittstatistik> alle = e.statistik();
    QCOMPARE(alle.size(), std::size_t(erwartet.size()));
    for (int i = 0; i < erwartet.size(); ++i) {
        QCOMPARE(QString::fromStdString(ensemblezeile(alle[i])), erwartet[i] + '\n');
        QVERIFY(gleich(e.statistik(i), alle[i]));
    }
}

// Runs entered whole in another order, or row by row interleaved as threads
// would, give the same statistics to the last bit. Counts near 2^31 and
// ragged lengths, where sums in floating point would depend on the order.
void TstEnsemble::reihenfolge()
{
    constexpr std::int32_t gebiete = std::numeric_limits<std::int32_t>::max();
    constexpr int anzahl = 300;
    constexpr std::size_t laengste = 40;
    std::mt19937 zufall(16);
    std::vector<Lauf> laeufe(anzahl);
    for (Lauf &l : laeufe) {
        l.ersterschritt = 3;
        l.gebiete = gebiete;
        l.zaehlungen.resize(std::uniform_int_distribution<std::size_t>(1, laengste)(zufall));
        for (Zaehlung &z : l.zaehlungen) {
            // A tenth of the rows without infected territories.
            z.infiziert = zufall() % 10 == 0 ? 0 : std::uniform_int_distribution<std::int32_t>(0, gebiete)(zufall);
            z.gesund = std::uniform_int_distribution<std::int32_t>(0, gebiete - z.infiziert)(zufall);
            z.tot = gebiete - z.infiziert - z.gesund;
        }
    }

    Ensemble geordnet(anzahl, laengste, 3, gebiete);
    for (int k = 0; k < anzahl; ++k)
        geordnet.eintragen(k, laeufe[k]);

    std::vector<int> folge(anzahl);
    for (int k = 0; k < anzahl; ++k)
        folge[k] = k;
    std::shuffle(folge.begin(), folge.end(), zufall);
    Ensemble gemischt(anzahl, laengste, 3, gebiete);
    for (int k = 0; k < anzahl; ++k)
        gemischt.eintragen(anzahl - 1 - k, laeufe[folge[k]]);

    Ensemble zeilenweise(anzahl, laengste, 3, gebiete);
    std::vector<std::size_t> naechste(anzahl, 0);
    std::vector<int> offen = folge;
    while (!offen.empty()) {
        const std::size_t i = zufall() % offen.size();
        const int k = offen[i];
        zeilenweise.eintragen(k, laeufe[k].zaehlungen[naechste[k]++]);
        if (naechste[k] == laeufe[k].zaehlungen.size()) {
            offen[i] = offen.back();
            offen.pop_back();
        }
    }

    const std::vector<Schrittstatistik> a = geordnet.statistik();
    const std::vector<Schrittstatistik> b = gemischt.statistik();
    const std::vector<Schrittstatistik> c = zeilenweise.statistik();
    QCOMPARE(a.size(), laengste);
    QCOMPARE(b.size(), laengste);
    QCOMPARE(c.size(), laengste);
    for (std::size_t i = 0; i < laengste; ++i) {
        QVERIFY2(gleich(a[i], b[i]), qPrintable(QString::number(i)));
        QVERIFY2(gleich(a[i], c[i]), qPrintable(QString::number(i)));
    }
    // Ragged: the last step is reached by fewer runs than the first.
    QCOMPARE(a.front().laeufe, anzahl);
    QVERIFY(a.back().laeufe < anzahl);
}

void TstEnsemble::fehlgebrauch()
{
    Ensemble e(2, 2, 5, 4);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, e.statistik(0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(2, Zaehlung{3, 1, 0}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(0, Zaehlung{3, 1, 1}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(0, Zaehlung{5, -1, 0}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(0, Lauf{4, 4, {{3, 1, 0}}}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(0, Lauf{5, 5, {{4, 1, 0}}}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(0, Lauf{5, 4, {{3, 1, 0}, {3, 1, 0}, {3, 1, 0}}}));
    // A bad second row leaves the first out too.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(0, Lauf{5, 4, {{3, 1, 0}, {3, 2, 0}}}));
    QCOMPARE(e.laenge(), std::size_t(0));

    e.eintragen(1, Zaehlung{3, 1, 0});
    e.eintragen(1, Zaehlung{2, 2, 0});
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(1, Zaehlung{2, 2, 0}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, e.eintragen(1, Lauf{5, 4, {}}));
    QCOMPARE(e.statistik(1).schritt, 6);
    QCOMPARE(e.statistik(1).laeufe, 1);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, e.statistik(2));

    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Ensemble(1, 1, 0, 0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Ensemble(1, 3, std::numeric_limits<std::int64_t>::max() - 1, 4));
}

void TstEnsemble::speicher()
{
    // At least the counts themselves; a product past 64 bits saturates
    // instead of wrapping to a small number.
    QVERIFY(speicherbedarf(1000, 10001) >= 1000ull * 10001 * 4);
    QVERIFY(speicherbedarf(1000, 10001) < 1000ull * 10001 * 5);
    QCOMPARE(speicherbedarf(1ull << 40, 1ull << 40), std::numeric_limits<std::uint64_t>::max());
}

// A run that ended at its extinction counts as 0 infected from there on;
// its healthy and dead counts are then unknown. A run that ended with
// infected territories does not reach the later steps.
void TstEnsemble::ausgestorbenBeendet()
{
    Ensemble e(3, 4, 0, 4);
    e.eintragen(0, Lauf{0, 4, zaehlungen("2/2/0 3/1/0 3/0/1")});
    e.eintragen(1, Lauf{0, 4, zaehlungen("2/2/0 2/2/0 1/2/1 1/2/1")});
    e.eintragen(2, Lauf{0, 4, zaehlungen("2/2/0 2/2/0")});
    QCOMPARE(e.laenge(), std::size_t(4));
    // Step 2: all three runs' rows, the third has none (ended infected).
    const Schrittstatistik s2 = e.statistik(2);
    QCOMPARE(s2.laeufe, 2);
    QVERIFY(s2.gesundTotBekannt);
    // Step 3: the first run's 0 and the second's 2 of 4: mean 100 * 2 / (2 * 4).
    const Schrittstatistik s3 = e.statistik(3);
    QCOMPARE(s3.laeufe, 2);
    QCOMPARE(s3.mittel, 25.0);
    QCOMPARE(s3.ausgestorben, 1);
    QVERIFY(!s3.gesundTotBekannt);
    QVERIFY(QString::fromStdString(ensemblezeile(s3)).endsWith(",,,1\n"));

    // Every run died out early: the statistics still reach the steps asked for.
    Ensemble f(2, 5, 0, 4);
    f.zielSetzen(5);
    f.eintragen(0, Lauf{0, 4, zaehlungen("3/1/0 4/0/0")});
    f.eintragen(1, Lauf{0, 4, zaehlungen("3/1/0 3/0/1")});
    QCOMPARE(f.laenge(), std::size_t(5));
    QCOMPARE(f.statistik(4).laeufe, 2);
    QCOMPARE(f.statistik(4).ausgestorben, 2);
}

QTEST_APPLESS_MAIN(TstEnsemble)
#include "tst_ensemble.moc"
