// Starting states and checkpoints through the runner: a run stopped and
// continued equals the run never stopped, files written read back to the
// same, and bad files are refused before anything is written.

#include "prozesshilfe.h"

#include <QImage>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <csignal>

namespace {

Prozessergebnis batch(const QStringList &a, const QString &ordner = {})
{
    return prozessStarten(QStringLiteral(TOLLWUT_BATCH), a, ordner);
}

// The rows of a CSV from step `ab` on (the header dropped).
QByteArray zeilenAb(const QByteArray &csv, int ab)
{
    QList<QByteArray> z = csv.split('\n');
    return z.mid(1 + ab).join('\n');
}

} // namespace

class TestZustaende : public QObject
{
    Q_OBJECT

private slots:
    // --steps A+B equals --steps A --save-state, then --load-state --steps B,
    // saved just before, at and after a long-range pass (every 6th step by
    // default, every 3rd in the small runs), on closed and periodic grids.
    void fortsetzung_data()
    {
        QTest::addColumn<QStringList>("lauf");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        const QStringList standard{"--seed", "1765000000"};
        const QStringList klein{"--seed", "11", "--columns", "40", "--rows", "25", "--periodic", "--mig", "4",
                                "--period", "3"};
        const QStringList geschlossen{"--seed", "5150", "--columns", "30", "--rows", "12", "--period", "3",
                                      "--q", "300", "--b", "600"};
        QTest::newRow("default grid, before a pass") << standard << 5 << 8;
        QTest::newRow("default grid, at a pass") << standard << 6 << 7;
        QTest::newRow("default grid, after a pass") << standard << 7 << 6;
        QTest::newRow("small periodic, at a pass") << klein << 3 << 10;
        QTest::newRow("small periodic, after a pass") << klein << 4 << 9;
        QTest::newRow("small closed, before a pass") << geschlossen << 2 << 12;
        QTest::newRow("from step 0") << geschlossen << 0 << 5;
    }
    void fortsetzung()
    {
        QFETCH(QStringList, lauf);
        QFETCH(int, a);
        QFETCH(int, b);
        QTemporaryDir tmp;
        const QString s = tmp.filePath("s"), g1 = tmp.filePath("g1"), g2 = tmp.filePath("g2");
        const Prozessergebnis ganz = batch(lauf + QStringList{"--steps", QString::number(a + b), "--grid", g1});
        const Prozessergebnis erst = batch(lauf + QStringList{"--steps", QString::number(a), "--save-state", s});
        const Prozessergebnis dann =
            batch({"--load-state", s, "--steps", QString::number(b), "--grid", g2});
        QCOMPARE(ganz.status, 0);
        QCOMPARE(erst.status, 0);
        QCOMPARE(dann.status, 0);
        QCOMPARE(zeilenAb(dann.aus, 0), zeilenAb(ganz.aus, a));
        QCOMPARE(dann.aus.left(dann.aus.indexOf('\n')), QByteArray("step,healthy,infected,dead,infected_percent"));
        QCOMPARE(dateiLesen(g2), dateiLesen(g1));
        // The seed line names the seed the history started from.
        QCOMPARE(dann.fehler, ganz.fehler);
    }

    // A run ended by SIGTERM writes its state as of the step it finished;
    // continued, it gives the rows of the run never stopped.
    void unterbrochen()
    {
        QTemporaryDir tmp;
        const QString s = tmp.filePath("s");
        const QStringList lauf{"--seed", "77", "--columns", "60", "--rows", "30", "--period", "2"};
        QProcess p;
        const QString plot = tmp.filePath("p.svg");
        const QString r = tmp.filePath("r.json"), r2 = tmp.filePath("r2.json");
        p.start(QStringLiteral(TOLLWUT_BATCH),
                lauf + QStringList{"--steps", "4000000", "--save-state", s, "--plot", plot, "--record", r});
        QVERIFY(p.waitForStarted());
        // Enough steps that the step labels pass the percent labels (0 .. 100).
        QTRY_VERIFY_WITH_TIMEOUT(p.bytesAvailable() > 20000, 20000);
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 143);
        const QByteArray zeilen = p.readAllStandardOutput();
        const QList<QByteArray> felder = dateiLesen(s).split('\n');
        QVERIFY(felder.size() > 4 && felder[3].startsWith("step "));
        const int a = felder[3].mid(5).toInt();
        QCOMPARE(zeilen.count('\n'), a + 2); // header, step 0 .. a
        // The plot's step axis ends at the last step done, not at the 4,000,000
        // asked for, and its title says the run was cut short.
        QFile svg(plot);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        QStringList texte;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
                texte << xml.readElementText();
        QVERIFY2(texte.value(0).startsWith(QStringLiteral("seed 77, interrupted after step %1,").arg(a)),
                 qPrintable(texte.value(0)));
        long long groesste = 0;
        for (QString t : texte) {
            bool zahl = false;
            const long long v = t.remove(',').toLongLong(&zahl);
            if (zahl)
                groesste = std::max(groesste, v);
        }
        QVERIFY2(groesste <= a && groesste > a / 3, qPrintable(texte.join('|')));
        const Prozessergebnis dann = batch({"--load-state", s, "--steps", "5", "--record", r2});
        const Prozessergebnis ganz = batch(lauf + QStringList{"--steps", QString::number(a + 5)});
        QCOMPARE(dann.status, 0);
        QCOMPARE(zeilenAb(dann.aus, 0), zeilenAb(ganz.aus, a));

