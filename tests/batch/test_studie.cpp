// Studies through the programs: a point is --replicates of its options, a
// study killed at any moment and resumed ends in the same bytes, shards
// merge into what one machine writes, a design gives what --vary gives,
// and bad input changes nothing.

#include "prozesshilfe.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace
{

Prozessergebnis batch(const QStringList &a, const QString &ordner = {})
{
    return prozessStarten(QStringLiteral(TOLLWUT_BATCH), a, ordner);
}

Prozessergebnis stats(const QStringList &a, const QString &ordner = {})
{
    return prozessStarten(QStringLiteral(TOLLWUT_STATS), a, ordner);
}

const QStringList klein{"--columns", "30", "--rows", "10", "--steps", "60"};

// Every file of a folder (relative name -> bytes), temporary files and
// record.json (which holds the session's time) left out.
QMap<QString, QByteArray> inhalt(const QString &ordner)
{
    QMap<QString, QByteArray> dateien;
    QDirIterator it(ordner, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pfad = it.next();
        const QString name = QDir(ordner).relativeFilePath(pfad);
        if (name == "record.json" || !(name.endsWith(".csv") || name.endsWith(".json")))
            continue;
        dateien.insert(name, dateiLesen(pfad));
    }
    return dateien;
}

// The rows of a study file that belong to one point, without the columns
// before `ab` (point and varied values).
QByteArray punktzeilen(const QByteArray &datei, const QByteArray &punkt, int ab)
{
    QByteArray text;
    for (const QByteArray &zeile : datei.split('\n'))
        if (zeile.startsWith(punkt + ','))
            text += zeile.split(',').mid(ab).join(',') + '\n';
    return text;
}

// A copy of a folder with everything in it.
void kopieren(const QString &von, const QString &nach)
{
    QDir().mkpath(nach);
    for (const QFileInfo &f : QDir(von).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (f.isDir())
            kopieren(f.filePath(), nach + "/" + f.fileName());
        else
            QFile::copy(f.filePath(), nach + "/" + f.fileName());
}

} // namespace

class TestStudie : public QObject
{
    Q_OBJECT

    QTemporaryDir ablage;
    const QStringList abgebrochen{"--columns", "150",       "--rows", "60",      "--steps",      "150",
                                  "--vary",    "p=300,400", "--vary", "mig=4,8", "--replicates", "2",
                                  "--seed",    "7",         "--jobs", "1"};
    QMap<QString, QByteArray> ganz; // the study above, never interrupted

private slots:
    // Made once: every file sync costs time.
    void initTestCase()
    {
        QCOMPARE(batch(abgebrochen + QStringList{"--study", ablage.filePath("ganz")}).status, 0);
        ganz = inhalt(ablage.filePath("ganz"));
        QCOMPARE(ganz.size(), 6 + 2 * 8);

        // The folder the bad inputs meet: files and studies, some damaged.
        const QString f = ablage.filePath("fehler");
        QDir().mkpath(f + "/leer");
        dateiSchreiben(f + "/kopf.csv", "p,x\n1,2\n");
        dateiSchreiben(f + "/feld.csv", "p,mig\n1,2\n3\n");
        dateiSchreiben(f + "/wert.csv", "p,mig\n1,30000\n");
        dateiSchreiben(f + "/doppelt.csv", "p,mig\n1,2\n3,4\n+1,2\n");
        dateiSchreiben(f + "/d.csv", "p\n1\n");
        dateiSchreiben(f + "/g.txt", "1000\n1000\n");
        const QStringList klein{"--columns", "4", "--rows", "2", "--steps", "2", "--seed", "1"};
        for (const char *o : {"fremd", "plan"})
            QCOMPARE(batch(klein + QStringList{"--vary", "p=1,2", "--study", o}, f).status, 0);
        QCOMPARE(batch(klein + QStringList{"--vary", "initial=g.txt", "--study", "start"}, f).status, 0);
        QByteArray kopf = dateiLesen(f + "/fremd/study.json");
        dateiSchreiben(f + "/fremd/study.json", kopf.replace("\"format\": 1", "\"format\": 2"));
        dateiSchreiben(f + "/plan/plan.csv", dateiLesen(f + "/plan/plan.csv").replace(",1,", ",2,"));
        dateiSchreiben(f + "/g.txt", "0100\n0100\n");
    }

    // A point's statistics and summary rows are those of --replicates with
    // the point's options; runs are numbered (point - 1) * R + k + 1 and
    // replicate k of every point has seed S + k, going on at 1 past
    // 2147483646. With --stop-at-extinction too.
    void punktWieReplikate_data()
    {
        QTest::addColumn<QStringList>("zusatz");
        QTest::newRow("full runs") << QStringList{};
        QTest::newRow("stop at extinction") << QStringList{"--stop-at-extinction"};
    }
    void punktWieReplikate()
    {
        QFETCH(QStringList, zusatz);
        QTemporaryDir tmp;
        const QString s = tmp.filePath("s");
        const Prozessergebnis e =
            batch(klein + zusatz +
                  QStringList{"--vary", "p=200:300:100", "--vary", "mig=4,8", "--replicates", "3", "--seed",
                              "2147483645", "--study", s, "--jobs", "2"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.aus, QByteArray());
        const QByteArray statistik = dateiLesen(s + "/stats.csv"),
                         zusammenfassung = dateiLesen(s + "/summary.csv");
        QVERIFY(statistik.startsWith("point,p,mig,step,runs,"));
        QVERIFY(zusammenfassung.startsWith("run,point,replicate,p,mig,seed,"));

        // Point 2 is p 200, mig 8 (the last --vary turns fastest): runs 4 to 6;
        // two of them die out within the steps.
        const Prozessergebnis r = batch(klein + zusatz +
                                        QStringList{"--p", "200", "--mig", "8", "--replicates", "3", "--seed",
                                                    "2147483645", "--summary", tmp.filePath("r.csv")});
        QCOMPARE(r.status, 0);
        QCOMPARE(punktzeilen(statistik, "2", 3), r.aus.mid(r.aus.indexOf('\n') + 1));
        QByteArray zeilen;
        QList<QByteArray> laeufe;
        for (const QByteArray &zeile : zusammenfassung.split('\n'))
            if (zeile.split(',').value(1) == "2") {
                laeufe << zeile.split(',').value(0);
                zeilen += zeile.split(',').mid(5).join(',') + '\n';
            }
        QCOMPARE(laeufe, (QList<QByteArray>{"4", "5", "6"}));
        const QByteArray rz = dateiLesen(tmp.filePath("r.csv"));
        QCOMPARE(zeilen, rz.mid(rz.indexOf('\n') + 1));
        const QList<QByteArray> plan = dateiLesen(s + "/plan.csv").split('\n');
        QCOMPARE(plan.value(7).left(31), QByteArray("7,3,0,2147483645,line,30,10,300"));
        QCOMPARE(plan.value(9).left(17), QByteArray("9,3,2,1,line,30,1"));

        // A run's file is the single run of its seed.
        const Prozessergebnis einzel =
            batch(klein + zusatz + QStringList{"--p", "200", "--mig", "8", "--seed", "1"});
        QCOMPARE(dateiLesen(s + "/runs/point-2/seed-1.csv"), einzel.aus);

        if (!zusatz.isEmpty()) {
            // Stopped runs leave every infected column as the full runs give it.
            const Prozessergebnis voll = batch(
                klein + QStringList{"--p", "200", "--mig", "8", "--replicates", "3", "--seed", "2147483645"});
            const auto infiziert = [](const QByteArray &text) {
                QByteArray spalten;
                for (const QByteArray &zeile : text.split('\n')) {
                    const QList<QByteArray> f = zeile.split(',');
                    spalten += f.mid(0, 11).join(',') + ',' + f.value(13) + '\n';
                }
                return spalten;
            };
            QCOMPARE(infiziert(r.aus), infiziert(voll.aus));
            QVERIFY(r.aus.contains(",,,")); // healthy and dead unknown once a run ended
            // tollwut-stats counts a run that ended extinct as 0 infected after its end.
            const QString punkt = s + "/runs/point-2/";
            QCOMPARE(
                stats({punkt + "seed-2147483645.csv", punkt + "seed-2147483646.csv", punkt + "seed-1.csv"})
                    .aus,
                r.aus);
        }
    }

    // SIGKILL at several moments (once the study is defined, while a run is
    // being written, after a run's file), or SIGTERM; then --resume: every
    // file is the one of a study never interrupted.
    void abbrechenUndFortsetzen_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("beenden");
        QTest::newRow("kill after study.json") << "study.json" << false;
        QTest::newRow("kill during a run") << "temporary" << false;
        QTest::newRow("kill after a run file") << "run" << false;
        QTest::newRow("term after a run file") << "run" << true;
    }
    void abbrechenUndFortsetzen()
    {
        QFETCH(QString, moment);
        QFETCH(bool, beenden);
        QTemporaryDir tmp;
        const QString s = tmp.filePath("s");
        QProcess p;
        p.start(QStringLiteral(TOLLWUT_BATCH), abgebrochen + QStringList{"--study", s});
        QVERIFY(p.waitForStarted());
        const auto erreicht = [&]() {
            if (moment == "study.json")
                return QFile::exists(s + "/study.json");
            QDirIterator it(s + "/runs", QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString n = it.next();
                if (moment == "run" ? n.endsWith(".csv") && !n.endsWith(".summary.csv") : !n.endsWith(".csv"))
                    return true;
            }
            return false;
        };
        QElapsedTimer uhr;
        uhr.start();
        while (!erreicht() && p.state() == QProcess::Running && uhr.elapsed() < 60000)
            QThread::usleep(200);
        QVERIFY2(p.state() == QProcess::Running, "the study ended before the moment came");
        beenden ? p.terminate() : p.kill();
        QVERIFY(p.waitForFinished());
        if (beenden) {
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 128 + SIGTERM);
        }
        QVERIFY(!QFile::exists(s + "/stats.csv"));

        const Prozessergebnis weiter = batch({"--resume", s, "--jobs", "2"});
        QCOMPARE(weiter.status, 0);
        QCOMPARE(inhalt(s), ganz);
        const QByteArray a = dateiLesen(ablage.filePath("ganz/record.json")),
                         b = dateiLesen(s + "/record.json");
        QCOMPARE(a.left(a.indexOf("\"started\"")), b.left(b.indexOf("\"started\"")));
        // No temporary file is left behind.
        QDirIterator it(s, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString n = it.next();
            QVERIFY2(n.endsWith(".csv") || n.endsWith(".json"), qPrintable(n));
        }
    }

    // Three shards in folders of their own, merged by tollwut-stats, equal
    // one machine's study; a missing or a doubled run is refused and
    // nothing is written. Into one shared folder, shards started together
    // join each other.
    void shards()
    {
        QTemporaryDir tmp;
        const QStringList studie =
            klein +
            QStringList{"--vary", "p=200:300:100", "--vary", "mig=4,8", "--replicates", "2", "--seed", "11"};
        QCOMPARE(batch(studie + QStringList{"--study", "eins"}, tmp.path()).status, 0);
        const QMap<QString, QByteArray> eins = inhalt(tmp.filePath("eins"));
        QStringList ordner;
        for (int k = 1; k <= 3; ++k) {
            ordner << QString("teil%1").arg(k);
            const Prozessergebnis e =
                batch(studie + QStringList{"--shard", QString("%1/3").arg(k), "--study", ordner.last()},
                      tmp.path());
            QCOMPARE(e.status, 0);
            QVERIFY(!QFile::exists(tmp.filePath(ordner.last() + "/stats.csv")));
            QVERIFY(e.fehler.contains("tollwut-stats --study"));
        }
        // All at once into one folder, as a job array on a shared file system.
        QProcess geteilt[3];
        for (int k = 0; k < 3; ++k) {
            geteilt[k].setWorkingDirectory(tmp.path());
            geteilt[k].start(QStringLiteral(TOLLWUT_BATCH),
                             studie + QStringList{"--shard", QString("%1/3").arg(k + 1), "--study", "geteilt"});
        }
        for (QProcess &p : geteilt) {
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 0);
        }
        QCOMPARE(stats({"--study", "geteilt"}, tmp.path()).status, 0);
        // Interleaved: shard 2 has runs 2, 5, 8 (point 1 seed 12, point 3 seed 11, point 4 seed 12).
        QCOMPARE(QDir(tmp.filePath("teil2/runs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{"point-1", "point-3", "point-4"}));
        QCOMPARE(inhalt(tmp.filePath("geteilt")), eins);

        QFile::copy(tmp.filePath("teil2/runs/point-1/seed-12.csv"),
                    tmp.filePath("teil1/runs/point-1/seed-12.csv"));
        Prozessergebnis e = stats(QStringList{"--study"} + ordner, tmp.path());
        QCOMPARE(e.status, 2);
        QVERIFY2(e.fehler.contains("run 2 (point 1, seed 12) is in both teil1 and teil2"),
                 e.fehler.constData());
        QVERIFY(QFile::remove(tmp.filePath("teil1/runs/point-1/seed-12.csv")));
        e = stats(QStringList{"--study", "teil1", "teil2"}, tmp.path());
        QCOMPARE(e.status, 2);
        QVERIFY2(e.fehler.contains("run 3 (point 2, seed 11) is missing"), e.fehler.constData());
        QVERIFY(!QFile::exists(tmp.filePath("teil1/stats.csv")));

        e = stats(QStringList{"--study"} + ordner, tmp.path());
        QCOMPARE(e.status, 0);
        const QMap<QString, QByteArray> zusammen = inhalt(tmp.filePath("teil1"));
        for (const char *datei : {"stats.csv", "summary.csv", "points.csv", "plan.csv", "design.csv"})
            QCOMPARE(zusammen.value(datei), eins.value(datei));
    }

    // A design with the points of a cross product gives the same study; its
    // start files are found beside it.
    void designWieVary()
    {
        QTemporaryDir tmp;
        const QStringList studie = klein + QStringList{"--replicates", "2", "--seed", "3"};
        QCOMPARE(batch(studie + QStringList{"--vary", "q=100,200", "--vary", "pv=50,150", "--study", "v"},
                       tmp.path())
                     .status,
                 0);
        QVERIFY(QDir(tmp.path()).mkdir("d"));
        dateiSchreiben(tmp.filePath("d/punkte.csv"), "q,pv\r\n100,50\r\n100,150\r\n200,50\r\n200,150\r\n");
        QCOMPARE(batch(studie + QStringList{"--design", "d/punkte.csv", "--study", "d1"}, tmp.path()).status,
                 0);
        // study.json differs only in the arguments it records.
        QMap<QString, QByteArray> d1 = inhalt(tmp.filePath("d1")), v = inhalt(tmp.filePath("v"));
        QVERIFY(d1.take("study.json").contains("\"arguments\": [\"--columns\""));
        v.remove("study.json");
        QCOMPARE(d1, v);

        QByteArray gitter;
        for (int z = 0; z < 10; ++z)
            gitter += "1" + QByteArray(29, '0') + "\n";
        dateiSchreiben(tmp.filePath("d/linie.txt"), gitter);
        dateiSchreiben(tmp.filePath("d/start.csv"), "initial,p\nlinie.txt,300\n");
        const Prozessergebnis e =
            batch(studie + QStringList{"--design", "d/start.csv", "--plan"}, tmp.path());
        QCOMPARE(e.status, 0);
        QCOMPARE(e.aus.split('\n').value(1).left(30), QByteArray("1,1,0,3,d/linie.txt,30,10,300,"));
        QCOMPARE(e.fehler, QByteArray("tollwut-batch: 2 runs of 60 steps, 120 steps in all\n"));
    }

    // Each mistake: status 2, a message naming the option or the file and
    // line, and nothing written (no folder, or the study's files as they were).
    void schlechteEingaben_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<QString>("meldung");
        const QStringList s{"--study", "s"};
        const auto vary = [&s](const QString &v) { return QStringList{"--vary", v} + s; };
        QTest::newRow("unknown name") << vary("pp=1,2") << "--vary: unknown parameter 'pp'";
        QTest::newRow("repeated name")
            << QStringList{"--vary", "p=1", "--vary", "p=2"} + s << "--vary p: given twice";
        QTest::newRow("seed") << vary("seed=1,2") << "--vary: 'seed' is not a model parameter";
        QTest::newRow("steps") << vary("steps=1,2") << "--vary: 'steps' is not a model parameter";
        QTest::newRow("empty list") << vary("p=") << "--vary p: no values";
        QTest::newRow("empty entry") << vary("p=300,,400") << "--vary p: '' is not a whole number";
        QTest::newRow("step 0") << vary("p=300:500:0") << "--vary p: the range 300:500:0 has step 0";
        QTest::newRow("wrong sign") << vary("p=500:300:100") << "wrong sign";
        QTest::newRow("out of range") << vary("p=900:1100:100") << "--vary p: p 1100 is outside 0 to 1000";
        QTest::newRow("switch out of range")
            << vary("periodic=0,2") << "--vary periodic: periodic 2 is outside 0 to 1";
        QTest::newRow("extent with initial")
            << QStringList{"--vary", "initial=g.txt", "--vary", "columns=30"} + s
            << "cannot be varied with initial";
        QTest::newRow("also a fixed option")
            << QStringList{"--p", "300"} + vary("p=1,2") << "--vary p: also given by --p";
        QTest::newRow("vary and design")
            << QStringList{"--design", "d.csv"} + vary("p=1") << "--design: not together with --vary";
        QTest::newRow("design header")
            << QStringList{"--design", "kopf.csv"} + s << "kopf.csv: line 1: header: unknown parameter 'x'";
        QTest::newRow("design field")
            << QStringList{"--design", "feld.csv"} + s << "feld.csv: line 3: 1 fields, expected 2";
        QTest::newRow("design value") << QStringList{"--design", "wert.csv"} + s
                                      << "wert.csv: line 2: mig: mig 30000 is outside 0 to 25000";
        QTest::newRow("design duplicate") << QStringList{"--design", "doppelt.csv"} + s
                                          << "doppelt.csv: line 4: the same point as an earlier line";
        QTest::newRow("per-run output")
            << QStringList{"--summary", "x.csv"} + vary("p=1") << "--summary: not with a study";
        QTest::newRow("runs dir") << QStringList{"--replicates", "2", "--runs-dir", "r"} + vary("p=1")
                                  << "--runs-dir: not with a study";
        QTest::newRow("too many runs") << QStringList{"--vary", "p=0:1000:1", "--replicates", "10000"} + s
                                       << "--study: 10010000 runs, more than 10000000";
        QTest::newRow("resume without study.json")
            << QStringList{"--resume", "leer"} << "holds no study.json";
        QTest::newRow("resume other format")
            << QStringList{"--resume", "fremd"} << "fremd/study.json: another format of study";
        QTest::newRow("resume changed plan")
            << QStringList{"--resume", "plan"} << "plan/plan.csv: missing or changed";
        QTest::newRow("resume changed start")
            << QStringList{"--resume", "start"} << "start/study.json: a start file differs";
        QTest::newRow("resume with options")
            << QStringList{"--resume", "plan", "--steps", "5"} << "--steps: not with --resume";
        QTest::newRow("shard 0") << QStringList{"--seed", "1", "--shard", "0/3"} + vary("p=1")
                                 << "--shard: '0/3'";
        QTest::newRow("shard beyond") << QStringList{"--seed", "1", "--shard", "4/3"} + vary("p=1")
                                      << "--shard: 4/3 names shard 4 of only 3";
        QTest::newRow("shard without seed")
            << QStringList{"--shard", "1/3"} + vary("p=1") << "--shard: needs --seed";
    }
    void schlechteEingaben()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QString, meldung);
        QTemporaryDir tmp;
        const QDir d(tmp.path());
        kopieren(ablage.filePath("fehler"), tmp.path());

        const auto alles = [&]() {
            QMap<QString, QByteArray> a = inhalt(tmp.path());
            a.insert("folders", d.entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(',').toUtf8());
            return a;
        };
        const QMap<QString, QByteArray> vorher = alles();
        const Prozessergebnis e = batch(argumente, tmp.path());
        QCOMPARE(e.status, 2);
        QVERIFY2(e.fehler.startsWith("tollwut-batch: ") && e.fehler.contains(meldung.toUtf8()),
                 e.fehler.constData());
        QCOMPARE(e.aus, QByteArray());
        QCOMPARE(alles(), vorher);
    }
};

QTEST_GUILESS_MAIN(TestStudie)
#include "test_studie.moc"
