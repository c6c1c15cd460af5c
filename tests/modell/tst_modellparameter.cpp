// Parameter setters with the B/Q correction, the resets and the statistics.

#include "fuchsmodell.h"
#include "gitterhilfe.h"

#include <QtTest>


class TstModellparameter : public QObject
{
    Q_OBJECT

private slots:
    void korrektur_data();
    void korrektur();
    void zuruecksetzen_data();
    void zuruecksetzen();
    void anteil_data();
    void anteil();
    void saatzahlZurSekunde_data();
    void saatzahlZurSekunde();
};

// Each row is a script of setter calls applied left to right. A row expects a report only where B
// plus Q reaches 1000 per mille, and the report carries the value that ends up stored: Q700 then
// B900 stores B as 999 − 700 = 299. In the Q150 B850 row the stored value equals the one asked for
// and is still reported.
void TstModellparameter::korrektur_data()
{
    // Setter calls in order ("B900" = sterbenaendern(900)), the stored
    // values in per mille and the corrections signalled on the way.
    QTest::addColumn<QString>("ablauf");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("q");
    QTest::addColumn<QStringList>("meldungen");
    QTest::newRow("Q700 dann B900: 299") << "Q700 B900" << 299 << 700 << QStringList{"B299"};
    QTest::newRow("B800 dann Q250: 199") << "B800 Q250" << 800 << 199 << QStringList{"Q199"};
    QTest::newRow("Summe genau 1000") << "B800 Q200" << 800 << 199 << QStringList{"Q199"};
    QTest::newRow("Summe 999") << "B800 Q199" << 800 << 199 << QStringList{};
    QTest::newRow("gleicher Wert gemeldet") << "Q150 B850" << 850 << 150 << QStringList{"B850"};
    // B 1000 against Q 0 is itself a sum of exactly 1000.
    QTest::newRow("B1000, Q0") << "B1000 Q0" << 1000 << 0 << QStringList{"B1000", "Q0"};
    // Once B is 1000, a Q set afterwards is stored as 0 and reported as Q0, whatever value was
    // asked for.
    QTest::newRow("B1000, Q500") << "B1000 Q500" << 1000 << 0 << QStringList{"B1000", "Q0"};
    QTest::newRow("B1000, Q1000") << "B1000 Q1000" << 1000 << 0 << QStringList{"B1000", "Q0"};
    // P is set through ansteckenaendern, which takes no callback, so it never triggers a report or
    // changes B or Q.
    QTest::newRow("Voreinstellung") << "P400 B800 Q150" << 800 << 150 << QStringList{};
    QTest::newRow("P nimmt nicht teil") << "B800 Q150 P1000" << 800 << 150 << QStringList{};
}

void TstModellparameter::korrektur()
{
    QFETCH(QString, ablauf);
    QFETCH(int, b);
    QFETCH(int, q);
    QFETCH(QStringList, meldungen);

    // Four columns, one row and seed −1: the grid plays no part here, only the stored parameters.
    Fuchsmodell m(4, 1, -1);
    QStringList gemeldet;
    // Stays 0 in rows that set no P, so those rows also check that a fresh model starts with P at
    // 0.
    int p = 0;
    for (const QString &schritt : ablauf.split(' ')) {
        const int v = schritt.mid(1).toInt();
        const QChar was = schritt[0];
        if (was == 'P') {
            m.ansteckenaendern(v);
            p = v;
        } else if (was == 'B') {
            // The check inside the callback holds only because every row calls sterbenaendern at
            // most once.
            m.sterbenaendern(v, [&](int k) {
                gemeldet << QStringLiteral("B%1").arg(k);
                QCOMPARE(m.b, 0.0); // signalled before the value is stored
            });
        } else {
            m.genesenaendern(v, [&](int k) {
                gemeldet << QStringLiteral("Q%1").arg(k);
                QCOMPARE(m.q, 0.0);
            });
        }
    }
    // Order counts: B1000 then Q500 must report B before Q.
    QCOMPARE(gemeldet, meldungen);
    QCOMPARE(m.p, p * 0.001);
    QCOMPARE(m.b, b * 0.001);
    QCOMPARE(m.q, q * 0.001);
}

