// Reading the runner's CSV of one run, and refusing everything else.

#include "laufdatei.h"
#include "zaehlhilfe.h"

#include <QtTest>

#include <sstream>
#include <string>

using namespace statistik;

namespace {

const QByteArray kopf = "step,healthy,infected,dead,infected_percent\n";

// The length is given explicitly instead of going through a C string, so embedded NUL bytes from
// the NUL rows of schlecht_data reach both readers intact.
std::string alsText(const QByteArray &b)
{
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace

class TstLaufdatei : public QObject
{
    Q_OBJECT

private slots:
    void gut_data();
    void gut();
    void schlecht_data();
    void schlecht();
};

void TstLaufdatei::gut_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("ersterschritt");
    QTest::addColumn<int>("gebiete");
    QTest::addColumn<QString>("lauf");

    // Runs are written as healthy/infected/dead per row, in the order used by zaehlungen. The
    // territory count is a row's sum, here 24900 + 100 + 0 = 25000, and ersterschritt is the step
    // of the first row.
    QTest::newRow("wie der Laeufer schreibt") << kopf + "0,24900,100,0,0.4\n1,24880,38,82,0.152\n" << qint64(0)
                                              << 25000 << "24900/100/0 24880/38/82";
    // A resumed run starts at step 12 and counts on from there. The final row has no newline and
    // must still be read; its territories are 3 + 1 + 0 = 4.
    QTest::newRow("fortgesetzt, ohne letzten Zeilenvorschub")
        << kopf + "12,3,1,0,25\n13,4,0,0,0" << qint64(12) << 4 << "3/1/0 4/0/0";
    // The percentage is only checked to be a number.
    QTest::newRow("Prozent anders geschrieben") << kopf + "0,3,1,0,2.5e1\n1,3,1,0,-7\n" << qint64(0) << 4
                                                << "3/1/0 3/1/0";
}

void TstLaufdatei::gut()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, ersterschritt);
    QFETCH(int, gebiete);
    QFETCH(QString, lauf);

    std::istringstream strom(alsText(text));
    // The string overload and the stream overload are fed the same bytes, and each must give the
    // same run.
    for (const Leseergebnis &e : {laufLesen(alsText(text), "lauf.csv"), laufLesen(strom, "lauf.csv")}) {
        QVERIFY2(e.gelesen(), e.fehler.c_str());
        QCOMPARE(e.lauf.ersterschritt, ersterschritt);
        QCOMPARE(e.lauf.gebiete, gebiete);
        const std::vector<Zaehlung> erwartet = zaehlungen(lauf);
        QCOMPARE(e.lauf.zaehlungen.size(), erwartet.size());
        for (std::size_t i = 0; i < erwartet.size(); ++i) {
            QCOMPARE(e.lauf.zaehlungen[i].gesund, erwartet[i].gesund);
            QCOMPARE(e.lauf.zaehlungen[i].infiziert, erwartet[i].infiziert);
            QCOMPARE(e.lauf.zaehlungen[i].tot, erwartet[i].tot);
        }
    }
}

