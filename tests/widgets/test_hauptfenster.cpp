// The main window: its controls reach the territory widget, the defaults
// arrive, and runs are started, stopped, reset, nested and ended through
// its buttons while the labels and the progress table follow.

#include "flaechenhilfe.h"
#include "hauptfenster.h"
#include "zeitverlauf.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

// A main window with handles on what the tests touch, and a hook that runs
// at every step number the territory widget sends.
struct Fenster
{
    Hauptfenster w;
    Fuchsflaeche *f;
    std::ostringstream protokoll;
    QList<int> schritte;
    std::function<void(int)> beiSchritt;

    Fenster() : f(w.findChild<Fuchsflaeche *>())
    {
        f->setProtokollstrom(protokoll);
        QObject::connect(f, &Fuchsflaeche::schrittzahlsenden, f, [this](int n) {
            schritte.append(n);
            // A run that does not end would hang the test: end it and let
            // the comparisons fail instead.
            if (schritte.size() > 500)
                f->stopp();
            if (beiSchritt)
                beiSchritt(n);
        });
    }

    QAbstractButton *knopf(const char *name) { return w.findChild<QAbstractButton *>(name); }
    QSpinBox *box(const char *name) { return w.findChild<QSpinBox *>(name); }
    QCheckBox *periodisch()
    {
        for (auto *c : w.findChildren<QCheckBox *>())
            if (c->text() == QLatin1String("Periodic Boundary Conditions"))
                return c;
        return nullptr;
    }
    // The value labels: 2nd, 4th and 6th label of the status row.
    QLabel *wertlabel(int i)
    {
        const auto labels = w.findChild<QCheckBox *>("zeit")->parentWidget()->findChildren<QLabel *>(
            QString(), Qt::FindDirectChildrenOnly);
        return labels.value(2 * i + 1);
    }
    QLabel *schrittlabel() { return wertlabel(0); }
    QLabel *fortschrittlabel() { return wertlabel(1); }
    QLabel *anteillabel() { return wertlabel(2); }

    bool zeigen()
    {
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }
    // Clicks the button later, from the event processing of a running loop.
    void spaeterKlicken(const char *name)
    {
        QMetaObject::invokeMethod(knopf(name), &QAbstractButton::click, Qt::QueuedConnection);
    }
    // Step numbers of the progress table's lines, in order.
    QList<int> zeilenschritte() const
    {
        QList<int> n;
        std::istringstream ein(protokoll.str());
        std::string zeile;
        while (std::getline(ein, zeile))
            n.append(std::stoi(zeile));
        return n;
    }
};

QList<int> bis(int von, int bis)
{
    QList<int> n;
    for (int i = von; i <= bis; ++i)
        n.append(i);
    return n;
}

} // namespace

class TestHauptfenster : public QObject
{
    Q_OBJECT

private slots:
    void voreinstellungen();
    void steuerelementeErreichenSlots_data();
    void steuerelementeErreichenSlots();
    void getippterWertWirdKorrigiert();
    void knopfUebernimmtGetipptes_data();
    void knopfUebernimmtGetipptes();
    void pfeilschritte_data();
    void pfeilschritte();
    void bereiche_data();
    void bereiche();
    void fernAusZeigtNull();
    void fenstergroesse();
    void debugslotZweimal();
    void tastenkuerzel_data();
    void tastenkuerzel();

    void protokollUeberStoppUndStart();
    void labelsUndMausImLauf();
    void resetImLauf_data();
    void resetImLauf();
    void resetZeigtAnteil_data();
    void resetZeigtAnteil();
    void verschachtelterStart();

    void ende_data();
    void ende();
};

void TestHauptfenster::voreinstellungen()
{
    Fenster t;
    const Fuchsmodell &m = t.f->modell();
    QCOMPARE(m.p, 0.4);
    QCOMPARE(m.q, 0.15);
    QCOMPARE(m.b, 0.8);
    QCOMPARE(m.mig, 8);
    QCOMPARE(m.maxdist, 60);
    QCOMPARE(m.wanderperiode, 6);
    QVERIFY(m.fern);
    QVERIFY(m.wegmitmodellierensoll);
    QVERIFY(t.f->sichtbarkeit());
    QVERIFY(!m.periodisch);
    // No correction on the way: the boxes still hold what was set.
    QCOMPARE(t.box("sterben")->value(), 800);
    QCOMPARE(t.box("genesen")->value(), 150);
    QVERIFY(!t.w.findChild<QCheckBox *>("zeit")->isChecked());
    QVERIFY(!t.periodisch()->isChecked());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(t.wertlabel(i));
        QVERIFY(t.wertlabel(i)->text().isEmpty());
    }
}

