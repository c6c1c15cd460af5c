// Ensembles through the programs: replicate k is the single run of seed
// S + k, the output is the same for any number of threads, and
// tollwut-stats on the runs' files gives the same statistics.

#include "prozesshilfe.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

Prozessergebnis batch(const QStringList &a, const QString &ordner = {})
{
    return prozessStarten(QStringLiteral(TOLLWUT_BATCH), a, ordner);
}

Prozessergebnis stats(const QStringList &a, const QString &ordner = {})
{
    return prozessStarten(QStringLiteral(TOLLWUT_STATS), a, ordner);
}

const QStringList klein{"--columns", "30", "--rows", "10", "--steps", "25", "--period", "3"};

} // namespace

class TestEnsemble : public QObject
{
    Q_OBJECT

private slots:
    // Seeds past 2147483646 go on at 1; each replicate's CSV is the single
    // run's standard output; any number of threads gives the same bytes.
    void replikateWieEinzellaeufe()
    {
        QTemporaryDir tmp;
        const QStringList lauf = klein + QStringList{"--replicates", "4", "--seed", "2147483645"};
        Prozessergebnis vorige;
        for (const char *jobs : {"1", "2", "7"}) {
            const QString ordner = tmp.filePath(QString("laeufe%1").arg(jobs));
            const Prozessergebnis e = batch(lauf + QStringList{"--jobs", jobs, "--runs-dir", ordner, "--summary",
                                                               tmp.filePath(QString("s%1").arg(jobs))});
            QCOMPARE(e.status, 0);
            QCOMPARE(e.fehler, QByteArray("seed 2147483645\n"));
            if (vorige.status == 0) {
                QCOMPARE(e.aus, vorige.aus);
                QCOMPARE(dateiLesen(tmp.filePath(QString("s%1").arg(jobs))), dateiLesen(tmp.filePath("s1")));
            }
            vorige = e;
        }
        const QStringList saaten{"2147483645", "2147483646", "1", "2"};
        QByteArray zusammenfassung = "seed,extinct_step,peak_infected_percent,peak_step,final_infected_percent\n";
        QCOMPARE(dateiLesen(tmp.filePath("s1")).left(zusammenfassung.size()), zusammenfassung);
        const QList<QByteArray> zeilen = dateiLesen(tmp.filePath("s1")).split('\n');
        for (int k = 0; k < 4; ++k) {
            const Prozessergebnis einzel = batch(klein + QStringList{"--seed", saaten[k]});
            QCOMPARE(dateiLesen(tmp.filePath("laeufe2/seed-" + saaten[k] + ".csv")), einzel.aus);
            QVERIFY(zeilen[k + 1].startsWith(saaten[k].toUtf8() + ","));
        }

        // The same statistics from the files, wherever they were made.
        QStringList dateien;
        for (const QString &s : saaten)
            dateien << tmp.filePath("laeufe1/seed-" + s + ".csv");
        const Prozessergebnis st = stats(dateien + QStringList{"--summary", tmp.filePath("st")});
        QCOMPARE(st.status, 0);
        QCOMPARE(st.aus, vorige.aus);
        QCOMPARE(dateiLesen(tmp.filePath("st")).count('\n'), 5);
    }

