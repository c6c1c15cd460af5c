// The runner as a process: its output against the model driven step by step,
// the reference runs, its files, and how it meets bad input.

#include "fuchsmodell.h"
#include "prozesshilfe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

using Ergebnis = Prozessergebnis;

// Runs the built runner. Unlike prozessStarten, the environment comes before the output file.
Ergebnis starten(const QStringList &argumente, const QString &ordner = {},
                 const QProcessEnvironment &umgebung = QProcessEnvironment::systemEnvironment(),
                 const QString &ausgabedatei = {})
{
    return prozessStarten(QStringLiteral(TOLLWUT_BATCH), argumente, ordner, ausgabedatei, umgebung);
}

QByteArray lesen(const QString &pfad) { return dateiLesen(pfad); }

void schreibenDatei(const QString &pfad, const QByteArray &inhalt) { dateiSchreiben(pfad, inhalt); }

// A run as the window would take it with every control set; the command
// line names only what differs from the runner's documented defaults, so
// the defaults are checked too.
struct Modelllauf
{
    // These defaults must equal the runner's, because argumente passes only values that differ
    // from a default-built Modelllauf. The seed is passed every time.
    int saat = 1, spalten = 250, zeilen = 100, schritte = 100;
    bool linie = true;
    int p = 400, q = 150, b = 800, mig = 8, maxdist = 60, periode = 6;
    bool fern = true, weg = true, periodisch = false;
    // Seven walk values, handed to wanderungaendern in this order and to --walk as one comma list.
    QList<int> wanderung{100, 700, 250, 250, 500, 50, 200};
    QByteArray warnung; // what the runner must say of a B/Q correction

    QStringList argumente() const
    {
        // A default-built instance supplies the defaults to compare against.
        const Modelllauf v;
        QStringList a{"--seed", QString::number(saat)};
        auto zahl = [&](const char *option, int wert, int vorgabe) {
            if (wert != vorgabe)
                a << option << QString::number(wert);
        };
        zahl("--steps", schritte, v.schritte);
        zahl("--columns", spalten, v.spalten);
        zahl("--rows", zeilen, v.zeilen);
        // Q before B: the runner must still apply them in the window's order.
        zahl("--q", q, v.q);
        zahl("--b", b, v.b);
        zahl("--p", p, v.p);
        zahl("--mig", mig, v.mig);
        zahl("--maxdist", maxdist, v.maxdist);
        zahl("--period", periode, v.periode);
        if (!linie)
            a << "--start" << "healthy";
        if (!fern)
            a << "--no-long-range";
        if (!weg)
            a << "--no-way";
        if (periodisch)
            a << "--periodic";
        if (wanderung != v.wanderung) {
            QStringList teile;
            for (int w : wanderung)
                teile << QString::number(w);
            a << "--walk" << teile.join(',');
        }
        return a;
    }
};

// One digit per cell, x across and y down, with one line per row. A grid text is therefore
// (columns + 1) × rows bytes.
QByteArray gittertext(const Fuchsmodell &m)
{
    QByteArray text;
    for (int y = 0; y < m.zeilen; ++y) {
        for (int x = 0; x < m.spalten; ++x)
            text += char('0' + m.aktuell()[x][y]);
        text += '\n';
    }
    return text;
}

// The percent is infected cells over all cells, printed with %g: 1 of 4 cells gives 25.
QByteArray csvzeile(unsigned schritt, const Fuchsmodell &m)
{
    const Fuchsmodell::Zaehlung z = m.zaehlen();
    char zeile[128];
    std::snprintf(zeile, sizeof zeile, "%u,%d,%d,%d,%g\n", schritt, z.gesund, z.infiziert, z.tot,
                  z.infiziert * 100.0 / (m.spalten * m.zeilen));
    return zeile;
}

