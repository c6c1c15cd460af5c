// Ctrl+S and Ctrl+O: pressed in the middle of a long-range pass they act
// once the step is complete, so that the state saved is one an
// uninterrupted run passes through and a loaded state is not overwritten
// by the rest of the pass; a file the window cannot take changes nothing.

#include "fuchsflaeche.h"
#include "hauptfenster.h"
#include "zustandshilfe.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

namespace {

Modellzustand zustandVonFenster(const Hauptfenster &w)
{
    return zustandVon(w.findChild<Fuchsflaeche *>()->modell(), w.saatzahl()).wert;
}

} // namespace

class TestZustandstasten : public QObject
{
    Q_OBJECT

    QTemporaryDir ordner;
    QString pfad(const char *name) const { return ordner.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase();
    void tasteImDurchgang_data();
    void tasteImDurchgang();
    void fortschrittAmEnde();
    void ladenVerweigert_data();
    void ladenVerweigert();
    void summeTausend();
};

void TestZustandstasten::initTestCase()
{
    QVERIFY(ordner.isValid());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(hilfe::textSchreiben(pfad("fremd.state"), zustandText(hilfe::fremderZustand())));
    QVERIFY(hilfe::textSchreiben(pfad("klein.state"), zustandText(hilfe::fremderZustand(10, 5))));
    QVERIFY(hilfe::textSchreiben(pfad("kaputt.state"), "tollwut-state 1\ncolumns 250\n"));
}

void TestZustandstasten::tasteImDurchgang_data()
{
    QTest::addColumn<int>("taste");
    QTest::addColumn<bool>("bestaetigt"); // the dialog accepted, else cancelled
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << true;
    QTest::newRow("Ctrl+S cancelled") << int(Qt::Key_S) << false;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << true;
    QTest::newRow("Ctrl+O cancelled") << int(Qt::Key_O) << false;
}

void TestZustandstasten::tasteImDurchgang()
{
    QFETCH(int, taste);
    QFETCH(bool, bestaetigt);
    Hauptfenster w;
    auto *f = w.findChild<Fuchsflaeche *>();
    std::ostringstream protokoll, meldungen;
    f->setProtokollstrom(protokoll);
    w.setMeldungsstrom(meldungen);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.findChild<QAbstractButton *>("neu2")->click();
    const Modellzustand anfang = zustandVonFenster(w);

    // The key halfway through the first long-range pass, while its columns
    // are half written.
    unsigned int schritt = 0;
    connect(f, &Fuchsflaeche::fernfortschritt, f, [&](int prozent) {
        if (schritt == 0 && prozent > 0 && prozent < 100) {
            schritt = f->modell().schrittzahl;
            QTest::keyClick(&w, Qt::Key(taste), Qt::ControlModifier);
        }
    });
    // The run stops itself a little after the key; a request never
    // honoured would run on for ever.
    constexpr unsigned int ende = 20;
    connect(f, &Fuchsflaeche::anteilinfizierter, f, [&] {
        if (f->modell().schrittzahl >= ende)
            f->stopp();
    });
    const QString datei = taste == Qt::Key_S ? pfad("gesichert.state") : pfad("fremd.state");
    QFile::remove(pfad("gesichert.state"));
    hilfe::beantworten<QFileDialog>(&w, [datei, bestaetigt](QFileDialog *d) {
        if (bestaetigt)
            hilfe::dateiEintragen(d, datei);
        else
            d->reject();
    });
    w.findChild<QAbstractButton *>("los")->click();
    QVERIFY(schritt > 0 && schritt < ende);
    QVERIFY(!f->laeuft());

    // What a run from the same start, never interrupted, holds at the end
    // of a step.
    std::unique_ptr<Fuchsmodell> ungestoert = modellAus(anfang);
    const auto bisSchritt = [&](unsigned int s) {
        while (ungestoert->schrittzahl < s)
            ungestoert->schritt();
        return zustandVon(*ungestoert, anfang.saatzahl).wert;
    };
    if (taste == Qt::Key_O && bestaetigt) {
        // The loaded state, untouched by the rest of the pass; loading
        // replaced the run, which ended, and the window says what it loaded.
        QVERIFY(zustandVonFenster(w) == hilfe::fremderZustand());
        QCOMPARE(w.findChild<QLabel *>("schritt")->text(), QStringLiteral("7"));
        QCOMPARE(w.findChild<QLabel *>("fortschritt")->text(), QStringLiteral("0"));
        QCOMPARE(QString::fromStdString(meldungen.str()),
                 QStringLiteral("seed 99 (from %1, step 7)\n").arg(datei));
        return;
    }
    if (taste == Qt::Key_S && bestaetigt) {
        const Ergebnis<Modellzustand> gesichert = zustandsdateiLesen(datei.toStdString());
        QVERIFY2(gesichert.gut(), gesichert.fehler.c_str());
        QVERIFY(gesichert.wert == bisSchritt(schritt));
    } else {
        QVERIFY(!QFile::exists(pfad("gesichert.state")));
    }
    // After the dialog the run went on, as if nothing had happened.
    QVERIFY(zustandVonFenster(w) == bisSchritt(ende));
    QCOMPARE(w.findChild<QLabel *>("schritt")->text(), QString::number(ende));
    QCOMPARE(meldungen.str(), std::string());
}

// The progress label: 100 once a pass is complete (its reports stop at a
// quarter column short of the end), 0 after a reset.
void TestZustandstasten::fortschrittAmEnde()
{
    Hauptfenster w;
    auto *f = w.findChild<Fuchsflaeche *>();
    std::ostringstream protokoll;
    f->setProtokollstrom(protokoll);
    w.findChild<QAbstractButton *>("neu2")->click();
    auto *fortschritt = w.findChild<QLabel *>("fortschritt");
    connect(f, &Fuchsflaeche::anteilinfizierter, f, [&] {
        if (f->modell().schrittzahl >= 6) // the default period's first pass
            f->stopp();
    });
    w.findChild<QAbstractButton *>("los")->click();
    QCOMPARE(f->modell().schrittzahl, 6u);
    QCOMPARE(fortschritt->text(), QStringLiteral("100"));
    w.findChild<QAbstractButton *>("neu2")->click();
    QCOMPARE(fortschritt->text(), QStringLiteral("0"));
}

void TestZustandstasten::ladenVerweigert_data()
{
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("teil"); // of the message
    QTest::newRow("10 x 5") << pfad("klein.state") << "the grid is 10 x 5; the window shows 250 x 100";
    QTest::newRow("broken") << pfad("kaputt.state") << "kaputt.state";
}

void TestZustandstasten::ladenVerweigert()
{
    QFETCH(QString, datei);
    QFETCH(QString, teil);
    Hauptfenster w;
    std::ostringstream protokoll;
    w.findChild<Fuchsflaeche *>()->setProtokollstrom(protokoll);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.findChild<QAbstractButton *>("neu2")->click();
    const Modellzustand vorher = zustandVonFenster(w);

    hilfe::beantworten<QFileDialog>(&w, [datei](QFileDialog *d) {
        hilfe::dateiEintragen(d, datei);
    });
    QString meldung;
    hilfe::beantworten<QMessageBox>(&w, [&meldung](QMessageBox *b) {
        meldung = b->text();
        b->accept();
    });
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY2_WITH_TIMEOUT(meldung.contains(teil), qPrintable(meldung), 10000);
    QVERIFY(zustandVonFenster(w) == vorher);
    QCOMPARE(w.findChild<QLabel *>("schritt")->text(), QStringLiteral("0"));
}

// B 850 typed beside the default Q 150: the sum of 1000 is a model the
// window runs, so its state is saved as it is.
void TestZustandstasten::summeTausend()
{
    Hauptfenster w;
    auto *sterben = w.findChild<QSpinBox *>("sterben");
    sterben->setValue(850);
    QCOMPARE(sterben->value(), 850);
    QCOMPARE(w.zustandSpeichern(pfad("tausend.state")), QString());
    const Ergebnis<Modellzustand> z = zustandsdateiLesen(pfad("tausend.state").toStdString());
    QVERIFY2(z.gut(), z.fehler.c_str());
    QCOMPARE(z.wert.parameter.b, 850);
    QCOMPARE(z.wert.parameter.q, 150);
}

QTEST_MAIN(TestZustandstasten)
#include "test_zustandstasten.moc"
