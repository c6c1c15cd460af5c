// The window's command line: errors, help and version without a display,
// the seed line, Qt's own options passed on, a start grid shown and a state
// loaded into the model and the controls without any B/Q correction.

#include "bilddatei.h"
#include "fensterstart.h"
#include "fuchsflaeche.h"
#include "hauptfenster.h"
#include "zustandshilfe.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program as a user without any display would start it.
QProcess *programm(QObject *eltern, const QStringList &args)
{
    // Parented to eltern, so the process object goes away with the test object; the start is
    // asynchronous, and callers wait with waitForFinished or waitForReadyRead.
    auto *p = new QProcess(eltern);
    // The child inherits this environment with the three display variables removed, so it sees no
    // display unless it is given -platform on the command line.
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        umgebung.remove(QString::fromLatin1(name));
    p->setProcessEnvironment(umgebung);
    p->start(QStringLiteral(TOLLWUT_FENSTER), args);
    return p;
}

// Converts the arguments for fensterstartLesen, which parses them in this process without starting
// the program.
std::vector<std::string> argumente(const QStringList &args)
{
    std::vector<std::string> v;
    for (const QString &a : args)
        v.push_back(a.toStdString());
    return v;
}

} // namespace

// Cases that end before or just after the window appears run the program as a child process; cases
// that inspect the model parse the arguments here and build a Hauptfenster directly.
class TestFensterstart : public QObject
{
    Q_OBJECT

    QTemporaryDir ordner;
    // The files live in the temporary directory, which is removed when the test object is
    // destroyed.
    QString pfad(const char *name) const { return ordner.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase();
    void fehlerOhneAnzeige_data();
    void fehlerOhneAnzeige();
    void hilfeUndVersion();
    void saatzeile_data();
    void saatzeile();
    void anfangsgitter_data();
    void anfangsgitter();
    void zustandOhneKorrektur();
};

// Writes every input file the rows below name, before any test function runs.
void TestFensterstart::initTestCase()
{
    QVERIFY(ordner.isValid());
    const Gitter g = hilfe::muster();
    QVERIFY(hilfe::textSchreiben(pfad("gut.grid"), gitterText(g)));
    // The picture is written at cell size 2, so it reads back only with --cell 2: the row "png at
    // the wrong cell" fails without it, and anfangsgitter passes it.
    QVERIFY(gitterbildVon(g, 2).save(pfad("gut.png")));
    // Four columns and two rows, so the size check can fail against the window's 250 x 100.
    QVERIFY(hilfe::textSchreiben(pfad("klein.grid"), "0000\n0120\n"));
    QVERIFY(hilfe::textSchreiben(pfad("kaputt.grid"), "0130\n"));
    QVERIFY(hilfe::textSchreiben(pfad("gut.state"), zustandText(hilfe::fremderZustand())));
    QVERIFY(hilfe::textSchreiben(pfad("klein.state"), zustandText(hilfe::fremderZustand(10, 5))));
    QVERIFY(hilfe::textSchreiben(pfad("kaputt.state"), "tollwut-state 9\n"));
}

void TestFensterstart::fehlerOhneAnzeige_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("teil"); // of the message

    const QString gut = pfad("gut.grid"), zustand = pfad("gut.state");
    QTest::newRow("runner's option") << QStringList{"--steps", "5"} << "--steps";
    QTest::newRow("seed 0") << QStringList{"--seed", "0"} << "--seed";
    QTest::newRow("seed not a number") << QStringList{"--seed=12x"} << "--seed";
    QTest::newRow("cell alone") << QStringList{"--cell", "2"} << "--cell: only with --initial";
    QTest::newRow("initial and state") << QStringList{"--initial", gut, "--load-state", zustand}
                                       << "not together with --load-state";
    QTest::newRow("seed and state") << QStringList{"--load-state", zustand, "--seed", "3"}
                                    << "--seed: not together with --load-state";
    QTest::newRow("no such grid") << QStringList{"--initial", pfad("fehlt.grid")} << "fehlt.grid";
    QTest::newRow("broken grid") << QStringList{"--initial", pfad("kaputt.grid")} << "kaputt.grid";
    QTest::newRow("grid 4 x 2") << QStringList{"--initial", pfad("klein.grid")}
                                << "the grid is 4 x 2; the window shows 250 x 100";
    QTest::newRow("png at the wrong cell") << QStringList{"--initial", pfad("gut.png")} << "gut.png";
    QTest::newRow("broken state") << QStringList{"--load-state", pfad("kaputt.state")} << "kaputt.state";
    QTest::newRow("state 10 x 5") << QStringList{"--load-state", pfad("klein.state")}
                                  << "the grid is 10 x 5; the window shows 250 x 100";
}