namespace {

double modellwert(Fuchsflaeche *f, const QString &name)
{
    const Fuchsmodell &m = f->modell();
    if (name == "p") return m.p;
    if (name == "q") return m.q;
    if (name == "b") return m.b;
    if (name == "wanderperiode") return m.wanderperiode;
    if (name == "mig") return m.mig;
    if (name == "maxdist") return m.maxdist;
    if (name == "fern") return m.fern;
    if (name == "wegmit") return m.wegmitmodellierensoll;
    if (name == "periodisch") return m.periodisch;
    if (name == "sichtbar") return f->sichtbarkeit();
    return qQNaN();
}

} // namespace

void TestHauptfenster::steuerelementeErreichenSlots_data()
{
    QTest::addColumn<QString>("steuer"); // object name; empty: the periodic box
    QTest::addColumn<int>("wert");       // for a spin box; a check box is clicked
    QTest::addColumn<QString>("feld");
    QTest::addColumn<double>("erwartet");

    QTest::newRow("anstecken") << "anstecken" << 123 << "p" << 0.123;
    QTest::newRow("genesen") << "genesen" << 50 << "q" << 0.05;
    QTest::newRow("sterben") << "sterben" << 300 << "b" << 0.3;
    QTest::newRow("wander") << "wander" << 3 << "wanderperiode" << 3.0;
    QTest::newRow("mig") << "mig" << 20 << "mig" << 20.0;
    QTest::newRow("maxdist") << "maxdist" << 5 << "maxdist" << 5.0;
    QTest::newRow("fern") << "fern" << 0 << "fern" << 0.0;
    QTest::newRow("fern2") << "fern2" << 0 << "wegmit" << 0.0;
    QTest::newRow("visu") << "visu" << 0 << "sichtbar" << 0.0;
    QTest::newRow("periodic") << "" << 0 << "periodisch" << 1.0;
}

void TestHauptfenster::steuerelementeErreichenSlots()
{
    QFETCH(QString, steuer);
    QFETCH(int, wert);
    QFETCH(QString, feld);
    QFETCH(double, erwartet);

    Fenster t;
    QVERIFY(modellwert(t.f, feld) != erwartet);
    if (auto *box = t.box(qPrintable(steuer))) {
        box->setValue(wert);
    } else {
        QCheckBox *c = steuer.isEmpty() ? t.periodisch() : t.w.findChild<QCheckBox *>(steuer);
        QVERIFY(c);
        c->click();
    }
    QCOMPARE(modellwert(t.f, feld), erwartet);
}

void TestHauptfenster::getippterWertWirdKorrigiert()
{
    Fenster t;
    QVERIFY(t.zeigen());
    QSpinBox *sterben = t.box("sterben");
    QSignalSpy korrektur(t.f, &Fuchsflaeche::BKorrektur);
    sterben->setFocus();
    sterben->selectAll();
    QTest::keyClicks(sterben, "900");
    // Nothing reaches the model while typing.
    QCOMPARE(t.f->modell().b, 0.8);
    QCOMPARE(korrektur.count(), 0);
    QTest::keyClick(sterben, Qt::Key_Return);

    QCOMPARE(sterben->value(), 850);
    QCOMPARE(t.f->modell().b, 0.85);
    QCOMPARE(t.f->modell().q, 0.15);
    // 900 is corrected to 850; 850 comes back through the box and, with a
    // sum of exactly 1000, is corrected once more to itself, which the box
    // already holds: the exchange stops.
    QCOMPARE(korrektur.count(), 2);
    QCOMPARE(korrektur.at(0).at(0).toInt(), 850);
    QCOMPARE(korrektur.at(1).at(0).toInt(), 850);
}

