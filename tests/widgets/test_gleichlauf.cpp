// The window and the headless runner run one epidemic: the main window,
// created in calendar second s, and tollwut-batch --seed s count the same
// territories at every step. A window seed that lost its sign (every start
// would draw alike) or, from January 2038 on, its fold; window defaults or a
// run loop that drifted from the runner's: all show here.

#include "fuchsflaeche.h"
#include "hauptfenster.h"

#include <QAbstractButton>
#include <QProcess>
#include <QTest>

#include <ctime>
#include <memory>
#include <sstream>

class TestGleichlauf : public QObject
{
    Q_OBJECT

private slots:
    void fensterWieLaeufer();
};

void TestGleichlauf::fensterWieLaeufer()
{
    // 20 long-range passes at the default period of 6.
    constexpr int schritte = 120;

    // The second the window took its seed in: construction must not
    // straddle two.
    std::unique_ptr<Hauptfenster> w;
    std::time_t sekunde = 0;
    for (int versuch = 0; !w && versuch < 10; ++versuch) {
        const std::time_t vorher = std::time(nullptr);
        w = std::make_unique<Hauptfenster>();
        sekunde = std::time(nullptr);
        if (sekunde != vorher)
            w.reset();
    }
    QVERIFY(w);
    auto *f = w->findChild<Fuchsflaeche *>();
    std::ostringstream protokoll;
    f->setProtokollstrom(protokoll);

    // As the runner writes them: step, healthy, infected, dead, share.
    QStringList fenster;
    connect(f, &Fuchsflaeche::anteilinfizierter, f, [&](double prozent) {
        const Fuchsmodell::Zaehlung z = f->modell().zaehlen();
        fenster << QString::asprintf("%u,%d,%d,%d,%g", f->modell().schrittzahl, z.gesund,
                                     z.infiziert, z.tot, prozent);
        // Once the last step is complete: a Stop before it would cut its
        // long-range pass short.
        if (f->modell().schrittzahl >= schritte)
            f->stopp();
    });
    w->findChild<QAbstractButton *>("neu2")->click();
    w->findChild<QAbstractButton *>("los")->click();
    QCOMPARE(fenster.size(), schritte + 1);

    QProcess laeufer;
    laeufer.start(QStringLiteral(TOLLWUT_BATCH),
                  {QStringLiteral("--seed"),
                   QString::number(Fuchsmodell::saatzahlZurSekunde(sekunde)),
                   QStringLiteral("--steps"), QString::number(schritte)});
    QVERIFY(laeufer.waitForFinished(120000));
    QCOMPARE(laeufer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(laeufer.exitCode(), 0);
    QStringList zeilen = QString::fromLatin1(laeufer.readAllStandardOutput()).split('\n');
    QCOMPARE(zeilen.takeFirst(), QStringLiteral("step,healthy,infected,dead,infected_percent"));
    QCOMPARE(zeilen.takeLast(), QString());

    // Step by step, so that a failure names the first step that differs.
    QCOMPARE(zeilen.size(), fenster.size());
    for (int i = 0; i < zeilen.size(); ++i)
        QCOMPARE(fenster[i], zeilen[i]);
    // The epidemic got going: equal counts of an idle grid would prove nothing.
    QVERIFY(fenster.last() != fenster.first());
}

QTEST_MAIN(TestGleichlauf)
#include "test_gleichlauf.moc"
