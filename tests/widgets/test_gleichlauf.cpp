// The window and the headless runner run one epidemic: the main window,
// created in calendar second s, and tollwut-batch --seed s count the same
// territories at every step. A window seed that lost its sign (every start
// would draw alike) or, from January 2038 on, its fold; window defaults or a
// run loop that drifted from the runner's: all show here. The same with
// --seed N for both, and for a state saved by the window and continued by
// the runner's --load-state beside the window's own model.

#include "fensterstart.h"
#include "fuchsflaeche.h"
#include "hauptfenster.h"

#include <QAbstractButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>
#include <sstream>

class TestGleichlauf : public QObject
{
    Q_OBJECT

private slots:
    void fensterWieLaeufer_data();
    void fensterWieLaeufer();
    void fortsetzungImLaeufer();
};

namespace {

// The window's rows, as the runner writes them: step, healthy, infected,
// dead, share; from the current step, then one a step until step bis.
struct Zeilen
{
    Fuchsflaeche *f;
    unsigned int bis = 0;
    QStringList zeilen;

    explicit Zeilen(Hauptfenster &w) : f(w.findChild<Fuchsflaeche *>())
    {
        QObject::connect(f, &Fuchsflaeche::anteilinfizierter, f, [this](double prozent) {
            zeile(prozent);
            // Once the last step is complete: a Stop before it would cut its
            // long-range pass short.
            if (f->modell().schrittzahl >= bis)
                f->stopp();
        });
    }
    void zeile(double prozent)
    {
        const Fuchsmodell::Zaehlung z = f->modell().zaehlen();
        zeilen << QString::asprintf("%u,%d,%d,%d,%g", f->modell().schrittzahl, z.gesund, z.infiziert,
                                    z.tot, prozent);
    }
    // Runs on from the current step to step ende.
    void laufen(unsigned int ende)
    {
        bis = ende;
        zeilen.clear();
        zeile(f->modell().anteilinfizierter());
        f->los();
    }
};

// The runner's rows, without the header.
QStringList laeuferzeilen(const QStringList &args)
{
    QProcess laeufer;
    laeufer.start(QStringLiteral(TOLLWUT_BATCH), args);
    if (!laeufer.waitForFinished(120000) || laeufer.exitStatus() != QProcess::NormalExit
        || laeufer.exitCode() != 0)
        return {QString::fromLocal8Bit(laeufer.readAllStandardError())};
    QStringList zeilen = QString::fromLatin1(laeufer.readAllStandardOutput()).split('\n');
    if (zeilen.takeFirst() != QLatin1String("step,healthy,infected,dead,infected_percent")
        || zeilen.takeLast() != QString())
        return {QStringLiteral("unexpected output")};
    return zeilen;
}

// Step by step, so that a failure names the first step that differs.
void vergleichen(const QStringList &fenster, const QStringList &laeufer)
{
    QCOMPARE(laeufer.size(), fenster.size());
    for (int i = 0; i < laeufer.size(); ++i)
        QCOMPARE(fenster[i], laeufer[i]);
    // The epidemic got going: equal counts of an idle grid would prove nothing.
    QVERIFY(fenster.last() != fenster.first());
}

} // namespace

void TestGleichlauf::fensterWieLaeufer_data()
{
    QTest::addColumn<bool>("gegeben");
    QTest::newRow("calendar second") << false;
    QTest::newRow("--seed") << true;
}

void TestGleichlauf::fensterWieLaeufer()
{
    QFETCH(bool, gegeben);
    // 20 long-range passes at the default period of 6.
    constexpr int schritte = 120;

    // The second the window took its seed in: construction must not
    // straddle two.
    std::unique_ptr<Hauptfenster> w;
    std::int32_t saat = 0;
    for (int versuch = 0; !w && versuch < 10; ++versuch) {
        const std::time_t vorher = std::time(nullptr);
        w = std::make_unique<Hauptfenster>();
        const std::time_t sekunde = std::time(nullptr);
        saat = Fuchsmodell::saatzahlZurSekunde(sekunde);
        if (sekunde != vorher)
            w.reset();
    }
    QVERIFY(w);
    if (gegeben) {
        w->starten(fensterstartLesen({"--seed", "123457"}));
        saat = 123457;
    }
    QCOMPARE(w->saatzahl(), saat);
    auto *f = w->findChild<Fuchsflaeche *>();
    std::ostringstream protokoll;
    f->setProtokollstrom(protokoll);

    Zeilen fenster(*w);
    w->findChild<QAbstractButton *>("neu2")->click();
    fenster.laufen(schritte);
    QCOMPARE(fenster.zeilen.size(), schritte + 1);
    vergleichen(fenster.zeilen, laeuferzeilen({QStringLiteral("--seed"), QString::number(saat),
                                               QStringLiteral("--steps"), QString::number(schritte)}));
}

void TestGleichlauf::fortsetzungImLaeufer()
{
    // Saved after 3 passes and a half period, continued over 5 more.
    constexpr unsigned int gesichert = 21, weiter = 30;
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("21.state"));

    Hauptfenster w;
    w.starten(fensterstartLesen({"--seed", "4242"}));
    std::ostringstream protokoll;
    w.findChild<Fuchsflaeche *>()->setProtokollstrom(protokoll);
    Zeilen fenster(w);
    w.findChild<QAbstractButton *>("neu2")->click();
    fenster.laufen(gesichert);
    QCOMPARE(w.zustandSpeichern(datei), QString());

    fenster.laufen(gesichert + weiter);
    QCOMPARE(fenster.zeilen.size(), int(weiter) + 1);
    vergleichen(fenster.zeilen, laeuferzeilen({QStringLiteral("--load-state"), datei, QStringLiteral("--steps"),
                                               QString::number(weiter)}));
}

QTEST_MAIN(TestGleichlauf)
#include "test_gleichlauf.moc"