// A number typed into a box and neither confirmed nor left: whatever button
// acts, by a click or by its mnemonic (which leaves the focus in the box),
// the model uses what the box shows, corrected as on Enter (B 900 with Q at
// 150 is 850), and it does so before the button's own slot runs.
void TestHauptfenster::knopfUebernimmtGetipptes_data()
{
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<int>("taste"); // 0: the button's click()
    const std::pair<const char *, Qt::Key> knoepfe[] = {
        {"los", Qt::Key_S}, {"stopp", Qt::Key_O}, {"neu", Qt::Key_G}, {"neu2", Qt::Key_I}, {"quit", Qt::Key_Q}};
    for (auto [name, taste] : knoepfe) {
        QTest::addRow("%s clicked", name) << name << 0;
        QTest::addRow("%s by mnemonic", name) << name << int(taste);
    }
}

void TestHauptfenster::knopfUebernimmtGetipptes()
{
    QFETCH(QString, knopf);
    QFETCH(int, taste);
    Fenster t;
    QVERIFY(t.zeigen());
    t.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w));
    QSpinBox *sterben = t.box("sterben");
    sterben->setFocus();
    sterben->selectAll();
    QTest::keyClicks(sterben, "900");
    QCOMPARE(t.f->modell().b, 0.8);

    // What the model holds when the button's slot reaches the territory
    // widget: Start's first step, a reset's step 0.
    double imSlot = qQNaN();
    t.beiSchritt = [&](int) {
        imSlot = t.f->modell().b;
        t.f->stopp();
    };
    QSignalSpy geklickt(t.knopf(qPrintable(knopf)), &QAbstractButton::clicked);
    if (taste)
        QTest::keyClick(sterben, Qt::Key(taste), Qt::AltModifier);
    else
        t.knopf(qPrintable(knopf))->click();
    QTRY_COMPARE(geklickt.count(), 1);
    QVERIFY(sterben->hasFocus() || !taste);

    QCOMPARE(sterben->value(), 850);
    QCOMPARE(t.f->modell().b, 0.85);
    QCOMPARE(t.f->modell().q, 0.15);
    if (knopf == "los" || knopf.startsWith("neu"))
        QCOMPARE(imSlot, 0.85);
}

void TestHauptfenster::pfeilschritte_data()
{
    QTest::addColumn<QString>("steuer");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<double>("erwartet");
    QTest::newRow("anstecken") << "anstecken" << "p" << 0.41;
    QTest::newRow("genesen") << "genesen" << "q" << 0.16;
    QTest::newRow("sterben") << "sterben" << "b" << 0.81;
    QTest::newRow("wander") << "wander" << "wanderperiode" << 7.0;
    QTest::newRow("mig") << "mig" << "mig" << 9.0;
    QTest::newRow("maxdist") << "maxdist" << "maxdist" << 61.0;
}

void TestHauptfenster::pfeilschritte()
{
    QFETCH(QString, steuer);
    QFETCH(QString, feld);
    QFETCH(double, erwartet);
    Fenster t;
    t.box(qPrintable(steuer))->stepUp();
    QCOMPARE(modellwert(t.f, feld), erwartet);
}

// The boxes keep the model inside what it can take; maxdist and the period
// are divisors there.
void TestHauptfenster::bereiche_data()
{
    QTest::addColumn<QString>("steuer");
    QTest::addColumn<int>("versuch");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<double>("erwartet");
    QTest::newRow("P above") << "anstecken" << 5000 << "p" << 1.0;
    QTest::newRow("P below") << "anstecken" << -5 << "p" << 0.0;
    QTest::newRow("period 0") << "wander" << 0 << "wanderperiode" << 1.0;
    QTest::newRow("period above") << "wander" << 500 << "wanderperiode" << 100.0;
    QTest::newRow("mig below") << "mig" << -1 << "mig" << 0.0;
    QTest::newRow("mig above") << "mig" << 30000 << "mig" << 25000.0;
    QTest::newRow("maxdist 0") << "maxdist" << 0 << "maxdist" << 1.0;
    QTest::newRow("maxdist above") << "maxdist" << 2000 << "maxdist" << 1000.0;
}