        // The records say where each run began and ended, whether a signal
        // cut it short, and which history the second went on from.
        const QJsonObject erst = QJsonDocument::fromJson(dateiLesen(r)).object();
        QCOMPARE(erst["first_step"].toInteger(), 0);
        QCOMPARE(erst["last_step"].toInteger(), a);
        QCOMPARE(erst["interrupted"], QJsonValue(true));
        QVERIFY(!erst.contains("history"));
        const QJsonObject zweit = QJsonDocument::fromJson(dateiLesen(r2)).object();
        QCOMPARE(zweit["first_step"].toInteger(), a);
        QCOMPARE(zweit["last_step"].toInteger(), a + 5);
        QCOMPARE(zweit["interrupted"], QJsonValue(false));
        QCOMPARE(zweit["history"].toObject(), (QJsonObject{{"seed", 77}, {"step", a}}));
    }

    // Files the runner writes read back to the same: a grid as --initial
    // (text and images at several cells), a state loaded and saved again.
    void rundreisen()
    {
        QTemporaryDir tmp;
        const auto pfad = [&tmp](const char *n) { return tmp.filePath(n); };
        const QStringList lauf{"--seed", "3", "--columns", "23", "--rows", "9", "--steps", "14", "--period", "4"};
        QCOMPARE(batch(lauf + QStringList{"--grid", pfad("g"), "--save-state", pfad("s")}).status, 0);
        QCOMPARE(batch({"--initial", pfad("g"), "--steps", "0", "--grid", pfad("g2")}).status, 0);
        QCOMPARE(dateiLesen(pfad("g2")), dateiLesen(pfad("g")));
        for (const char *zelle : {"1", "4", "16"}) {
            const QString bild = tmp.filePath(QString("b%1.png").arg(zelle));
            QCOMPARE(batch({"--initial", pfad("g"), "--steps", "0", "--cell", zelle, "--image", bild}).status, 0);
            QCOMPARE(batch({"--initial", bild, "--cell", zelle, "--steps", "0", "--grid", pfad("g3")}).status, 0);
            QCOMPARE(dateiLesen(pfad("g3")), dateiLesen(pfad("g")));
        }
        QCOMPARE(batch({"--load-state", pfad("s"), "--steps", "0", "--save-state", pfad("s2")}).status, 0);
        QCOMPARE(dateiLesen(pfad("s2")), dateiLesen(pfad("s")));
        // Before the first draw: the generator not yet set up.
        QCOMPARE(batch({"--seed", "9", "--steps", "0", "--columns", "5", "--rows", "2", "--save-state", pfad("n")}).status, 0);
        QVERIFY(dateiLesen(pfad("n")).contains("\ngenerator_seed -9\ngenerator_last 0\n"));
        QCOMPARE(batch({"--load-state", pfad("n"), "--steps", "0", "--save-state", pfad("n2")}).status, 0);
        QCOMPARE(dateiLesen(pfad("n2")), dateiLesen(pfad("n")));
    }

    // B + Q of exactly 1000 (an infected territory always dies or recovers)
    // is a model the setters make, so its state is saved and continued.
    void summeTausend_data()
    {
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<QByteArray>("felder");
        // B 850 meets the fresh Q 0; the default Q 150 is then cut to
        // (1 - 0.85) * 1000, 150 again.
        QTest::newRow("B 850 beside the default Q") << QStringList{"--b", "850"} << QByteArray("\nq 150\nb 850\n");
        QTest::newRow("B 1000, Q 0") << QStringList{"--b", "1000", "--q", "0"} << QByteArray("\nq 0\nb 1000\n");
    }
    void summeTausend()
    {
        QFETCH(QStringList, werte);
        QFETCH(QByteArray, felder);
        QTemporaryDir tmp;
        const QString s = tmp.filePath("s");
        const QStringList lauf = QStringList{"--seed", "6", "--columns", "12", "--rows", "5", "--period", "2"} + werte;
        const Prozessergebnis erst = batch(lauf + QStringList{"--steps", "3", "--save-state", s});
        QCOMPARE(erst.status, 0);
        QVERIFY2(dateiLesen(s).contains(felder), dateiLesen(s).constData());
        const Prozessergebnis dann = batch({"--load-state", s, "--steps", "4"});
        const Prozessergebnis ganz = batch(lauf + QStringList{"--steps", "7"});
        QCOMPARE(dann.status, 0);
        QCOMPARE(zeilenAb(dann.aus, 0), zeilenAb(ganz.aus, 3));
    }

    // A start grid equal to the infected line runs exactly as --start line.
    void anfangWieMuster()
    {
        QTemporaryDir tmp;
        QByteArray gitter;
        for (int y = 0; y < 7; ++y)
            gitter += "1" + QByteArray(14, '0') + "\n";
        dateiSchreiben(tmp.filePath("linie"), gitter);
        const QStringList lauf{"--seed", "31", "--steps", "20", "--period", "3"};
        const Prozessergebnis a = batch(lauf + QStringList{"--initial", tmp.filePath("linie")});
        const Prozessergebnis b = batch(lauf + QStringList{"--columns", "15", "--rows", "7"});
        QCOMPARE(a.status, 0);
        QCOMPARE(a.aus, b.aus);
    }

    // Saved parameters come back as they were, without the correction that
    // setting them one by one over the defaults would make (B 900 meets the
    // default Q 150); parameters given on top go through the setters.
    void parameterUndUmschalter()
    {
        QTemporaryDir tmp;
        const QString s = tmp.filePath("s"), r = tmp.filePath("r.json");
        QCOMPARE(batch({"--seed", "4", "--columns", "8", "--rows", "3", "--steps", "2", "--b", "900", "--q", "50",
                        "--save-state", s})
                     .status,
                 0);
        Prozessergebnis e = batch({"--load-state", s, "--steps", "1", "--record", r, "--no-long-range", "--periodic"});
        QCOMPARE(e.status, 0);
        QCOMPARE(e.fehler, QByteArray("seed 4\n"));
        QByteArray json = dateiLesen(r);
        QVERIFY2(json.contains("\"b\": 900") && json.contains("\"q\": 50") && json.contains("\"long_range\": false")
                     && json.contains("\"periodic\": true") && json.contains(("\"start\": \"" + s + "\"").toUtf8()),
                 json.constData());
        // Q on top of B 900 is corrected against the loaded B, and said so.
        e = batch({"--load-state", s, "--steps", "0", "--q", "200"});
        QCOMPARE(e.fehler, QByteArray("seed 4\ntollwut-batch: Q corrected to 99: B + Q reached 1000 per mille, so Q takes what B leaves, truncated\n"));
    }

    // Refused before anything is written: status 2, a message naming the
    // file (and line), and an existing output left as it was.
    void schlechteEingaben_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QStringList>("weitere");
        QTest::addColumn<QString>("meldung");
        const QByteArray zustand = "tollwut-state 1\ncolumns 4\nrows 1\nstep 0\ncurrent a\nseed 9\np 400\nq 150\n"
                                   "b 800\nmig 8\nmaxdist 60\nperiod 6\nlong_range 1\nway 1\nperiodic 0\n"
                                   "walk 100,700,250,250,500,50,200\ngenerator_seed -9\ngenerator_last 0\n"
                                   "generator_table" + QByteArray(" 0").repeated(32) + "\ngrid_a\n1000\ngrid_b\n1000\n";
        QTest::newRow("ragged grid") << QByteArray("0000\n000\n") << QStringList{"--initial"} << "line 2";
        QTest::newRow("other character") << QByteArray("0000\n0300\n") << QStringList{"--initial"} << "line 2";
        QTest::newRow("empty grid") << QByteArray() << QStringList{"--initial"} << "";
        QTest::newRow("grid too narrow") << QByteArray("000\n") << QStringList{"--initial"} << "";
        QTest::newRow("grid against --columns") << QByteArray("0000\n") << QStringList{"--columns", "5", "--initial"} << "";
        QTest::newRow("state: good") << zustand << QStringList{"--load-state"} << "";
        QTest::newRow("state: other version") << QByteArray(zustand).replace("state 1", "state 2")
                                              << QStringList{"--load-state"} << "line 1";
        QTest::newRow("state: B + Q 1001") << QByteArray(zustand).replace("q 150", "q 201")
                                           << QStringList{"--load-state"} << "line 9";
        QTest::newRow("state: field missing") << QByteArray(zustand).replace("mig 8\n", "")
                                              << QStringList{"--load-state"} << "line 10";
        QTest::newRow("state: generator no run reaches") << QByteArray(zustand).replace("generator_last 0", "generator_last 5")
                                                         << QStringList{"--load-state"} << "";
        QTest::newRow("state: grid of the wrong size") << QByteArray(zustand).replace("grid_b\n1000", "grid_b\n10000")
                                                       << QStringList{"--load-state"} << "line 23";
        QTest::newRow("state with --start") << zustand << QStringList{"--start", "line", "--load-state"} << "--start";
        QTest::newRow("state and --rows disagree") << zustand << QStringList{"--rows", "2", "--load-state"} << "--rows";
        QTest::newRow("state: steps past the counter")
            << QByteArray(zustand).replace("step 0", "step 4294967295") << QStringList{"--steps", "1", "--load-state"}
            << "--steps";
        QTest::newRow("--start with --initial") << QByteArray("0000\n") << QStringList{"--start", "line", "--initial"}
                                                << "--initial";
    }
    void schlechteEingaben()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(QStringList, weitere);
        QFETCH(QString, meldung);
        QTemporaryDir tmp;
        const QString datei = tmp.filePath("eingabe"), alt = tmp.filePath("alt.grid");
        dateiSchreiben(datei, inhalt);
        dateiSchreiben(alt, "alt\n");
        const Prozessergebnis e = batch(weitere + QStringList{datei, "--grid", alt, "--save-state", tmp.filePath("neu")});
        if (QTest::currentDataTag() == QByteArrayLiteral("state: good")) {
            QCOMPARE(e.status, 0); // the table's own base case reads
            return;
        }
        QCOMPARE(e.status, 2);
        QVERIFY2(e.fehler.contains(meldung.toUtf8()), e.fehler.constData());
        QVERIFY2(e.fehler.contains("eingabe") || meldung.startsWith("--"), e.fehler.constData());
        QCOMPARE(dateiLesen(alt), QByteArray("alt\n"));
        QVERIFY(!QFile::exists(tmp.filePath("neu")));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
    }

    // Pictures: a JPEG cannot hold exact colours; a colour that is no
    // territory's, and a cell of mixed colours, are named by their pixel.
    void schlechteBilder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("jpeg") << "b.jpg" << "JPEG";
        QTest::newRow("foreign colour") << "fremd.png" << "(5, 2)";
        QTest::newRow("mixed cell") << "gemischt.png" << "";
        QTest::newRow("size no multiple of the cell") << "krumm.png" << "";
    }
    void schlechteBilder()
    {
        QFETCH(QString, name);
        QFETCH(QString, meldung);
        QTemporaryDir tmp;
        QImage b(16, 8, QImage::Format_RGB32);
        b.fill(qRgb(0, 128, 0));
        if (name == "fremd.png")
            b.setPixel(5, 2, qRgb(0, 129, 0));
        if (name == "gemischt.png")
            b.setPixel(5, 2, qRgb(0, 0, 0));
        if (name == "krumm.png")
            b = b.copy(0, 0, 15, 8);
        QVERIFY(b.save(tmp.filePath(name)));
        const Prozessergebnis e = batch({"--initial", tmp.filePath(name)});
        QCOMPARE(e.status, 2);
        QVERIFY2(e.fehler.contains(name.toUtf8()) && e.fehler.contains(meldung.toUtf8()), e.fehler.constData());
    }
};

QTEST_GUILESS_MAIN(TestZustaende)
#include "test_zustaende.moc"