// The window's run loop with nobody touching anything: reset, then per step
// the counter up, the local step (which starts the long-range pass when due)
// and the count.
void modellLaufen(const Modelllauf &l, QByteArray &csv, QByteArray &gitter)
{
    // The model is built with the seed negated, and the runner's output must match a model built
    // this way.
    Fuchsmodell m(l.spalten, l.zeilen, -l.saat);
    // P is set first, then B, then Q. This is the order in which Q is checked against B in the
    // warning rows below.
    m.ansteckenaendern(l.p);
    m.sterbenaendern(l.b);
    m.genesenaendern(l.q);
    m.mig = l.mig;
    m.maxdist = l.maxdist;
    m.wanderperiode = l.periode;
    m.fern = l.fern;
    m.wegmitmodellierensoll = l.weg;
    m.periodisch = l.periodisch;
    const QList<int> &w = l.wanderung;
    m.wanderungaendern(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    if (l.linie)
        m.besetzen2();
    else
        m.besetzen();
    // The header and the step 0 row come before any step, so schritte 0 gives these two lines
    // only.
    csv = "step,healthy,infected,dead,infected_percent\n" + csvzeile(0, m);
    for (int i = 0; i < l.schritte; ++i) {
        ++m.schrittzahl;
        m.nahschritt();
        csv += csvzeile(m.schrittzahl, m);
    }
    gitter = gittertext(m);
}

// A file written before each failing run, which must come out unchanged.
const QString alt = QStringLiteral("alt.grid");
const QByteArray altinhalt = "an earlier run's grid, to be kept\n";

} // namespace

// Needed so that Modelllauf can be a column in addColumn and be taken out with QFETCH.
Q_DECLARE_METATYPE(Modelllauf)

class TestBatchlauf : public QObject
{
    Q_OBJECT

private slots:
    void referenzlaeufe_data()
    {
        QTest::addColumn<QString>("ordner");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("argumente");
        // Each line of runs.txt is a name followed by the runner's arguments. name.csv and
        // name.grid in the same folder hold the expected output.
        const QString ordner = qEnvironmentVariable("TOLLWUT_REFERENZLAEUFE");
        QFile liste(ordner + "/runs.txt");
        // Without the folder or the list, a single row with an empty name is added, so the test
        // fails and names the folder instead of running no rows.
        if (ordner.isEmpty() || !liste.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTest::newRow("runs.txt missing") << ordner << QString() << QStringList();
            return;
        }
        while (!liste.atEnd()) {
            // Splitting on spaces and trimming drops the line end. Blank lines end up empty and
            // are skipped.
            QStringList teile = QString::fromUtf8(liste.readLine()).split(' ', Qt::SkipEmptyParts);
            for (QString &t : teile)
                t = t.trimmed();
            teile.removeAll(QString());
            if (teile.isEmpty())
                continue;
            const QString name = teile.takeFirst();
            QTest::newRow(qPrintable(name)) << ordner << name << teile;
        }
    }
    void referenzlaeufe()
    {
        QFETCH(QString, ordner);
        QFETCH(QString, name);
        QFETCH(QStringList, argumente);
        if (name.isEmpty())
            QFAIL(qPrintable("no runs.txt in TOLLWUT_REFERENZLAEUFE='" + ordner + "'"));
        QTemporaryDir tmp;
        const QString gitter = tmp.filePath(name + ".grid");
        const Ergebnis e = starten(argumente << "--grid" << gitter);
        QCOMPARE(e.status, 0);
        // Standard output is compared byte for byte with the stored CSV.
        QCOMPARE(e.aus, lesen(ordner + "/" + name + ".csv"));
        QCOMPARE(lesen(gitter), lesen(ordner + "/" + name + ".grid"));
    }