// Every refusal must behave the same way: exit code 2, nothing on stdout, and exactly one line on
// stderr that starts with "tollwut: " and names the cause. Because the child has no display, a
// refusal that came only after Qt looked for a display could not end like this.
void TestFensterstart::fehlerOhneAnzeige()
{
    QFETCH(QStringList, args);
    QFETCH(QString, teil);
    QProcess *p = programm(this, args);
    // Gives up after 20 seconds rather than hanging when the child never exits.
    QVERIFY(p->waitForFinished(20000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 2);
    QCOMPARE(p->readAllStandardOutput(), QByteArray());
    const QString fehler = QString::fromLocal8Bit(p->readAllStandardError());
    QVERIFY2(fehler.startsWith("tollwut: ") && fehler.contains(teil) && fehler.count('\n') == 1,
             qPrintable(fehler));
}

void TestFensterstart::hilfeUndVersion()
{
    // Both children are started before either is awaited, so they run side by side.
    QProcess *hilfe = programm(this, {"--help"});
    QProcess *version = programm(this, {"--version"});
    for (QProcess *p : {hilfe, version}) {
        QVERIFY(p->waitForFinished(20000));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(p->readAllStandardError(), QByteArray());
    }
    const QString text = QString::fromLocal8Bit(hilfe->readAllStandardOutput());
    for (const char *teil : {"--seed N", "--initial FILE", "--cell K", "--load-state FILE", "Ctrl+S", "Ctrl+O"})
        QVERIFY2(text.contains(QLatin1String(teil)), teil);
    QVERIFY(version->readAllStandardOutput().startsWith("tollwut 1."));
}

void TestFensterstart::saatzeile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("zeile");
    QTest::newRow("--seed") << QStringList{"--seed", "4711"} << "seed 4711\n";
    QTest::newRow("--seed=, grid") << QStringList{"--initial", pfad("gut.grid"), "--seed=8"} << "seed 8\n";
    // The state's own seed number, not the calendar second.
    QTest::newRow("state") << QStringList{"--load-state", pfad("gut.state")} << "seed 99\n";
}

// The program must keep running after it prints its seed line, so it is killed on every way out of
// the function, a failed QCOMPARE included.
void TestFensterstart::saatzeile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, zeile);
    // Without a display Qt starts only if -platform reaches it: the line is
    // written once the window exists.
    QProcess *p = programm(this, args + QStringList{"-platform", "offscreen"});
    const auto beenden = qScopeGuard([p] {
        p->kill();
        p->waitForFinished();
    });
    // Makes waitForReadyRead wake on stderr, where the seed line is written.
    p->setReadChannel(QProcess::StandardError);
    // Qt may warn before it; only a complete line counts.
    QByteArray fehler, saat;
    // All stderr is collected in fehler, so a line split across two reads is joined again. The
    // loop stops at the first seed line, or when 20 seconds pass without new output.
    while (saat.isEmpty() && p->waitForReadyRead(20000)) {
        fehler += p->readAllStandardError();
        const QList<QByteArray> zeilen = fehler.split('\n');
        // The piece after the last newline may still be incomplete, so it is skipped: "seed 47"
        // without its newline splits into one piece, and that piece is never checked.
        for (qsizetype i = 0; i + 1 < zeilen.size(); ++i)
            if (zeilen[i].startsWith("seed "))
                saat = zeilen[i] + '\n';
    }
    QCOMPARE(QString::fromLatin1(saat), zeile);
    // A child that is still running shows that the line came from a window that started, not from
    // an exit.
    QCOMPARE(p->state(), QProcess::Running);
}

void TestFensterstart::anfangsgitter_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("text") << QStringList{"--initial", pfad("gut.grid")};
    QTest::newRow("png, cell 2") << QStringList{"--cell", "2", "--initial", pfad("gut.png")};
}

