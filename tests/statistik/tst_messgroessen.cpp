// Measures over runs: Student's t quantile, the mean speed's interval, the
// Kaplan-Meier curve of extinction with censored runs, and reading a run's
// summary back.

#include "messgroessen.h"

#include <QtTest>

#include <cmath>

using namespace statistik;

namespace {

Laufmessung lauf(std::optional<double> v, std::optional<double> periode, std::optional<std::int64_t> aus,
                 std::int64_t letzter)
{
    return {v, periode, aus, letzter};
}

} // namespace

class TstMessgroessen : public QObject
{
    Q_OBJECT

private slots:
    // One and two degrees of freedom have closed forms: tan(pi (p - 1/2))
    // and a sqrt(2 / (1 - a^2)) with a = 2p - 1; many degrees approach the
    // normal quantile 1.959964; nine are 2.262157 in every table.
    void tQuantil_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("df");
        QTest::addColumn<double>("erwartet");
        QTest::addColumn<double>("toleranz");
        QTest::newRow("1 df") << 0.975 << 1.0 << std::tan(M_PI * 0.475) << 1e-9;
        QTest::newRow("2 df") << 0.975 << 2.0 << 0.95 * std::sqrt(2 / (1 - 0.95 * 0.95)) << 1e-9;
        QTest::newRow("2 df, lower tail") << 0.1 << 2.0 << -0.8 * std::sqrt(2 / (1 - 0.8 * 0.8)) << 1e-9;
        QTest::newRow("9 df") << 0.975 << 9.0 << 2.262157 << 1e-6;
        QTest::newRow("1e7 df") << 0.975 << 1e7 << 1.959964 << 1e-5;
        QTest::newRow("median") << 0.5 << 4.0 << 0.0 << 0.0;
    }
    void tQuantil()
    {
        QFETCH(double, p);
        QFETCH(double, df);
        QFETCH(double, erwartet);
        QFETCH(double, toleranz);
        const double t = statistik::tQuantil(p, df);
        QVERIFY2(std::abs(t - erwartet) <= toleranz, QByteArray::number(t, 'g', 12));
    }

    // Five runs from step 0: out at 2, out at 4 (twice), still infected at
    // their last steps 3 and 5 (censored). At risk: 5 up to step 2, 4 at 3,
    // 3 at 4, 1 at 5. Survival: 1, 1, 4/5 at 2, 4/5, 4/5 * 1/3 at 4, the
    // same at 5; its median (first value <= 1/2) is step 4.
    void kaplanMeier()
    {
        const std::vector<Laufmessung> laeufe{lauf({}, {}, 2, 2), lauf({}, {}, 4, 4), lauf({}, {}, {}, 3),
                                             lauf({}, {}, {}, 5), lauf({}, {}, 4, 4)};
        const std::vector<Ueberlebenspunkt> k = statistik::kaplanMeier(laeufe, 0);
        const std::vector<std::int64_t> gefaehrdet{5, 5, 5, 4, 3, 1};
        const std::vector<double> ueberlebend{1, 1, 0.8, 0.8, 0.8 / 3, 0.8 / 3};
        QCOMPARE(k.size(), std::size_t{6});
        for (std::size_t i = 0; i < k.size(); ++i) {
            QCOMPARE(k[i].schritt, std::int64_t(i));
            QCOMPARE(k[i].gefaehrdet, gefaehrdet[i]);
            QVERIFY(std::abs(k[i].ueberlebend - ueberlebend[i]) < 1e-15);
        }
        QCOMPARE(QString::fromStdString(ueberlebenText(k)).section('\n', 0, 5),
                 QStringLiteral("step,at_risk,surviving\n0,5,1\n1,5,1\n2,5,0.8\n3,4,0.8\n4,3,0.266667"));
        const Ensemblemessung e = ensembleMessen(laeufe, 0);
        QCOMPARE(e.aussterbemedian, std::optional<std::int64_t>(4));
        QCOMPARE(e.anhaltend, 0.4);
        // Runs continued from step 10: the same curve, ten steps on.
        std::vector<Laufmessung> spaeter = laeufe;
        for (Laufmessung &l : spaeter) {
            l.letzterSchritt += 10;
            if (l.ausgestorben)
                *l.ausgestorben += 10;
        }
        QCOMPARE(statistik::kaplanMeier(spaeter, 10).at(4).gefaehrdet, std::int64_t(3));
        QCOMPARE(ensembleMessen(spaeter, 10).aussterbemedian, std::optional<std::int64_t>(14));
    }

    // Speeds 1, 2, 3 and a stalled run: mean 2, sd 1, half width
    // t(0.975, 2) / sqrt(3); a quarter stalled; periods 6 and 10 give the
    // median 8 from two runs. km/year: v * 2 * 365.25 / 7.
    void ensemble()
    {
        const std::vector<Laufmessung> laeufe{lauf(1, 6, {}, 9), lauf(2, {}, {}, 9), lauf(3, 10, 5, 5),
                                             lauf({}, {}, {}, 9)};
        const Ensemblemessung e = ensembleMessen(laeufe, 0);
        const double halb = statistik::tQuantil(0.975, 2) / std::sqrt(3.0);
        QCOMPARE(e.mittel, std::optional<double>(2));
        QVERIFY(std::abs(*e.untereGrenze - (2 - halb)) < 1e-12 && std::abs(*e.obereGrenze - (2 + halb)) < 1e-12);
        QCOMPARE(e.stockend, 0.25);
        QCOMPARE(e.periodenmedian, std::optional<double>(8));
        QCOMPARE(e.periodenlaeufe, std::int64_t(2));
        QCOMPARE(e.anhaltend, 0.75);
        QVERIFY(!e.aussterbemedian);
        const QStringList zeile = QString::fromStdString(ensemblemessungZeile(e, Skala{})).trimmed().split(',');
        QCOMPARE(zeile.size(), QString::fromStdString(ensemblemessungKopf()).trimmed().split(',').size());
        QCOMPARE(zeile[4], QString::number(2 * 2 * 365.25 / 7, 'g', 6));
        QCOMPARE(zeile[9], QString::number(8 * 7 / 365.25, 'g', 6));
        QCOMPARE(zeile.mid(12), QStringList({"", ""}));

        // One run with a speed has no interval.
        const Ensemblemessung einer = ensembleMessen({lauf(1, {}, {}, 9), lauf({}, {}, {}, 9)}, 0);
        QVERIFY(!einer.mittel && !einer.untereGrenze);
    }

    // A run's summary file read back: the measure columns wherever they
    // stand, a quoted seed, and what is not one refused with its reason.
    void summeLesen_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fehler");
        QTest::addColumn<double>("v");
        const QByteArray kopf = "seed,extinct_step,peak_infected_percent,peak_step,final_infected_percent,"
                                + QByteArray::fromStdString(messungenSpalten()) + "\n";
        QTest::newRow("row") << kopf + "\"a,b\",,5,0,0,line,1.5,156.536,19,0,,,0,,\n" << "" << 1.5;
        QTest::newRow("stalled, no line end") << kopf + "7,20,5,0,0,line,,,11,2,,,0,,1" << "" << -1.0;
        QTest::newRow("run file") << QByteArray("step,healthy,infected,dead,infected_percent\n0,1,0,0,0\n")
                                  << "line 1" << 0.0;
        QTest::newRow("old summary") << QByteArray("seed,extinct_step,peak_infected_percent,peak_step,"
                                                   "final_infected_percent\n7,,5,0,5\n")
                                     << "no column front_method" << 0.0;
        QTest::newRow("two rows") << kopf + "7,,5,0,0,line,1,1,1,0,,,0,,\n8,,5,0,0,line,1,1,1,0,,,0,,\n"
                                  << "one row" << 0.0;
        QTest::newRow("bad speed") << kopf + "7,,5,0,0,line,fast,1,1,0,,,0,,\n" << "front_speed 'fast'" << 0.0;
        QTest::newRow("short row") << kopf + "7,,5,0,0,line\n" << "line 2: 6 fields" << 0.0;
    }
    void summeLesen()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fehler);
        QFETCH(double, v);
        const Summenlesung s = statistik::summeLesen(text.toStdString(), "x.summary.csv");
        if (!fehler.isEmpty()) {
            QVERIFY2(QString::fromStdString(s.fehler).startsWith("x.summary.csv: ")
                         && QString::fromStdString(s.fehler).contains(fehler),
                     s.fehler.c_str());
            return;
        }
        QVERIFY2(s.fehler.empty(), s.fehler.c_str());
        QCOMPARE(s.felder.size(), messspaltenAnzahl);
        QCOMPARE(s.geschwindigkeit, v < 0 ? std::optional<double>() : std::optional<double>(v));
        QVERIFY(!s.periode);
    }
};

QTEST_APPLESS_MAIN(TstMessgroessen)
#include "tst_messgroessen.moc"
