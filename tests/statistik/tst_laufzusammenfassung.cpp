// The one-row summary of each run, and the shares as the runner prints them.

#include "laufzusammenfassung.h"
#include "zaehlhilfe.h"

#include <QtTest>

#include <cstdio>
#include <limits>

using namespace statistik;

class TstLaufzusammenfassung : public QObject
{
    Q_OBJECT

private slots:
    void zeile_data();
    void zeile();
    void anteilWieDerLaeufer_data();
    void anteilWieDerLaeufer();
};

void TstLaufzusammenfassung::zeile_data()
{
    QTest::addColumn<QString>("saat");
    QTest::addColumn<qint64>("ersterschritt");
    QTest::addColumn<int>("gebiete");
    QTest::addColumn<QString>("lauf");
    QTest::addColumn<QString>("erwartet");

    // The peak of 2 is reached at steps 1 and 2: the first one counts.
    QTest::newRow("nie ausgestorben") << "42" << qint64(0) << 4 << "3/1/0 2/2/0 2/2/0 2/1/1" << "42,,50,1,25";
    QTest::newRow("stirbt aus") << "7" << qint64(0) << 8 << "6/2/0 4/3/1 4/0/4 4/0/4" << "7,2,37.5,1,0";
    // Continued from a grid without infection: out at its first step,
    // which is also the (zero) peak.
    QTest::newRow("fortgesetzt, schon aus") << "a.csv" << qint64(100) << 4 << "4/0/0 4/0/0" << "a.csv,100,0,100,0";
    // Only the first step without infection is the extinction.
    QTest::newRow("fortgesetzt, Spitze am Ende")
        << "s" << qint64(5) << 3 << "2/1/0 3/0/0 2/1/0 1/2/0" << "s,6,66.6667,8,66.6667";
    QTest::newRow("Dateiname mit Komma und Anfuehrungszeichen")
        << "lauf,\"b\".csv" << qint64(0) << 4 << "3/1/0" << "\"lauf,\"\"b\"\".csv\",,25,0,25";
    QTest::newRow("kein Schritt") << "9" << qint64(0) << 4 << "" << "9,,,,";
}

void TstLaufzusammenfassung::zeile()
{
    QFETCH(QString, saat);
    QFETCH(qint64, ersterschritt);
    QFETCH(int, gebiete);
    QFETCH(QString, lauf);
    QFETCH(QString, erwartet);

    const Laufzusammenfassung z = zusammenfassen(saat.toStdString(), Lauf{ersterschritt, gebiete, zaehlungen(lauf)});
    QCOMPARE(QString::fromStdString(Laufzusammenfassung::kopf()),
             QStringLiteral("seed,extinct_step,peak_infected_percent,peak_step,final_infected_percent,"
                            "front_method,front_speed,front_km_per_year,front_reached,lead_columns,period_steps,"
                            "period_years,outbreaks,outbreak_interval_steps,fadeout_share\n"));
    // Without measures (a run read from its counts alone) their fields are empty.
    QCOMPARE(QString::fromStdString(z.zeile()), erwartet + ",,,,,,,,,," + '\n');
}

// The runner prints static_cast<double>(infected * 100) / territories with
// "%g"; the library must write the same digits without printf (whose
// decimal point follows the locale).
void TstLaufzusammenfassung::anteilWieDerLaeufer_data()
{
    QTest::addColumn<int>("gebiete");
    QTest::newRow("250 x 100") << 25000;
    QTest::newRow("3") << 3;
    QTest::newRow("7 x 13") << 91;
    QTest::newRow("2^31 - 1") << std::numeric_limits<int>::max();
}

void TstLaufzusammenfassung::anteilWieDerLaeufer()
{
    QFETCH(int, gebiete);
    // Every count of small grids, spread samples of the largest.
    const int schrittweite = gebiete > 100000 ? gebiete / 100000 : 1;
    for (long long infiziert = 0; infiziert <= gebiete; infiziert += schrittweite) {
        char erwartet[64];
        std::snprintf(erwartet, sizeof erwartet, "%g", static_cast<double>(infiziert * 100) / gebiete);
        const std::string text = zahltext(anteil(infiziert, gebiete));
        if (text != erwartet)
            QFAIL(qPrintable(QStringLiteral("%1 of %2: %3, expected %4")
                                 .arg(infiziert)
                                 .arg(gebiete)
                                 .arg(QString::fromStdString(text), erwartet)));
    }
}

QTEST_APPLESS_MAIN(TstLaufzusammenfassung)
#include "tst_laufzusammenfassung.moc"