void TestHauptfenster::bereiche()
{
    QFETCH(QString, steuer);
    QFETCH(int, versuch);
    QFETCH(QString, feld);
    QFETCH(double, erwartet);
    Fenster t;
    t.box(qPrintable(steuer))->setValue(versuch);
    QCOMPARE(modellwert(t.f, feld), erwartet);
}

void TestHauptfenster::fernAusZeigtNull()
{
    Fenster t;
    QVERIFY(t.fortschrittlabel()->text().isEmpty());
    t.w.findChild<QCheckBox *>("fern")->click();
    QCOMPARE(t.fortschrittlabel()->text(), QStringLiteral("0"));
}

void TestHauptfenster::fenstergroesse()
{
    Fenster t;
    QVERIFY(t.zeigen());
    QCOMPARE(t.f->size(), QSize(1000, 462));
    const QSize minimum = t.w.layout()->totalMinimumSize();
    QVERIFY(t.w.maximumWidth() >= minimum.width());
    QVERIFY(t.w.maximumHeight() >= minimum.height());
    QVERIFY(t.w.width() >= minimum.width());
    QVERIFY(t.w.height() >= minimum.height());
    // Every row is on the window.
    for (const char *name : {"los", "stopp", "neu", "neu2", "quit"}) {
        QAbstractButton *k = t.knopf(name);
        QVERIFY(k->isVisible());
        QVERIFY(t.w.rect().contains(QRect(k->mapTo(&t.w, QPoint(0, 0)), k->size())));
    }
}

void TestHauptfenster::debugslotZweimal()
{
    Fenster t;
    QVERIFY(t.zeigen());
    Fuchsmodell &m = t.f->modell();
    m.gitterB[1][1] = Fuchsmodell::tot;
    t.f->debugslot();
    QVERIFY(!m.aistaktuell);
    QVERIFY(hilfe::quadratIst(t.f->bild(), 1, 1, hilfe::schwarz));
    t.f->debugslot();
    QVERIFY(m.aistaktuell);
    QVERIFY(hilfe::quadratIst(t.f->bild(), 1, 1, hilfe::gruen));
}

void TestHauptfenster::tastenkuerzel_data()
{
    QTest::addColumn<int>("taste");
    QTest::addColumn<QString>("knopf");
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "los";
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "stopp";
    QTest::newRow("Alt+G") << int(Qt::Key_G) << "neu";
    QTest::newRow("Alt+I") << int(Qt::Key_I) << "neu2";
    QTest::newRow("Alt+Q") << int(Qt::Key_Q) << "quit";
}

void TestHauptfenster::tastenkuerzel()
{
    QFETCH(int, taste);
    QFETCH(QString, knopf);
    Fenster t;
    QVERIFY(t.zeigen());
    t.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.w));
    QSignalSpy geklickt(t.knopf(qPrintable(knopf)), &QAbstractButton::clicked);
    t.beiSchritt = [&](int) { t.f->stopp(); }; // a started run ends after one step
    QTest::keyClick(&t.w, Qt::Key(taste), Qt::AltModifier);
    // The mnemonic animates the click, which lands a little later.
    QTRY_COMPARE(geklickt.count(), 1);
    QVERIFY(!t.f->laeuft());
}

// ---- run control -----------------------------------------------------------------

void TestHauptfenster::protokollUeberStoppUndStart()
{
    Fenster t;
    QVERIFY(t.zeigen());
    int stoppBei = 10;
    t.beiSchritt = [&](int n) {
        if (n == stoppBei)
            t.knopf("stopp")->click();
    };
    t.knopf("los")->click();
    QCOMPARE(t.schritte, bis(1, 10));
    QCOMPARE(t.schrittlabel()->text(), QStringLiteral("10"));
    // An all-healthy grid stays healthy under every rule.
    QCOMPARE(t.anteillabel()->text(), QStringLiteral("0"));

    stoppBei = 13;
    t.knopf("los")->click();
    QCOMPARE(t.schritte, bis(1, 13));
    const std::string rest = "\t0.4\t0.15\t0.8\t0\t0\n";
    QCOMPARE(t.protokoll.str(), "3" + rest + "6" + rest + "9" + rest + "12" + rest);
}