void TstLaufdatei::schlecht_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("zeile");
    QTest::addColumn<QString>("meldung");

    const QByteArray r = "0,3,1,0,25\n"; // a good first row

    QTest::newRow("leer") << QByteArray() << 1 << "empty file, expected the header";
    QTest::newRow("falscher Kopf") << QByteArray("step,healthy,infected,dead\n") + r << 1 << "expected the header";
    QTest::newRow("Kopf mit Leerzeichen")
        << QByteArray("step, healthy,infected,dead,infected_percent\n") + r << 1 << "expected the header";
    QTest::newRow("nur der Kopf") << kopf << 2 << "no rows after the header";
    QTest::newRow("Windows-Zeilenenden")
        << QByteArray("step,healthy,infected,dead,infected_percent\r\n0,3,1,0,25\r\n") << 1 << "carriage return";
    QTest::newRow("Wagenruecklauf in Zeile 3") << kopf + r + "1,3,1,0,25\r\n" << 3 << "carriage return";
    // The size 45 keeps the NUL inside the array. Without it the literal would end at the NUL, and
    // the test would check a plain truncated header instead.
    QTest::newRow("NUL im Kopf") << QByteArray("step\0,healthy,infected,dead,infected_percent\n", 45) + r << 1
                                 << "expected the header";
    QTest::newRow("NUL in einer Zahl") << kopf + QByteArray("0,3,1\0,0,25\n", 12) << 2
                                       << "infected: expected a whole number >= 0, found \"1\\x00\"";
    QTest::newRow("vier Felder") << kopf + "0,3,1,0\n" << 2 << "expected 5 fields";
    QTest::newRow("sechs Felder") << kopf + "0,3,1,0,25,\n" << 2 << "found 6";
    QTest::newRow("Leerzeile") << kopf + r + "\n1,3,1,0,25\n" << 3 << "empty line";
    QTest::newRow("Leerzeile am Ende") << kopf + r + "\n" << 3 << "empty line";
    QTest::newRow("Schritt fehlt") << kopf + "4,3,1,0,25\n5,3,1,0,25\n7,3,1,0,25\n" << 4 << "step 7, expected step 6";
    QTest::newRow("Schritt doppelt") << kopf + "4,3,1,0,25\n4,3,1,0,25\n" << 3 << "step 4, expected step 5";
    QTest::newRow("Schritt negativ") << kopf + "-1,3,1,0,25\n" << 2 << "step: negative number \"-1\"";
    // 9223372036854775808 is 2^63, one past the largest int64. The next row shows that a file
    // ending at 2^63 - 1 can take no further row, since its step could not be represented.
    QTest::newRow("Schritt zu gross") << kopf + "9223372036854775808,3,1,0,25\n" << 2 << "step: \"9223372036854775808\" is out of range";
    QTest::newRow("Schritt nach dem groessten")
        << kopf + "9223372036854775807,3,1,0,25\n0,3,1,0,25\n" << 3 << "after the last representable step";
    QTest::newRow("Schritt mit Plus") << kopf + "+0,3,1,0,25\n" << 2 << "step: expected a whole number";
    QTest::newRow("Bruchzahl") << kopf + "0,2.5,1.5,0,25\n" << 2 << "healthy: expected a whole number >= 0, found \"2.5\"";
    QTest::newRow("Buchstabe") << kopf + "0,3,1x,0,25\n" << 2 << "infected: expected a whole number";
    QTest::newRow("Leerzeichen") << kopf + "0, 3,1,0,25\n" << 2 << "healthy: expected a whole number";
    QTest::newRow("leeres Feld") << kopf + "0,3,1,,25\n" << 2 << "dead: expected a whole number >= 0, found \"\"";
    QTest::newRow("negativ") << kopf + "0,5,-1,0,25\n" << 2 << "infected: negative number \"-1\"";
    QTest::newRow("knapp zu gross") << kopf + "0,2147483648,0,0,0\n" << 2
                                    << "healthy: \"2147483648\" is out of range, expected at most 2147483647";
    // The field is 100000 nines long, and the message quotes only its start followed by an
    // ellipsis.
    QTest::newRow("riesig") << kopf + "0,0,0," + QByteArray(100000, '9') + ",0\n" << 2
                            << "dead: \"999999999999999999999999...\" is out of range";
    // Each count fits in 32 bits, but their sum of 4000000000 is over 2147483647. The message
    // gives the full sum.
    QTest::newRow("Summe zu gross") << kopf + "0,2000000000,2000000000,0,50\n" << 2 << "4000000000 territories";
    QTest::newRow("keine Gebiete") << kopf + "0,0,0,0,0\n" << 2 << "no territories";
    // The first row fixes the territory count at 3 + 1 + 0 = 4. This row sums to 5.
    QTest::newRow("Gebiete aendern sich") << kopf + r + "1,3,1,1,20\n" << 3 << "5 territories, expected 4";
    QTest::newRow("Prozent keine Zahl") << kopf + "0,3,1,0,abc\n" << 2 << "infected_percent: expected a number";
    QTest::newRow("Prozent leer") << kopf + "0,3,1,0,\n" << 2 << "infected_percent: expected a number";
    QTest::newRow("Prozent nan") << kopf + "0,3,1,0,nan\n" << 2 << "infected_percent: expected a number";
    QTest::newRow("Prozent zu gross") << kopf + "0,3,1,0,1e999\n" << 2 << "infected_percent: expected a number";
    // A 1 MiB field without commas still splits to just two fields, so the row is refused on its
    // field count.
    QTest::newRow("lange Zeile") << kopf + r + "1," + QByteArray(1 << 20, 'x') + "\n" << 3 << "found 2";
    // Only the first error is reported.
    QTest::newRow("zwei Fehler") << kopf + r + "2,3,1,0,25\n3,x,1,0,25\n" << 3 << "step 2, expected step 1";
}

void TstLaufdatei::schlecht()
{
    QFETCH(QByteArray, text);
    QFETCH(int, zeile);
    QFETCH(QString, meldung);

    // Every message must begin with this path, then the line number, as built in ort below.
    const Leseergebnis ausText = laufLesen(alsText(text), "d/lauf.csv");
    std::istringstream strom(alsText(text));
    const Leseergebnis ausStrom = laufLesen(strom, "d/lauf.csv");
    QVERIFY(!ausText.gelesen());
    // Both readers follow the same rules, word for word.
    QCOMPARE(ausStrom.fehler, ausText.fehler);
    const QString fehler = QString::fromStdString(ausText.fehler);
    const QString ort = QStringLiteral("d/lauf.csv: line %1: ").arg(zeile);
    QVERIFY2(fehler.startsWith(ort), qPrintable(fehler));
    // The expected text is only a fragment of the message, so the wording around it can change
    // without breaking these rows.
    QVERIFY2(fehler.contains(meldung), qPrintable(fehler));
    // No half-read run beside the message.
    QVERIFY(ausText.lauf.zaehlungen.empty());
}

// The slots need no Qt application object, so the appless main runs them directly.
QTEST_APPLESS_MAIN(TstLaufdatei)
#include "tst_laufdatei.moc"