    // Runs that die out: four territories, the first column infected, every
    // infected territory dies in the first step (B 1000) and nothing
    // spreads (P 0): one share of 25 % at step 0, then 0 in every run.
    void ausgestorben()
    {
        const Prozessergebnis e = batch({"--columns", "4", "--rows", "1", "--steps", "2", "--p", "0", "--b", "1000",
                                         "--no-long-range", "--replicates", "3", "--seed", "8"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.aus, QByteArray("step,runs,infected_mean,infected_sd,infected_min,infected_q05,infected_q25,"
                                   "infected_median,infected_q75,infected_q95,infected_max,healthy_mean,dead_mean,"
                                   "extinct_runs\n"
                                   "0,3,25,0,25,25,25,25,25,25,25,75,0,0\n"
                                   "1,3,0,0,0,0,0,0,0,0,0,75,25,3\n"
                                   "2,3,0,0,0,0,0,0,0,0,0,75,25,3\n"));
    }

    // Walk chances that leave no right turn are said once, not per replicate.
    void wanderwarnungEinmal()
    {
        const Prozessergebnis e = batch({"--columns", "8", "--rows", "3", "--steps", "2", "--replicates", "3",
                                         "--seed", "4", "--walk", "100,700,700,0,400,50,200"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.fehler, QByteArray("tollwut-batch: --walk: PL 700 and PG 400 make 1100 per mille, more than 1000: "
                                      "walkers go straight on with 400, turn left with the 600 left over, and never "
                                      "right\nseed 4\n"));
    }

    // Futures of one saved history: every replicate starts from the state,
    // its rows from the loaded step, its generator seeded afresh.
    void zukuenfteEinerGeschichte()
    {
        QTemporaryDir tmp;
        const QString s = tmp.filePath("s");
        QCOMPARE(batch(QStringList{"--seed", "5", "--columns", "30", "--rows", "10", "--steps", "8", "--save-state", s}).status, 0);
        const Prozessergebnis e = batch({"--load-state", s, "--steps", "4", "--replicates", "3", "--seed", "100",
                                         "--runs-dir", tmp.filePath("z")});
        QCOMPARE(e.status, 0);
        QVERIFY2(e.aus.split('\n').value(1).startsWith("8,3,"), e.aus.constData());
        const QByteArray a = dateiLesen(tmp.filePath("z/seed-100.csv")), b = dateiLesen(tmp.filePath("z/seed-101.csv"));
        QVERIFY(a.split('\n').value(1).startsWith("8,"));
        QCOMPARE(a.split('\n').value(1), b.split('\n').value(1)); // the common start
        QVERIFY(a != b);
    }

    // Replicate k of the futures of a history is the single run of its seed
    // from the same state, to the byte: its rows, and its final state, grid
    // and image kept with --runs-keep against --save-state, --grid and
    // --image of that run. Without --seed a run from the state goes on with
    // the saved generator, which is no future.
    void zukunftAllein()
    {
        QTemporaryDir tmp;
        const auto p = [&tmp](const char *n) { return tmp.filePath(n); };
        QCOMPARE(batch({"--seed", "5", "--columns", "30", "--rows", "10", "--period", "2", "--steps", "8",
                        "--save-state", p("s")})
                     .status,
                 0);
        const Prozessergebnis e = batch({"--load-state", p("s"), "--steps", "6", "--replicates", "3", "--seed", "100",
                                         "--runs-dir", p("z"), "--runs-keep", "state,grid,image"});
        QCOMPARE(e.status, 0);
        const Prozessergebnis einzeln = batch({"--load-state", p("s"), "--steps", "6", "--seed", "101", "--save-state",
                                               p("e.state"), "--grid", p("e.grid"), "--image", p("e.png")});
        QCOMPARE(einzeln.status, 0);
        QCOMPARE(einzeln.fehler, QByteArray("seed 101\n"));
        QCOMPARE(einzeln.aus, dateiLesen(p("z/seed-101.csv")));
        QCOMPARE(dateiLesen(p("e.state")), dateiLesen(p("z/seed-101.state")));
        QCOMPARE(dateiLesen(p("e.grid")), dateiLesen(p("z/seed-101.grid")));
        QCOMPARE(dateiLesen(p("e.png")), dateiLesen(p("z/seed-101.png")));
        QVERIFY(dateiLesen(p("z/seed-101.state")).contains("\nstep 14\n"));
        for (const char *s : {"100", "102"})
            for (const char *endung : {".csv", ".state", ".grid", ".png"})
                QVERIFY(QFile::exists(tmp.filePath(QString("z/seed-%1%2").arg(s, endung))));

        const Prozessergebnis weiter = batch({"--load-state", p("s"), "--steps", "6"});
        QCOMPARE(weiter.status, 0);
        QCOMPARE(weiter.fehler, QByteArray("seed 5\n"));
        for (const char *s : {"100", "101", "102"})
            QVERIFY(weiter.aus != dateiLesen(tmp.filePath(QString("z/seed-%1.csv").arg(s))));
    }

    void schlechteEingaben_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("no replicates") << QStringList{"--replicates", "0"} << 2 << "--replicates";
        QTest::newRow("too many") << QStringList{"--replicates", "100001"} << 2 << "--replicates";
        QTest::newRow("no jobs") << QStringList{"--replicates", "2", "--jobs", "0"} << 2 << "--jobs";
        QTest::newRow("too many jobs") << QStringList{"--replicates", "2", "--jobs", "1025"} << 2 << "--jobs";
        QTest::newRow("jobs alone") << QStringList{"--jobs", "2"} << 2 << "--jobs";
        QTest::newRow("grid per run") << QStringList{"--replicates", "2", "--grid", "g"} << 2 << "--runs-keep grid";
        QTest::newRow("state per run") << QStringList{"--replicates", "2", "--save-state", "g"} << 2
                                       << "--runs-keep state";
        QTest::newRow("image per run") << QStringList{"--replicates", "2", "--image", "g.png"} << 2
                                       << "--runs-keep image";
        QTest::newRow("keep without a folder") << QStringList{"--replicates", "2", "--runs-keep", "grid"} << 2
                                               << "--runs-keep: only with --runs-dir";
        QTest::newRow("keep what")
            << QStringList{"--replicates", "2", "--runs-dir", "r", "--runs-keep", "grid,csv"} << 2
            << "--runs-keep: 'grid,csv' is not one or more of 'state' or 'grid' or 'image'";
        QTest::newRow("runs-dir is a file") << QStringList{"--replicates", "2", "--runs-dir", "datei"} << 1 << "--runs-dir";
        QTest::newRow("more memory than the machine")
            << QStringList{"--replicates", "100000", "--steps", "4294967295"} << 2 << "MB";
    }
    void schlechteEingaben()
    {
        QFETCH(QStringList, argumente);
        QFETCH(int, status);
        QFETCH(QString, meldung);
        QTemporaryDir tmp;
        dateiSchreiben(tmp.filePath("datei"), "x");
        const Prozessergebnis e = batch(argumente, tmp.path());
        QCOMPARE(e.status, status);
        QVERIFY2(e.fehler.startsWith("tollwut-batch: ") && e.fehler.contains(meldung.toUtf8()), e.fehler.constData());
        QCOMPARE(e.aus, QByteArray());
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"datei"});
    }

    // tollwut-stats refuses what is not a run of the runner, naming file and line.
    void statsSchlechteDateien_data()
    {
        QTest::addColumn<QByteArray>("zweite");
        QTest::addColumn<QString>("meldung");
        const QByteArray kopf = "step,healthy,infected,dead,infected_percent\n";
        QTest::newRow("other territories") << kopf + "0,4,1,0,20\n" << "b.csv: line 2";
        QTest::newRow("other first step") << kopf + "3,3,1,0,25\n" << "b.csv: line 2";
        QTest::newRow("wrong header") << QByteArray("step,healthy\n0,3,1,0,25\n") << "b.csv: line 1";
        QTest::newRow("step missing") << kopf + "0,3,1,0,25\n2,3,1,0,25\n" << "b.csv: line 3";
        QTest::newRow("negative count") << kopf + "0,5,-1,0,25\n" << "b.csv: line 2";
        QTest::newRow("no rows") << kopf << "b.csv";
    }
    void statsSchlechteDateien()
    {
        QFETCH(QByteArray, zweite);
        QFETCH(QString, meldung);
        QTemporaryDir tmp;
        dateiSchreiben(tmp.filePath("a.csv"), "step,healthy,infected,dead,infected_percent\n0,3,1,0,25\n1,4,0,0,0\n");
        dateiSchreiben(tmp.filePath("b.csv"), zweite);
        const Prozessergebnis e = stats({"a.csv", "b.csv", "--summary", "s"}, tmp.path());
        QCOMPARE(e.status, 2);
        QVERIFY2(e.fehler.startsWith("tollwut-stats: ") && e.fehler.contains(meldung.toUtf8()), e.fehler.constData());
        QVERIFY(!QFile::exists(tmp.filePath("s")));
    }

    // Runs of unequal length: 'runs' counts those that reach the step.
    void statsUngleichLang()
    {
        QTemporaryDir tmp;
        const QByteArray kopf = "step,healthy,infected,dead,infected_percent\n";
        dateiSchreiben(tmp.filePath("a.csv"), kopf + "0,3,1,0,25\n1,2,2,0,50\n");
        dateiSchreiben(tmp.filePath("b.csv"), kopf + "0,1,3,0,75\n");
        const Prozessergebnis e = stats({"a.csv", "b.csv"}, tmp.path());
        QCOMPARE(e.status, 0);
        // Step 0: shares 25 and 75, mean 50, sd sqrt(((25-50)^2 + (75-50)^2) / 1) = 35.3553...;
        // quantiles at (2 - 1) p between 25 and 75: 27.5, 37.5, 50, 62.5, 72.5.
        const QList<QByteArray> zeilen = e.aus.split('\n');
        QCOMPARE(zeilen.value(1), QByteArray("0,2,50,35.3553,25,27.5,37.5,50,62.5,72.5,75,50,0,0"));
        QCOMPARE(zeilen.value(2), QByteArray("1,1,50,,50,50,50,50,50,50,50,50,0,0"));
    }

    // Files named by their seeds give summary rows in the seeds' order, not
    // the shell's; other names keep the order given. One file named twice
    // (by any path) is refused, a copy with the same content is a run of
    // its own. --output takes the statistics instead of standard output.
    void statsDateien()
    {
        QTemporaryDir tmp;
        const QByteArray kopf = "step,healthy,infected,dead,infected_percent\n";
        for (const char *s : {"1", "2", "10"})
            dateiSchreiben(tmp.filePath(QString("seed-%1.csv").arg(s)), kopf + "0,3,1,0,25\n");
        dateiSchreiben(tmp.filePath("b.csv"), kopf + "0,3,1,0,25\n");
        dateiSchreiben(tmp.filePath("a.csv"), kopf + "0,3,1,0,25\n");
        const auto saaten = [&tmp](const QString &summe) {
            QStringList erste;
            for (const QByteArray &zeile : dateiLesen(tmp.filePath(summe)).split('\n').mid(1))
                if (!zeile.isEmpty())
                    erste << QString::fromUtf8(zeile.left(zeile.indexOf(',')));
            return erste;
        };
        Prozessergebnis e = stats({"seed-10.csv", "seed-1.csv", "seed-2.csv", "--summary", "s1"}, tmp.path());
        QCOMPARE(e.status, 0);
        QCOMPARE(saaten("s1"), (QStringList{"seed-1.csv", "seed-2.csv", "seed-10.csv"}));
        e = stats({"b.csv", "seed-2.csv", "a.csv", "--summary", "s2"}, tmp.path());
        QCOMPARE(e.status, 0);
        QCOMPARE(saaten("s2"), (QStringList{"b.csv", "seed-2.csv", "a.csv"}));

        // A copy counts; the same file twice does not.
        e = stats({"a.csv", "b.csv"}, tmp.path());
        QCOMPARE(e.status, 0);
        QVERIFY(e.aus.contains("\n0,2,25,0,"));
        QVERIFY(QFile::link(tmp.filePath("a.csv"), tmp.filePath("verweis.csv")));
        for (const QStringList &zweimal : {QStringList{"a.csv", "a.csv"}, QStringList{"a.csv", "./a.csv"},
                                           QStringList{"verweis.csv", "a.csv"}}) {
            e = stats(zweimal + QStringList{"--summary", "s3"}, tmp.path());
            QCOMPARE(e.status, 2);
            QVERIFY2(e.fehler.startsWith("tollwut-stats: ") && e.fehler.contains("the same file as"),
                     e.fehler.constData());
            QVERIFY(!QFile::exists(tmp.filePath("s3")));
        }

        // --output: the same text in a file, nothing on standard output.
        const Prozessergebnis direkt = stats({"seed-1.csv", "seed-2.csv"}, tmp.path());
        e = stats({"seed-1.csv", "seed-2.csv", "--output", "st.csv"}, tmp.path());
        QCOMPARE(e.status, 0);
        QCOMPARE(e.aus, QByteArray());
        QCOMPARE(dateiLesen(tmp.filePath("st.csv")), direkt.aus);
        e = stats({"seed-1.csv", "seed-2.csv", "--output", "/dev/null", "--plot", "e.png"}, tmp.path());
        QCOMPARE(e.status, 0);
        QCOMPARE(e.aus, QByteArray());
        QVERIFY(QFile::exists(tmp.filePath("e.png")));
        // An output that would replace a run it reads.
        e = stats({"a.csv", "b.csv", "--output", "a.csv"}, tmp.path());
        QCOMPARE(e.status, 2);
        QVERIFY2(e.fehler.contains("--output"), e.fehler.constData());
        QCOMPARE(dateiLesen(tmp.filePath("a.csv")), kopf + "0,3,1,0,25\n");
    }
};

QTEST_GUILESS_MAIN(TestEnsemble)
#include "test_ensemble.moc"