// P, Q and B at 0 and no long-range pass: an infected line stays as it is,
// so every share is known: 100 of 25,000 territories is 0.4 %.
void TestHauptfenster::labelsUndMausImLauf()
{
    Fenster t;
    QVERIFY(t.zeigen());
    for (const char *name : {"anstecken", "sterben", "genesen"})
        t.box(name)->setValue(0);
    t.w.findChild<QCheckBox *>("fern")->click();
    t.knopf("neu2")->click();
    t.schritte.clear();
    QSignalSpy anteil(t.f, &Fuchsflaeche::anteilinfizierter);

    t.beiSchritt = [&](int n) {
        if (n == 5)
            t.knopf("stopp")->click();
    };
    t.knopf("los")->click();
    QCOMPARE(t.schrittlabel()->text(), QStringLiteral("5"));
    QCOMPARE(t.anteillabel()->text(), QStringLiteral("0.4"));
    QCOMPARE(anteil.count(), 5);

    // A left press on (25, 10), delivered in the loop's event processing
    // of step 7, is counted by the share of that step.
    t.beiSchritt = [&](int n) {
        if (n == 7) {
            QCoreApplication::postEvent(
                t.f, new QMouseEvent(QEvent::MouseButtonPress, QPointF(101, 41), QPointF(101, 41),
                                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            t.knopf("stopp")->click();
        }
    };
    t.knopf("los")->click();
    QCOMPARE(t.schritte, bis(1, 7));
    QCOMPARE(anteil.count(), 7);
    QCOMPARE(anteil.at(5).at(0).toDouble(), 0.4);
    QCOMPARE(anteil.at(6).at(0).toDouble(), 0.404);
    QCOMPARE(t.anteillabel()->text(), QStringLiteral("0.404"));
    QCOMPARE(t.schrittlabel()->text(), QStringLiteral("7"));
}

void TestHauptfenster::resetImLauf_data()
{
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<double>("anteil");
    QTest::newRow("Global Health") << "neu" << 0.0;
    QTest::newRow("Infected Line") << "neu2" << 0.4;
}

void TestHauptfenster::resetImLauf()
{
    QFETCH(QString, knopf);
    QFETCH(double, anteil);
    Fenster t;
    QVERIFY(t.zeigen());
    t.knopf("neu2")->click();
    t.schritte.clear();
    QSignalSpy anteile(t.f, &Fuchsflaeche::anteilinfizierter);
    t.beiSchritt = [&](int n) {
        if (n == 4)
            t.spaeterKlicken(qPrintable(knopf));
    };
    t.knopf("los")->click();

    QVERIFY(!t.f->laeuft());
    QCOMPARE(t.schritte, QList<int>({1, 2, 3, 4, 0}));
    QCOMPARE(t.schrittlabel()->text(), QStringLiteral("0"));
    QCOMPARE(t.protokoll.str(), std::string("3\t0.4\t0.15\t0.8\t0\t0\n0\t0.4\t0.15\t0.8\t0\t0\n"));
    // Steps 1 to 3, then the reset's own and the interrupted step 4's.
    QCOMPARE(anteile.count(), 5);
    QCOMPARE(anteile.at(3).at(0).toDouble(), anteil);
    QCOMPARE(anteile.at(4).at(0).toDouble(), anteil);
    QCOMPARE(t.anteillabel()->text(), QString::number(anteil));
}

// After a run has spread the infection, a reset while idle: the share label
// and the time-series window's point of step 0 and of the next run's first
// step show the reset grid (100 of 25,000 territories for the line).
void TestHauptfenster::resetZeigtAnteil_data()
{
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<double>("anteil");
    QTest::newRow("Global Health") << "neu" << 0.0;
    QTest::newRow("Infected Line") << "neu2" << 0.4;
}

void TestHauptfenster::resetZeigtAnteil()
{
    QFETCH(QString, knopf);
    QFETCH(double, anteil);
    Fenster t;
    QVERIFY(t.zeigen());
    auto *verlauf = t.w.findChild<Zeitverlauf *>();
    QVERIFY(verlauf);
    t.knopf("neu2")->click();
    t.beiSchritt = [&](int n) {
        if (n == 30)
            t.knopf("stopp")->click();
    };
    t.knopf("los")->click();
    QVERIFY(t.f->modell().anteilinfizierter() > 1);
    QVERIFY(t.anteillabel()->text() != QString::number(anteil));

    t.knopf(qPrintable(knopf))->click();
    QCOMPARE(t.anteillabel()->text(), QString::number(anteil));
    QCOMPARE(verlauf->zustand().letzterwert, anteil * 0.01);
    QCOMPARE(verlauf->zustand().stelle, 0);
    QCOMPARE(verlauf->wert(0), anteil * 0.01);

    // The next run's first point is the share the run started from.
    t.beiSchritt = [&](int) { t.knopf("stopp")->click(); };
    t.knopf("los")->click();
    QCOMPARE(verlauf->zustand().stelle, 1);
    QCOMPARE(verlauf->wert(1), anteil * 0.01);
}

void TestHauptfenster::verschachtelterStart()
{
    Fenster t;
    QVERIFY(t.zeigen());
    int innenZuendeBei = -1;
    int stoppBei = 6;
    t.beiSchritt = [&](int n) {
        if (n == 2) {
            // A second Start, as a user's click between two steps.
            QMetaObject::invokeMethod(
                t.f,
                [&] {
                    t.knopf("los")->click();
                    innenZuendeBei = t.schritte.last();
                },
                Qt::QueuedConnection);
        }
        if (n == stoppBei)
            t.knopf("stopp")->click();
    };
    t.knopf("los")->click();
    // The inner run took the steps from 3 on, and one Stop ended both.
    QCOMPARE(innenZuendeBei, 6);
    QCOMPARE(t.schritte, bis(1, 6));

    // Still usable: a further run goes on counting.
    stoppBei = 9;
    t.knopf("los")->click();
    QCOMPARE(t.schritte, bis(1, 9));
    QCOMPARE(t.schrittlabel()->text(), QStringLiteral("9"));
    // The outer loop's interrupted iteration may repeat the line of step 6.
    QList<int> zeilen = t.zeilenschritte();
    zeilen.erase(std::unique(zeilen.begin(), zeilen.end()), zeilen.end());
    QCOMPARE(zeilen, QList<int>({3, 6, 9}));
}

// ---- ending the program ---------------------------------------------------------

void TestHauptfenster::ende_data()
{
    QTest::addColumn<bool>("schliessen"); // the frame's close instead of Quit
    QTest::addColumn<bool>("imLauf");
    QTest::addColumn<bool>("zeitverlauf"); // the time-series window shown
    QTest::newRow("Quit, idle") << false << false << false;
    QTest::newRow("Quit during a run") << false << true << false;
    QTest::newRow("close, idle") << true << false << false;
    QTest::newRow("close during a run") << true << true << false;
    QTest::newRow("close, idle, time series shown") << true << false << true;
    QTest::newRow("close during a run, time series shown") << true << true << true;
}

void TestHauptfenster::ende()
{
    QFETCH(bool, schliessen);
    QFETCH(bool, imLauf);
    QFETCH(bool, zeitverlauf);
    Fenster t;
    QVERIFY(t.zeigen());
    auto *verlauf = t.w.findChild<QDialog *>();
    QVERIFY(verlauf);
    if (zeitverlauf) {
        t.w.findChild<QCheckBox *>("zeit")->click();
        QVERIFY(QTest::qWaitForWindowExposed(verlauf));
    }
    const auto beenden = [&] {
        if (schliessen)
            t.w.close();
        else
            t.knopf("quit")->click();
    };
    t.beiSchritt = [&](int n) {
        if (n == 3)
            beenden();
        if (n == 400)
            t.f->quitnow(); // only if ending failed: lets exec() return
    };
    QTimer::singleShot(0, &t.w, [&] {
        if (imLauf)
            t.knopf("los")->click();
        else
            beenden();
    });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(t.schritte, imLauf ? bis(1, 3) : QList<int>());
    QVERIFY(!t.f->laeuft());
    // The time-series window goes with the main window.
    QVERIFY(!verlauf->isVisible());
}

QTEST_MAIN(TestHauptfenster)
#include "test_hauptfenster.moc"