void TstModellparameter::zuruecksetzen_data()
{
    QTest::addColumn<bool>("linie");
    QTest::addColumn<QStringList>("erwartet");
    QTest::newRow("besetzen") << false << QStringList{"00000", "00000", "00000"};
    QTest::newRow("besetzen2") << true << QStringList{"10000", "10000", "10000"};
}

void TstModellparameter::zuruecksetzen()
{
    QFETCH(bool, linie);
    QFETCH(QStringList, erwartet);

    // Both grids get mixed states and marks, and the flag and step count are moved off their start
    // values, so the reset must visibly rewrite every cell of both grids and restore both.
    Fuchsmodell m(5, 3, -1);
    gitterSetzen(m, m.gitterA, {"21m02", "12012", "00221"});
    gitterSetzen(m, m.gitterB, {"11111", "22222", "m0m0m"});
    m.aistaktuell = false;
    m.schrittzahl = 17;

    // besetzen leaves every territory healthy; besetzen2 infects column x = 0 in each row, as the
    // expected strings show.
    linie ? m.besetzen2() : m.besetzen();

    QCOMPARE(gitterLesen(m, m.gitterA), erwartet);
    QCOMPARE(gitterLesen(m, m.gitterB), erwartet);
    QVERIFY(m.aistaktuell);
    QCOMPARE(m.schrittzahl, 0u);
}

void TstModellparameter::anteil_data()
{
    QTest::addColumn<bool>("linie");
    QTest::addColumn<bool>("marke");
    QTest::addColumn<double>("anteil");
    QTest::newRow("gesund") << false << false << 0.0;
    QTest::newRow("linke Spalte infiziert") << true << false << 0.4;
    // anteilinfizierter gives a percentage: the first column of 250 × 100 is 100 / 25000 = 0.4 %,
    // and marking one of its cells gives 99 / 25000 = 0.396 %, so the marked cell still counts
    // among all territories.
    QTest::newRow("Marke zaehlt nicht") << true << true << 0.396;
}

void TstModellparameter::anteil()
{
    QFETCH(bool, linie);
    QFETCH(bool, marke);
    QFETCH(double, anteil);

    Fuchsmodell m(250, 100, -1);
    linie ? m.besetzen2() : m.besetzen();
    if (marke) // a mouse edit marks the current grid too during a pass
        m.aktuell()[0][0] = -999;
    // The other grid must not count: fill it with infected territories.
    for (int x = 0; x < 250; ++x)
        for (int y = 0; y < 100; ++y)
            m.anderes()[x][y] = 1;
    QCOMPARE(m.anteilinfizierter(), anteil);
}

// Every row fits one rule: the result lies in 1 … 2^31 − 2 and is congruent to the second modulo
// 2^31 − 2. So 2^31 − 1 gives 1, 0 gives 2^31 − 2 and −1 gives 2^31 − 3.
void TstModellparameter::saatzahlZurSekunde_data()
{
    QTest::addColumn<qint64>("sekunde");
    QTest::addColumn<int>("saatzahl");
    // Unchanged wherever minus the second fits the seed word and is no modulus.
    QTest::newRow("erste") << qint64(1) << 1;
    QTest::newRow("heute") << qint64(1765000000) << 1765000000;
    QTest::newRow("letzte vor 2038") << qint64(2147483646) << 2147483646;
    // From 2^31 - 1 on, folded round so the seed word never names the modulus.
    QTest::newRow("modul") << qint64(2147483647) << 1;
    QTest::newRow("2^31") << qint64(2147483648) << 2;
    QTest::newRow("2100") << qint64(4102444800) << int(4102444800 - 2147483646);
    QTest::newRow("null") << qint64(0) << 2147483646;
    QTest::newRow("vor 1970") << qint64(-1) << 2147483645;
}

void TstModellparameter::saatzahlZurSekunde()
{
    QFETCH(qint64, sekunde);
    QFETCH(int, saatzahl);
    QCOMPARE(Fuchsmodell::saatzahlZurSekunde(sekunde), saatzahl);
}

QTEST_APPLESS_MAIN(TstModellparameter)
#include "tst_modellparameter.moc"