    void wieDasModell_data()
    {
        QTest::addColumn<Modelllauf>("lauf");
        Modelllauf l;
        // A small 30 × 12 grid over 20 steps keeps each comparison with the model quick.
        l.saat = 7, l.spalten = 30, l.zeilen = 12, l.schritte = 20;
        QTest::newRow("line start, defaults") << l;
        Modelllauf g = l;
        g.linie = false, g.schritte = 3;
        QTest::newRow("healthy start") << g;
        Modelllauf n = l;
        n.saat = 5, n.schritte = 0;
        QTest::newRow("no steps") << n;
        Modelllauf pe = l;
        pe.saat = 99, pe.spalten = 16, pe.zeilen = 9, pe.schritte = 15;
        pe.periodisch = true, pe.periode = 2, pe.mig = 3, pe.maxdist = 5;
        QTest::newRow("periodic, frequent passes") << pe;
        Modelllauf f = l;
        f.saat = 12345, f.spalten = 20, f.zeilen = 6, f.fern = false, f.weg = false, f.p = 1000;
        QTest::newRow("no long range, no way") << f;
        Modelllauf k = l;
        const QByteArray grundQ = ": B + Q reached 1000 per mille, so Q takes what B leaves, truncated\n";
        // 2147483646 is the largest seed the runner accepts (see grenzenImProzess), so the top of
        // the seed range runs as well.
        k.saat = 2147483646, k.b = 800, k.q = 250, k.periode = 4;
        k.warnung = "tollwut-batch: Q corrected to 199" + grundQ; // (1 - 0.8) * 1000 truncated
        QTest::newRow("Q corrected against B") << k;
        Modelllauf k2 = l;
        // B meets Q still 0 and keeps its 1000 (no change, nothing said).
        k2.saat = 1, k2.b = 1000, k2.q = 500, k2.p = 0;
        k2.warnung = "tollwut-batch: Q corrected to 0" + grundQ;
        QTest::newRow("B 1000 leaves no Q") << k2;
        Modelllauf k3 = l;
        k3.b = 900; // the default Q 150 is corrected too
        k3.warnung = "tollwut-batch: Q corrected to 99" + grundQ;
        QTest::newRow("B 900 corrects the default Q") << k3;
        Modelllauf w = l;
        w.saat = 31337, w.wanderung = {300, 600, 100, 400, 300, 100, 300}, w.periode = 3, w.maxdist = 10;
        QTest::newRow("other walk") << w;
        // PL + PG past 1000: run as given (straight on below PG, left below
        // PG + PL, never right), and said once.
        Modelllauf wl = w;
        // Two of these values sum past 1000. The warning names them, and the 500 that is left for
        // turning left.
        wl.wanderung = {300, 600, 600, 100, 500, 100, 300};
        wl.warnung = "tollwut-batch: --walk: PL 600 and PG 500 make 1100 per mille, more than 1000: walkers go "
                     "straight on with 500, turn left with the 500 left over, and never right\n";
        QTest::newRow("left and straight past 1000") << wl;
    }
    void wieDasModell()
    {
        QFETCH(Modelllauf, lauf);
        QByteArray csv, gitter;
        modellLaufen(lauf, csv, gitter);
        QTemporaryDir tmp;
        const Ergebnis e = starten(lauf.argumente() << "--grid" << tmp.filePath("g"));
        QCOMPARE(e.status, 0);
        // Standard error must hold the seed line and the expected warning and nothing else. Rows
        // without a correction expect only the seed line.
        QCOMPARE(e.fehler, "seed " + QByteArray::number(lauf.saat) + "\n" + lauf.warnung);
        QCOMPARE(e.aus, csv);
        QCOMPARE(lesen(tmp.filePath("g")), gitter);
    }

    void saatBestimmtDenLauf()
    {
        const QStringList basis{"--columns", "20", "--rows", "10", "--steps", "12"};
        // The same seed must give the same output, and a neighbouring seed a different one.
        const Ergebnis a = starten(QStringList{"--seed", "4242"} + basis);
        const Ergebnis b = starten(QStringList{"--seed", "4242"} + basis);
        const Ergebnis c = starten(QStringList{"--seed", "4243"} + basis);
        QCOMPARE(a.status, 0);
        QCOMPARE(a.fehler, QByteArray("seed 4242\n"));
        QCOMPARE(b.aus, a.aus);
        QCOMPARE(c.fehler, QByteArray("seed 4243\n"));
        QVERIFY(c.aus != a.aus);

        // Without --seed: drawn from the system's entropy, so that runs
        // started together (a sweep) differ, and reported so that each can
        // be repeated.
        const Ergebnis d = starten(basis), d2 = starten(basis);
        for (const Ergebnis *e : {&d, &d2}) {
            QCOMPARE(e->status, 0);
            QVERIFY2(e->fehler.startsWith("seed ") && e->fehler.endsWith('\n'), e->fehler.constData());
            bool gut = false;
            // mid(5) skips "seed ". The reported seed must lie in 1 to 2147483646 and, passed back
            // with --seed, reproduce the output.
            const qlonglong saat = e->fehler.mid(5).trimmed().toLongLong(&gut);
            QVERIFY(gut && saat >= 1 && saat <= 2147483646);
            QCOMPARE(starten(QStringList{"--seed", QString::number(saat)} + basis).aus, e->aus);
        }
        // Two unseeded runs must report different seeds.
        QVERIFY(d.fehler != d2.fehler);
    }