void TestFensterstart::anfangsgitter()
{
    QFETCH(QStringList, args);
    const Fensterstart start = fensterstartLesen(argumente(args));
    // ende set means the program would stop here; text then holds the reason.
    QVERIFY2(!start.ende, start.text.c_str());
    Hauptfenster w;
    w.starten(start);
    const Fuchsmodell &m = w.findChild<Fuchsflaeche *>()->modell();
    // The text grid and the picture at cell 2 must both give the same pattern.
    QVERIFY(gitterVon(m) == hilfe::muster());
    QCOMPARE(m.schrittzahl, 0u);

    // The reset buttons still mean all healthy and the infected line.
    w.findChild<QAbstractButton *>("neu")->click();
    QCOMPARE(m.zaehlen().gesund, 250 * 100);
    w.findChild<QAbstractButton *>("neu2")->click();
    QCOMPARE(m.zaehlen().infiziert, 100);
    QCOMPARE(m.zaehlen().gesund, 249 * 100);
}

void TestFensterstart::zustandOhneKorrektur()
{
    const Modellzustand z = hilfe::fremderZustand();
    const Fensterstart start = fensterstartLesen({"--load-state", pfad("gut.state").toStdString()});
    QVERIFY2(!start.ende, start.text.c_str());
    Hauptfenster w;
    auto *f = w.findChild<Fuchsflaeche *>();
    // The spies are connected before starten, so any correction signal sent while loading is
    // counted.
    QSignalSpy korrekturB(f, &Fuchsflaeche::BKorrektur), korrekturQ(f, &Fuchsflaeche::QKorrektur);
    w.starten(start);

    // Exactly the saved model: grids, counter, generator, every parameter.
    const Ergebnis<Modellzustand> geladen = zustandVon(f->modell(), w.saatzahl());
    QVERIFY2(geladen.gut(), geladen.fehler.c_str());
    // fremderZustand() is the same state that initTestCase wrote to gut.state.
    QVERIFY(geladen.wert == z);
    QCOMPARE(w.saatzahl(), 99);
    QCOMPARE(korrekturB.count(), 0);
    QCOMPARE(korrekturQ.count(), 0);

    // And the controls show it.
    const std::pair<const char *, int> boxen[] = {{"anstecken", 300}, {"genesen", 50}, {"sterben", 900},
                                                  {"wander", 4},      {"mig", 20},     {"maxdist", 40}};
    // The spin boxes must show the loaded values; a pair of B and Q that needed correction would
    // show a different value.
    for (auto [name, wert] : boxen)
        QCOMPARE(w.findChild<QSpinBox *>(name)->value(), wert);
    QCOMPARE(w.findChild<QCheckBox *>("fern")->isChecked(), false);
    QCOMPARE(w.findChild<QCheckBox *>("fern2")->isChecked(), false);
    // The box is found by its label rather than by an object name, and exactly one box with that
    // label must be checked.
    int periodisch = 0;
    for (auto *c : w.findChildren<QCheckBox *>())
        periodisch += c->text() == QLatin1String("Periodic Boundary Conditions") && c->isChecked();
    QCOMPARE(periodisch, 1);
    QCOMPARE(w.findChild<QLabel *>("schritt")->text(), QStringLiteral("7"));

    // Back the other way: Q 900 beside the B 900 just loaded is corrected
    // just as B 900 beside Q 150 was, whichever box a load sets first.
    const Modellzustand umgekehrt = hilfe::fremderZustand(250, 100, 50, 900);
    // zustandLaden returns false when it does not take the state.
    QVERIFY(w.zustandLaden(umgekehrt));
    QVERIFY(zustandVon(f->modell(), w.saatzahl()).wert == umgekehrt);
    QCOMPARE(w.findChild<QSpinBox *>("sterben")->value(), 50);
    QCOMPARE(w.findChild<QSpinBox *>("genesen")->value(), 900);
    QCOMPARE(korrekturB.count(), 0);
    QCOMPARE(korrekturQ.count(), 0);
}

// QTEST_MAIN creates the QApplication that Hauptfenster and its widgets need.
QTEST_MAIN(TestFensterstart)
#include "test_fensterstart.moc"
