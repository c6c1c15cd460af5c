// Ctrl+S and Ctrl+O: pressed in the middle of a long-range pass they act
// once the step is complete, so that the state saved is one an
// uninterrupted run passes through and a loaded state is not overwritten
// by the rest of the pass; a file the window cannot take changes nothing.

#include "fuchsflaeche.h"
#include "hauptfenster.h"
#include "zustandshilfe.h"

#include <QAbstractButton>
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
    QTest::newRow("Ctrl+S") << int(Qt::Key_S);
    QTest::newRow("Ctrl+O") << int(Qt::Key_O);
}

void TestZustandstasten::tasteImDurchgang()
{
    QFETCH(int, taste);
    Hauptfenster w;
    auto *f = w.findChild<Fuchsflaeche *>();
    std::ostringstream protokoll;
    f->setProtokollstrom(protokoll);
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
    // A request never honoured would run on for ever.
    connect(f, &Fuchsflaeche::anteilinfizierter, f, [&] {
        if (f->modell().schrittzahl > 100)
            f->stopp();
    });
    const QString datei = taste == Qt::Key_S ? pfad("gesichert.state") : pfad("fremd.state");
    hilfe::beantworten<QFileDialog>(&w, [datei](QFileDialog *d) {
        hilfe::dateiEintragen(d, datei);
    });
    w.findChild<QAbstractButton *>("los")->click();
    QVERIFY(schritt > 0);
    QVERIFY(!f->modell().laeuft);

    if (taste == Qt::Key_S) {
        // What a run from the same start, never interrupted, holds at the
        // end of that step.
        std::unique_ptr<Fuchsmodell> ungestoert = modellAus(anfang);
        while (ungestoert->schrittzahl < schritt)
            ungestoert->schritt();
        const Modellzustand erwartet = zustandVon(*ungestoert, anfang.saatzahl).wert;
        const Ergebnis<Modellzustand> gesichert = zustandsdateiLesen(datei.toStdString());
        QVERIFY2(gesichert.gut(), gesichert.fehler.c_str());
        QVERIFY(gesichert.wert == erwartet);
        QVERIFY(zustandVonFenster(w) == erwartet);
        QCOMPARE(w.findChild<QLabel *>("schritt")->text(), QString::number(schritt));
    } else {
        // The loaded state, untouched by the rest of the pass.
        QVERIFY(zustandVonFenster(w) == hilfe::fremderZustand());
        QCOMPARE(w.findChild<QLabel *>("schritt")->text(), QStringLiteral("7"));
    }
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