    // A few bounds through the real process, for status and message.
    void grenzenImProzess_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("meldung");
        // One step and one row keep the accepted cases short. Columns 3 and 4001 lie just outside
        // the limits, and 4 just inside.
        const QStringList klein{"--steps", "1", "--rows", "1"};
        QTest::newRow("columns 3") << (QStringList{"--columns", "3"} + klein) << 2 << "--columns: '3' is not a whole number from 4 to 4000";
        QTest::newRow("columns 4") << (QStringList{"--columns", "4"} + klein) << 0 << "";
        QTest::newRow("columns 4001") << (QStringList{"--columns", "4001"} + klein) << 2 << "--columns: '4001' is not a whole number from 4 to 4000";
        QTest::newRow("seed 2147483647") << QStringList{"--seed", "2147483647"} << 2 << "--seed: '2147483647' is not a whole number from 1 to 2147483646";
        // Only the prefix of the --walk message is checked.
        QTest::newRow("walk 1001") << QStringList{"--walk", "1,2,3,4,5,6,1001"} << 2 << "--walk:";
    }
    void grenzenImProzess()
    {
        QFETCH(QStringList, argumente);
        QFETCH(int, status);
        QFETCH(QString, meldung);
        const Ergebnis e = starten(argumente);
        QCOMPARE(e.status, status);
        if (status == 0) {
            // Header, step 0 and step 1.
            QCOMPARE(e.aus.count('\n'), 3); // header, step 0, step 1
        } else {
            QVERIFY(e.aus.isEmpty());
            QVERIFY2(e.fehler.startsWith("tollwut-batch: " + meldung.toUtf8()), e.fehler.constData());
        }
    }

    // Bad input: status 2, the option named, and no file touched or created.
    void feindlicheEingabe_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<QString>("option");
        // Every row names an existing grid and a new image. A run that got past the bad option
        // would overwrite alt or create neu.png, and the test would see it.
        const QStringList dateien{"--grid", alt, "--image", "neu.png"};
        QTest::newRow("empty") << (dateien + QStringList{"--seed", ""}) << "--seed";
        QTest::newRow("non-numeric") << (dateien + QStringList{"--steps", "zehn"}) << "--steps";
        QTest::newRow("overflowing") << (dateien + QStringList{"--columns", "99999999999999999999"}) << "--columns";
        QTest::newRow("negative") << (dateien + QStringList{"--rows", "-5"}) << "--rows";
        QTest::newRow("out of range") << (dateien + QStringList{"--p", "1001"}) << "--p";
        // Also checks the NAME=VALUE form of an option.
        QTest::newRow("out of range with =") << (dateien + QStringList{"--period=0"}) << "--period";
        QTest::newRow("repeated") << (dateien + QStringList{"--mig", "1", "--mig", "2"}) << "--mig";
        QTest::newRow("unknown") << (dateien + QStringList{"--farbe", "rot"}) << "--farbe";
        QTest::newRow("missing argument") << (dateien + QStringList{"--maxdist"}) << "--maxdist";
        // --grid followed by another option: that option must not be taken as the file name.
        QTest::newRow("missing file name") << QStringList{"--image", "neu.png", "--grid", "--periodic"} << "--grid";
        QTest::newRow("bad walk") << (dateien + QStringList{"--walk", "1,2,3"}) << "--walk";
        QTest::newRow("bad start") << (dateien + QStringList{"--start", "gesund"}) << "--start";
        QTest::newRow("switch with value") << (dateien + QStringList{"--no-way=1"}) << "--no-way";
        // The empty argument is named as '' in the message.
        QTest::newRow("empty argument") << (dateien + QStringList{""}) << "''";
        // A bad value is still refused when --help is given too.
        QTest::newRow("help beside a bad value") << (dateien + QStringList{"--help", "--q", "x"}) << "--q";
        // ./alt.grid names the same file as alt.grid, so grid and image would collide.
        QTest::newRow("image is the grid") << QStringList{"--grid", alt, "--image", "./" + alt} << "--image";
    }
    void feindlicheEingabe()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QString, option);
        QTemporaryDir tmp;
        schreibenDatei(tmp.filePath(alt), altinhalt);
        const Ergebnis e = starten(argumente, tmp.path());
        QCOMPARE(e.status, 2);
        QVERIFY(e.aus.isEmpty());
        QVERIFY2(e.fehler.startsWith("tollwut-batch: ") && e.fehler.contains(option.toUtf8()), e.fehler.constData());
        QCOMPARE(lesen(tmp.filePath(alt)), altinhalt);
        // Afterwards only alt may be in the folder, hidden files included, so neither neu.png nor
        // any temporary file was made.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{alt});
    }

    // An output that cannot be written: status 1, checked before the run.
    void nichtSchreibbar_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<QString>("option");
        // Status 1 rather than 2: the arguments are valid and only the target cannot be written.
        QTest::newRow("missing folder") << QStringList{"--grid", "fehlt/x.grid"} << "--grid";
        QTest::newRow("image is a folder") << QStringList{"--grid", alt, "--image", "ordner"} << "--image";
        // The trailing slash names the existing folder as the grid file.
        QTest::newRow("grid is a folder") << QStringList{"--grid", "ordner/", "--image", "neu.png"} << "--grid";
        // alt is a regular file, so alt/x.png has no folder to go into.
        QTest::newRow("folder is a file") << QStringList{"--image", alt + "/x.png"} << "--image";
    }
    void nichtSchreibbar()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QString, option);
        QTemporaryDir tmp;
        schreibenDatei(tmp.filePath(alt), altinhalt);
        QVERIFY(QDir(tmp.path()).mkdir("ordner"));
        // One step is enough, because the check happens before the run starts.
        const Ergebnis e = starten(argumente << "--steps" << "1", tmp.path());
        QCOMPARE(e.status, 1);
        QVERIFY(e.aus.isEmpty());
        QVERIFY2(e.fehler.startsWith(("tollwut-batch: " + option + ": ").toUtf8()), e.fehler.constData());
        QCOMPARE(lesen(tmp.filePath(alt)), altinhalt);
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{alt, "ordner"}));
        // Nothing may have been written into the folder that got in the way.
        QVERIFY(QDir(tmp.filePath("ordner")).isEmpty());
    }

    // A full disk: status 1 and the failed write's own error, for standard
    // output and for every file. ZIEL stands for the full place: /dev/full,
    // or a file on a small tmpfs filled to the brim (a device is written in
    // place, a file through a temporary one beside it).
    void vollePlatte_data()
    {
        QTest::addColumn<QString>("programm");
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<bool>("ausgabeVoll"); // standard output to /dev/full
        QTest::addColumn<QString>("nennt");
        const QString batch = QStringLiteral(TOLLWUT_BATCH), stats = QStringLiteral(TOLLWUT_STATS);
        // RUHIG is replaced by a folder with room to spare and VOLL by a full tmpfs. A short run
        // keeps every row quick.
        const QStringList lauf{"--seed", "3", "--steps", "3", "--columns", "20", "--rows", "5"};
        QTest::newRow("standard output") << batch << lauf << true << "standard output";
        QTest::newRow("standard output, animation written")
            << batch << lauf + QStringList{"--animation", "RUHIG/a.gif"} << true << "standard output";
        QTest::newRow("standard output, replicates")
            << batch << lauf + QStringList{"--replicates", "2"} << true << "standard output";
        // tollwut-stats reads RUHIG/lauf.csv, written by the pre-run in vollePlatte.
        QTest::newRow("standard output, stats") << stats << QStringList{"RUHIG/lauf.csv"} << true << "standard output";
        // Each file option is tried both against the device and against a file on the full tmpfs.
        for (const char *option : {"--grid", "--image", "--save-state", "--record", "--summary"})
            for (const char *ziel : {"/dev/full", "VOLL/datei"})
                QTest::addRow("%s %s", option, ziel) << batch << lauf + QStringList{option, ziel} << false << option;
        QTest::newRow("--plot") << batch << lauf + QStringList{"--plot", "VOLL/p.svg"} << false << "--plot";
        QTest::newRow("--animation") << batch << lauf + QStringList{"--animation", "VOLL/a.gif"} << false
                                     << "--animation";
        QTest::newRow("--checkpoint-every")
            << batch << lauf + QStringList{"--checkpoint-every", "1", "--save-state", "VOLL/s"} << false
            << "--save-state";
        QTest::newRow("--runs-dir") << batch << lauf + QStringList{"--replicates", "2", "--runs-dir", "VOLL/r"}
                                    << false << "--runs-dir";
        for (const char *option : {"--output", "--summary"})
            for (const char *ziel : {"/dev/full", "VOLL/datei"})
                QTest::addRow("stats %s %s", option, ziel)
                    << stats << QStringList{"RUHIG/lauf.csv", option, ziel} << false << option;
        QTest::newRow("stats --plot") << stats << QStringList{"RUHIG/lauf.csv", "--plot", "VOLL/p.png"} << false
                                      << "--plot";
    }
    void vollePlatte()
    {
        QFETCH(QString, programm);
        QFETCH(QStringList, argumente);
        QFETCH(bool, ausgabeVoll);
        QFETCH(QString, nennt);
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full here");
        QTemporaryDir ruhig, voll;
        // The pre-run writes a short CSV into ruhig through the output-file parameter of
        // prozessStarten, for the stats rows.
        const Ergebnis vorlauf = starten({"--seed", "1", "--steps", "2", "--columns", "4", "--rows", "1"}, {},
                                         QProcessEnvironment::systemEnvironment(), ruhig.filePath("lauf.csv"));
        QCOMPARE(vorlauf.status, 0);
        // Tested on the literal placeholder, before the loop below replaces it.
        const bool aufDerPlatte = argumente.join(' ').contains("VOLL/");
        if (aufDerPlatte) {
            // Mounting needs root (or a user namespace); without it only
            // the /dev/full rows show the error.
            QProcess einhaengen;
            // A 64 KiB tmpfs is mounted over the voll folder.
            einhaengen.start("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", voll.path()});
            if (!einhaengen.waitForFinished() || einhaengen.exitStatus() != QProcess::NormalExit
                || einhaengen.exitCode() != 0)
                QSKIP("cannot mount a small tmpfs here (needs root); the /dev/full rows cover the device case");
            QFile fuellung(voll.filePath("fuellung"));
            QVERIFY(fuellung.open(QIODevice::WriteOnly));
            // Written in 4 KiB blocks until a write comes up short or flush fails, which leaves
            // the tmpfs full.
            const QByteArray block(4096, 'x');
            while (fuellung.write(block) == block.size() && fuellung.flush()) {
            }
            fuellung.close();
        }
        for (QString &a : argumente)
            a.replace("VOLL", voll.path()).replace("RUHIG", ruhig.path());
        // The ausgabeVoll rows send standard output to /dev/full. The working folder is ruhig in
        // every row.
        const Ergebnis e = prozessStarten(programm, argumente, ruhig.path(), ausgabeVoll ? "/dev/full" : QString());
        // Unmounted before any QCOMPARE: a failing check returns from the test and would otherwise
        // leave the tmpfs mounted.
        if (aufDerPlatte)
            QProcess::execute("umount", {voll.path()});
        QCOMPARE(e.status, 1);
        // Only the last line of standard error is checked. It must name the output and end in the
        // system's text for ENOSPC.
        const QByteArray letzte = e.fehler.trimmed().split('\n').last();
        QVERIFY2(letzte.contains(": " + nennt.toUtf8() + ": ") && letzte.endsWith(": No space left on device"),
                 e.fehler.constData());
    }

    // A reader that goes away (| head -n 1): status 1 and one line that
    // says so, not death by SIGPIPE, and no temporary file left behind.
    void leserGeht()
    {
        QTemporaryDir tmp;
        QProcess p;
        p.setWorkingDirectory(tmp.path());
        // 200000 steps keep the runner writing after head has taken its first line and left.
        // PIPESTATUS[0] is the runner's status, not head's, and standard error goes to the file
        // fehler.
        p.start("bash", {"-c", QString("'%1' --seed 3 --steps 200000 --columns 8 --rows 4 --grid g "
                                       "2>fehler | head -n 1 >/dev/null; echo \"${PIPESTATUS[0]}\"")
                                   .arg(TOLLWUT_BATCH)});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.readAllStandardOutput(), QByteArray("1\n"));
        const QList<QByteArray> zeilen = lesen(tmp.filePath("fehler")).split('\n');
        QCOMPARE(zeilen.size(), 3); // seed, the message, and the final newline's empty rest
        QVERIFY2(zeilen[1].startsWith("tollwut-batch: standard output: "), zeilen[1].constData());
        // Only fehler is left: the grid g was not written and no temporary file remained.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList{"fehler"});
    }

    // The image format from the suffix; a name without one, or a device, PNG.
    void bildformate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("anfang"); // the format's magic bytes; empty: refused
        QTest::newRow("png") << "b.png" << QByteArray("\x89PNG");
        QTest::newRow("upper case") << "b.PNG" << QByteArray("\x89PNG");
        QTest::newRow("no suffix") << "bild" << QByteArray("\x89PNG");
        QTest::newRow("bmp") << "b.bmp" << QByteArray("BM");
        QTest::newRow("jpg") << "b.jpg" << QByteArray("\xff\xd8\xff");
        QTest::newRow("jpeg") << "b.jpeg" << QByteArray("\xff\xd8\xff");
        QTest::newRow("ppm") << "b.ppm" << QByteArray("P6");
        // Suffixes that name no image format must be refused.
        QTest::newRow("unknown suffix") << "b.xyz" << QByteArray();
        QTest::newRow("text suffix") << "b.txt" << QByteArray();
    }
    void bildformate()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, anfang);
        QTemporaryDir tmp;
        const Ergebnis e = starten({"--seed", "2", "--columns", "6", "--rows", "3", "--steps", "2", "--image", name},
                                   tmp.path());
        if (anfang.isEmpty()) {
            QCOMPARE(e.status, 2);
            // A refused name gives status 2 and a message that mentions png, and leaves the folder
            // empty.
            QVERIFY2(e.fehler.startsWith("tollwut-batch: --image:") && e.fehler.contains("png"), e.fehler.constData());
            QVERIFY(QDir(tmp.path()).isEmpty());
            return;
        }
        QCOMPARE(e.status, 0);
        QVERIFY(lesen(tmp.filePath(name)).startsWith(anfang));
    }

    // "-" is no file: the options that write files refuse it instead of
    // creating a file called "-", and say what works instead: /dev/stdout,
    // which is then taken, or a name with the suffix the option needs.
    void strichIstKeineDatei_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("hinweis");
        for (const char *option : {"--grid", "--image", "--save-state", "--record", "--summary"})
            QTest::newRow(option) << option << "name /dev/stdout for standard output";
        QTest::newRow("--plot") << "--plot" << "name a file ending in .png or .svg";
        QTest::newRow("--animation") << "--animation" << "name a file ending in .gif";
    }
    void strichIstKeineDatei()
    {
        QFETCH(QString, option);
        QFETCH(QString, hinweis);
        QTemporaryDir tmp;
        const Ergebnis e = starten({option, "-"}, tmp.path());
        QCOMPARE(e.status, 2);
        QCOMPARE(e.fehler, "tollwut-batch: " + option.toUtf8() + ": '-' is no file here; " + hinweis.toUtf8() + "\n");
        QVERIFY(QDir(tmp.path()).isEmpty());
        // /dev/stdout is then accepted. The other options get a file named after the option with
        // their suffix, such as plot.svg or animation.gif.
        if (hinweis.contains("/dev/stdout"))
            QCOMPARE(starten({option, "/dev/stdout", "--steps", "1", "--columns", "4", "--rows", "1"}).status, 0);
        else
            QCOMPARE(starten({option, tmp.filePath(option.mid(2) + (option == "--plot" ? ".svg" : ".gif")), "--steps",
                              "1", "--columns", "4", "--rows", "1"})
                         .status,
                     0);
    }

    void version()
    {
        const Ergebnis e = starten({"--version"});
        QCOMPARE(e.status, 0);
        // Exactly one line, beginning with the program's name.
        QVERIFY2(e.aus.startsWith("tollwut-batch ") && e.aus.endsWith('\n') && e.aus.count('\n') == 1,
                 e.aus.constData());
    }

    // An existing file is replaced whole, keeps its permissions, and a
    // link to it stays a link.
    void bestehendeDateiErsetzt()
    {
        QTemporaryDir tmp;
        const QString ziel = tmp.filePath("ziel.grid"), verweis = tmp.filePath("verweis.grid");
        schreibenDatei(ziel, altinhalt);
        QVERIFY(QFile::setPermissions(ziel, QFile::ReadOwner | QFile::WriteOwner));
        // The link points at ziel, so writing the grid through verweis must replace ziel's
        // content.
        QVERIFY(QFile::link(ziel, verweis));
        const QStringList lauf{"--seed", "3", "--columns", "6", "--rows", "4", "--steps", "5"};
        QCOMPARE(starten(lauf + QStringList{"--grid", verweis}).status, 0);
        // A fresh run with the same arguments gives the bytes that ziel must now hold.
        QCOMPARE(starten(lauf + QStringList{"--grid", tmp.filePath("frisch.grid")}).status, 0);
        QVERIFY(QFileInfo(verweis).isSymLink());
        QCOMPARE(lesen(ziel), lesen(tmp.filePath("frisch.grid")));
        // 4 rows of 6 digits plus a line end each make 28 bytes, so nothing of the old content is
        // left.
        QCOMPARE(lesen(ziel).size(), 4 * 7);
        // Owner, group and others; the "user" bits depend on who runs the test.
        QCOMPARE(QFile::permissions(ziel) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    }

    void bild()
    {
        QTemporaryDir tmp;
        const int spalten = 7, zeilen = 5;
        const Ergebnis e = starten({"--seed", "2", "--columns", QString::number(spalten), "--rows",
                                    QString::number(zeilen), "--steps", "7", "--period", "3", "--grid",
                                    tmp.filePath("g"), "--image", tmp.filePath("b.png")});
        QCOMPARE(e.status, 0);
        const QByteArray gitter = lesen(tmp.filePath("g"));
        // (7 + 1) × 5 = 40 bytes: one line end per row.
        QCOMPARE(gitter.size(), (spalten + 1) * zeilen);
        // The run must show every state, or the colours are not all checked.
        QVERIFY(gitter.contains('0') && gitter.contains('1') && gitter.contains('2'));

        QFile datei(tmp.filePath("b.png"));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QVERIFY(datei.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
        const QImage b(tmp.filePath("b.png"));
        // Each cell is 4 × 4 pixels, so the image is 28 × 20.
        QCOMPARE(b.size(), QSize(spalten * 4, zeilen * 4));
        // Indexed by the digit the grid holds for a cell.
        const QRgb farbe[3] = {qRgb(0, 128, 0), qRgb(255, 255, 0), qRgb(0, 0, 0)};
        for (int y = 0; y < zeilen * 4; ++y)
            for (int x = 0; x < spalten * 4; ++x) {
                // Pixel (x, y) lies in cell (x / 4, y / 4), and the +1 per row skips the line end.
                // Pixel (9, 6) reads byte 1 × 8 + 2 = 10.
                const int zustand = gitter[(y / 4) * (spalten + 1) + x / 4] - '0';
                QVERIFY2(b.pixel(x, y) == farbe[zustand], qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            }
    }

    void ohneAnzeige()
    {
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        // The run must succeed with every display variable removed from its environment.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            umgebung.remove(name);
        QTemporaryDir tmp;
        const Ergebnis e = starten({"--seed", "9", "--steps", "7", "--columns", "12", "--rows", "6", "--image",
                                    tmp.filePath("b.png")},
                                   {}, umgebung);
        QCOMPARE(e.status, 0);
        // The header plus steps 0 to 7 make 9 lines. The image is 12 × 4 by 6 × 4 pixels.
        QCOMPARE(e.aus.count('\n'), 9);
        QCOMPARE(QImage(tmp.filePath("b.png")).size(), QSize(48, 24));
    }

    // Rows appear while the run goes on, not at its end.
    void laufendGeschrieben()
    {
        QProcess p;
        // A step count so large that the run cannot end before the deadline below.
        p.start(QStringLiteral(TOLLWUT_BATCH),
                {"--seed", "1", "--steps", "4294967295", "--columns", "4", "--rows", "1"});
        QByteArray aus;
        QDeadlineTimer frist(30000);
        // Reads until five lines have arrived, the 30-second deadline passes, or the process
        // stops.
        while (aus.count('\n') < 5 && !frist.hasExpired() && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(1000);
            aus += p.readAllStandardOutput();
        }
        // Checked before kill: the rows must have come while the run was still going.
        const bool laeuftNoch = p.state() == QProcess::Running;
        p.kill();
        p.waitForFinished();
        QVERIFY(laeuftNoch);
        // On a 4 × 1 grid the line start gives 3 healthy and 1 infected at step 0, so 1 × 100 / 4
        // = 25 percent.
        QVERIFY(aus.startsWith("step,healthy,infected,dead,infected_percent\n0,3,1,0,25\n1,"));
    }
};

// A core application only: the tests start processes and read images without a window.
QTEST_GUILESS_MAIN(TestBatchlauf)
#include "test_batchlauf.moc"
