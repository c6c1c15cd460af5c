// Ensembles through the programs: replicate k is the single run of seed
// S + k, the output is the same for any number of threads, and
// tollwut-stats on the runs' files gives the same statistics.

#include "prozesshilfe.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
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
        QByteArray zusammenfassung = "seed,extinct_step,peak_infected_percent,peak_step,final_infected_percent,"
                                     "front_method,front_speed,front_km_per_year,front_reached,lead_columns,"
                                     "period_steps,period_years,outbreaks,outbreak_interval_steps,fadeout_share\n";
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

    // A front that moves one column a step (P 1000, B 1000, Q 0, no long
    // range) over 20 columns: speed 1, that is 1 * 2 km * 365.25 / 7 days =
    // 104.357 km/year; the last column at step 19, out at step 20, after
    // which (from the moving mean's minimum at 22 on) every step is without
    // infection. The row of the summary and the same in the record.
    void messungenEinesLaufs()
    {
        QTemporaryDir tmp;
        const Prozessergebnis e = batch({"--columns", "20", "--rows", "5", "--p", "1000", "--q", "0", "--b", "1000",
                                         "--no-long-range", "--steps", "40", "--seed", "1", "--summary", "s",
                                         "--record", "r.json"},
                                        tmp.path());
        QCOMPARE(e.status, 0);
        QCOMPARE(dateiLesen(tmp.filePath("s")).split('\n').value(1), QByteArray("1,20,5,0,0,line,1,104.357,19,0,,,0,,1"));
        const QJsonObject r = QJsonDocument::fromJson(dateiLesen(tmp.filePath("r.json"))).object();
        QCOMPARE(r.value("front_speed").toDouble(), 1.0);
        QCOMPARE(r.value("front_method").toString(), QString("line"));
        QVERIFY(r.value("period_steps").isNull());
        QCOMPARE(r.value("km_per_territory").toDouble(), 2.0);
        // Another scale changes only the scaled fields: 1 * 1.5 * 365.25 / 14.
        QCOMPARE(batch({"--columns", "20", "--rows", "5", "--p", "1000", "--q", "0", "--b", "1000", "--no-long-range",
                        "--steps", "40", "--seed", "1", "--summary", "s", "--km-per-territory", "1.5",
                        "--days-per-step", "14"},
                       tmp.path())
                     .status,
                 0);
        QCOMPARE(dateiLesen(tmp.filePath("s")).split('\n').value(1), QByteArray("1,20,5,0,0,line,1,39.1339,19,0,,,0,,1"));
    }

    // The measures over replicates, and the same from their files: each
    // run's summary beside its CSV, tollwut-stats pairing them whether the
    // summaries are given or not. A run without its summary makes
    // --measures a usage error naming it.
    void messungenUeberLaeufe()
    {
        QTemporaryDir tmp;
        const Prozessergebnis e =
            batch(klein + QStringList{"--replicates", "3", "--seed", "4", "--runs-dir", "r", "--summary", "s",
                                      "--measures", "m", "--survival", "u"},
                  tmp.path());
        QCOMPARE(e.status, 0);
        const QByteArray messungen = dateiLesen(tmp.filePath("m"));
        QVERIFY2(messungen.startsWith("runs,front_speed_mean,") && messungen.split('\n').value(1).startsWith("3,"),
                 messungen.constData());
        QCOMPARE(dateiLesen(tmp.filePath("u")).count('\n'), 27); // header and steps 0 to 25
        const QList<QByteArray> zeilen = dateiLesen(tmp.filePath("s")).split('\n');
        for (int k = 0; k < 3; ++k) {
            const QByteArray einzeln = dateiLesen(tmp.filePath(QString("r/seed-%1.summary.csv").arg(4 + k)));
            QCOMPARE(einzeln, zeilen[0] + '\n' + zeilen[k + 1] + '\n');
        }
        for (const QStringList &dateien : {QStringList{"r/seed-4.csv", "r/seed-5.csv", "r/seed-6.csv"},
                                           QDir(tmp.filePath("r")).entryList(QDir::Files)}) {
            QStringList pfade;
            for (const QString &d : dateien)
                pfade << (d.startsWith("r/") ? d : "r/" + d);
            const Prozessergebnis st = stats(pfade + QStringList{"--measures", "m2", "--survival", "u2"}, tmp.path());
            QCOMPARE(st.status, 0);
            QCOMPARE(dateiLesen(tmp.filePath("m2")), messungen);
            QCOMPARE(dateiLesen(tmp.filePath("u2")), dateiLesen(tmp.filePath("u")));
        }
        QVERIFY(QFile::remove(tmp.filePath("r/seed-5.summary.csv")));
        const Prozessergebnis ohne = stats({"r/seed-4.csv", "r/seed-5.csv", "--measures", "m3"}, tmp.path());
        QCOMPARE(ohne.status, 2);
        QVERIFY2(ohne.fehler.contains("r/seed-5.csv"), ohne.fehler.constData());
        QVERIFY(!QFile::exists(tmp.filePath("m3")));
        // Without --measures the run's measure fields are empty.
        QCOMPARE(stats({"r/seed-5.csv", "--summary", "s3"}, tmp.path()).status, 0);
        QVERIFY(dateiLesen(tmp.filePath("s3")).endsWith(",,,,,,,,,,\n"));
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
