// A long run in the main window, with the grid drawn every step and the
// time-series window shown: thousands of steps must not make the process
// grow. Stopped from the step signal, so the run ends at an exact step.

#include "fuchsflaeche.h"
#include "hauptfenster.h"
#include "zeitverlauf.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

namespace {

// Peak resident memory of this process in KiB (VmHWM), 0 if unknown.
long spitzeKiB()
{
    std::ifstream status("/proc/self/status");
    std::string zeile;
    while (std::getline(status, zeile))
        if (zeile.rfind("VmHWM:", 0) == 0)
            return std::stol(zeile.substr(6));
    return 0;
}

// Counts the progress table's lines without keeping them, so the table
// itself adds no memory.
class Zeilenzaehler : public std::streambuf
{
public:
    long zeilen = 0;

protected:
    int_type overflow(int_type z) override
    {
        if (z == '\n')
            ++zeilen;
        return traits_type::not_eof(z);
    }
};

QtMessageHandler vorigerHandler = nullptr;

// The offscreen platform says so each time the window's size hints change,
// which the value labels' changing widths cause every few steps.
void ohneGroessenhinweise(QtMsgType typ, const QMessageLogContext &kontext, const QString &text)
{
    if (!text.contains(QLatin1String("propagateSizeHints")))
        vorigerHandler(typ, kontext, text);
}

} // namespace

class LanglaufFenster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vorigerHandler = qInstallMessageHandler(ohneGroessenhinweise); }
    void tausendeSchritteOhneWachstum();
};

void LanglaufFenster::tausendeSchritteOhneWachstum()
{
    constexpr int messpunkt = 1000;
    constexpr int schritte = 4000;
    constexpr long toleranzKiB = 2048;

    Hauptfenster fenster(nullptr, nullptr);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));

    auto *flaeche = fenster.findChild<Fuchsflaeche *>();
    auto *verlauf = fenster.findChild<Zeitverlauf *>();
    auto *zeit = fenster.findChild<QCheckBox *>(QStringLiteral("zeit"));
    auto *start = fenster.findChild<QPushButton *>(QStringLiteral("los"));
    auto *halt = fenster.findChild<QPushButton *>(QStringLiteral("stopp"));
    auto *linie = fenster.findChild<QPushButton *>(QStringLiteral("neu2"));
    QVERIFY(flaeche && verlauf && zeit && start && halt && linie);
    QVERIFY(flaeche->sichtbarkeit());

    Zeilenzaehler zaehler;
    std::ostream tabelle(&zaehler);
    flaeche->setProtokollstrom(tabelle);

    zeit->click();
    QVERIFY(QTest::qWaitForWindowExposed(verlauf));
    linie->click();

    long beiMesspunkt = 0;
    int letzter = 0;
    connect(flaeche, &Fuchsflaeche::schrittzahlsenden, this, [&](int n) {
        letzter = n;
        if (n == messpunkt)
            beiMesspunkt = spitzeKiB();
        if (n == schritte)
            halt->click();
    });
    // The run lives inside the click and returns once Stop has cleared it.
    start->click();
    const long amEnde = spitzeKiB();

    QCOMPARE(letzter, schritte);
    QCOMPARE(zaehler.zeilen, long(schritte / 3));
    QVERIFY(verlauf->isVisible());
    QCOMPARE(verlauf->ueberschrift(), QStringLiteral(" Aktueller Schritt : %1").arg(schritte));
    QVERIFY2(beiMesspunkt > 0, "no VmHWM in /proc/self/status");
    qInfo("peak resident memory: %ld KiB at step %d, %ld KiB at step %d", beiMesspunkt,
          messpunkt, amEnde, schritte);
    QVERIFY2(amEnde <= beiMesspunkt + toleranzKiB,
             qPrintable(QStringLiteral("memory grew by %1 KiB between step %2 and step %3")
                            .arg(amEnde - beiMesspunkt)
                            .arg(messpunkt)
                            .arg(schritte)));
}

QTEST_MAIN(LanglaufFenster)
#include "tst_langlauf_fenster.moc"
