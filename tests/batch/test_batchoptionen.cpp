// The runner's command line, fed to the parser directly: every option with
// both sides of each of its bounds, the defaults, and malformed values.

#include "laufoptionen.h"

#include <QTest>

#include <string>
#include <vector>

// Drives the runner's option parser, optionenLesen, with hand-built argument lists and checks the
// Auswertung it returns: either an empty fehler and the value in the right Laufoptionen field, or
// a message that begins with the option at fault. One table of numeric bounds feeds both the
// boundary rows and the malformed-number sweep. The helper feld maps an option name back to the
// field it should fill, so a row can confirm where the value went. Each *_data slot builds rows
// that QTest runs one at a time through the slot of the same name.
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// The value an option lands in, so a row can check it reached the right field.
long long feld(const Laufoptionen &o, const std::string &option)
{
    // Unset values read as -1. No row that expects acceptance uses -1, since every accepted bound
    // in the table is at least 0.
    if (option == "--seed") return o.saat ? *o.saat : -1;
    if (option == "--steps") return o.schritte;
    if (option == "--columns") return o.parameter.spalten.value_or(-1);
    if (option == "--rows") return o.parameter.zeilen.value_or(-1);
    // The model's options by their key, in the table's order.
    const char *const schluessel[] = {"--p", "--q", "--b", "--mig", "--maxdist", "--period"};
    // The keys take werte[0] to werte[5] in order. The switches and --walk use higher indices,
    // checked further down.
    for (std::size_t k = 0; k < 6; ++k)
        if (option == schluessel[k])
            return o.parameter.werte[k].value_or(-1);
    // Any name not listed gives -999, which no accepted value equals, so a row for such an option
    // fails instead of passing by chance.
    return -999;
}

// One bounded option with its inclusive lowest and highest accepted values.
struct Grenzen
{
    const char *option;
    long long min, max;
};

// The accepted ranges as the runner's users are promised them.
const Grenzen optionsgrenzen[] = {
    {"--seed", 1, 2147483646}, {"--steps", 0, 4294967295LL}, {"--columns", 4, 4000},
    {"--rows", 1, 4000},       {"--p", 0, 1000},             {"--q", 0, 1000},
    {"--b", 0, 1000},          {"--mig", 0, 25000},          {"--maxdist", 1, 1000},
    {"--period", 1, 100},
};

// Gives, for example, "from 4 to 4000" for --columns. Every refused boundary row must find exactly
// this text in the message.
std::string bereichstext(long long min, long long max)
{
    return "from " + std::to_string(min) + " to " + std::to_string(max);
}

} // namespace

class TestBatchoptionen : public QObject
{
    Q_OBJECT

private slots:
    // With no arguments there is no error, the seed is unset, the run is 100 steps, the start is
    // the line, no file names are set and help is off.
    void vorgaben()
    {
        const Auswertung a = optionenLesen({});
        QVERIFY(a.fehler.empty());
        const Laufoptionen &o = a.optionen;
        QVERIFY(!o.saat);
        QCOMPARE(o.schritte, 100);
        QVERIFY(o.linie);
        // Parameters not given stay unset: the run takes the defaults (or a
        // loaded state's values).
        QVERIFY(o.parameter == Parametereingabe{});
        QVERIFY(o.gitterdatei.empty());
        QVERIFY(o.bilddatei.empty());
        QVERIFY(!o.hilfe);
    }

    // Each bound from both sides: min-1 and max+1 refused with a message
    // naming the option and its range, min and max taken into the right field.
    void zahlgrenzen_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<qlonglong>("wert");
        QTest::addColumn<bool>("gilt");
        QTest::addColumn<qlonglong>("min");
        QTest::addColumn<qlonglong>("max");
        // Four rows per option. For --columns that is 3 refused, 4 and 4000 accepted and 4001
        // refused, so 40 rows over the ten options, named like "--columns 3". The --steps upper
        // row, 4294967296, is one past the 32-bit unsigned range.
        for (const Grenzen &b : optionsgrenzen) {
            const struct { long long wert; bool gilt; } faelle[] = {
                {b.min - 1, false}, {b.min, true}, {b.max, true}, {b.max + 1, false}};
            for (const auto &f : faelle)
                QTest::addRow("%s %lld", b.option, f.wert)
                    << QString(b.option) << qlonglong(f.wert) << f.gilt << qlonglong(b.min) << qlonglong(b.max);
        }
    }
    void zahlgrenzen()
    {
        QFETCH(QString, option);
        QFETCH(qlonglong, wert);
        QFETCH(bool, gilt);
        QFETCH(qlonglong, min);
        QFETCH(qlonglong, max);
        const std::string name = option.toStdString();
        // The option and its value go in as two separate arguments; the '=' form is checked in
        // schalterUndStart.
        const Auswertung a = optionenLesen({name, std::to_string(wert)});
        if (gilt) {
            QVERIFY2(a.fehler.empty(), a.fehler.c_str());
            QCOMPARE(feld(a.optionen, name), wert);
        } else {
            // rfind with start position 0 can only match at the front, so this is a starts-with
            // check on "name:".
            QVERIFY(a.fehler.rfind(name + ":", 0) == 0);
            QVERIFY2(a.fehler.find(bereichstext(min, max)) != std::string::npos, a.fehler.c_str());
        }
    }

    // Text that is no whole number is refused, whatever its numeric prefix.
    void keineZahl_data()
    {
        QTest::addColumn<QString>("wert");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("trailing text") << "12abc";
        QTest::newRow("leading blank") << " 12";
        QTest::newRow("trailing blank") << "12 ";
        QTest::newRow("exponent") << "1e2";
        QTest::newRow("fraction") << "12.0";
        QTest::newRow("hex") << "0x10";
        QTest::newRow("sign only") << "-";
        // Both overflow rows exceed the long long range, so the parser has to refuse them and must
        // not wrap to some other number.
        QTest::newRow("overflow") << "99999999999999999999";
        QTest::newRow("negative overflow") << "-99999999999999999999";
    }
    void keineZahl()
    {
        QFETCH(QString, wert);
        // Every row is tried against each of the ten bounded options, so each bad text must be
        // refused everywhere and the message must always name the option given.
        for (const Grenzen &b : optionsgrenzen) {
            const Auswertung a = optionenLesen({b.option, wert.toStdString()});
            QVERIFY2(a.fehler.rfind(std::string(b.option) + ":", 0) == 0, b.option);
        }
    }

    void wanderung_data()
    {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("gilt");
        QTest::newRow("all zero") << "0,0,0,0,0,0,0" << true;
        QTest::newRow("all 1000") << "1000,1000,1000,1000,1000,1000,1000" << true;
        QTest::newRow("mixed") << "1,2,3,4,5,6,7" << true;
        // Seven positions times four bad values makes 28 rows. Each has six parts of 500 and one
        // bad part; for k = 2 and "x" the row is "500,500,x,500,500,500,500".
        for (int k = 0; k < 7; ++k) {
            for (const char *falsch : {"-1", "1001", "", "x"}) {
                QStringList teile(7, "500");
                teile[k] = falsch;
                QTest::addRow("part %d '%s'", k + 1, falsch) << teile.join(',') << false;
            }
        }
        QTest::newRow("six parts") << "1,2,3,4,5,6" << false;
        QTest::newRow("eight parts") << "1,2,3,4,5,6,7,8" << false;
        QTest::newRow("trailing comma") << "1,2,3,4,5,6,7," << false;
        QTest::newRow("blank") << "1, 2,3,4,5,6,7" << false;
        QTest::newRow("empty") << "" << false;
    }
    void wanderung()
    {
        QFETCH(QString, wert);
        QFETCH(bool, gilt);
        const Auswertung a = optionenLesen({"--walk", wert.toStdString()});
        if (!gilt) {
            QVERIFY(a.fehler.rfind("--walk:", 0) == 0);
            // Every refused row, including those with the wrong number of parts, must still
            // mention the range "0 to 1000".
            QVERIFY(a.fehler.find("0 to 1000") != std::string::npos);
            return;
        }
        QVERIFY2(a.fehler.empty(), a.fehler.c_str());
        const QStringList teile = wert.split(',');
        // The seven parts land in werte[9] through werte[15] in their given order.
        for (int k = 0; k < 7; ++k)
            QCOMPARE(*a.optionen.parameter.werte[9 + k], teile[k].toInt());
    }

    void schalterUndStart()
    {
        // All switches and file options come in one call, so no option may disturb another's
        // field.
        const Auswertung a = optionenLesen({"--no-long-range", "--no-way", "--periodic", "--start", "healthy",
                                            "--grid", "g.txt", "--image", "b.png"});
        QVERIFY2(a.fehler.empty(), a.fehler.c_str());
        // The three switches show up as werte[6] and werte[7] at 0 and werte[8] at 1.
        QCOMPARE(a.optionen.parameter.werte[6], std::optional<int>(0));
        QCOMPARE(a.optionen.parameter.werte[7], std::optional<int>(0));
        QCOMPARE(a.optionen.parameter.werte[8], std::optional<int>(1));
        // "--start healthy" clears linie; "line" sets it again just below.
        QVERIFY(!a.optionen.linie);
        QCOMPARE(a.optionen.gitterdatei, std::string("g.txt"));
        QCOMPARE(a.optionen.bilddatei, std::string("b.png"));
        QVERIFY(optionenLesen({"--start", "line"}).optionen.linie);
        QVERIFY(optionenLesen({"--help"}).optionen.hilfe);
        // The value may also be joined to the option with '='.
        QCOMPARE(optionenLesen({"--columns=4"}).optionen.parameter.spalten, std::optional<int>(4));
    }

    // Whatever is wrong, the message starts with the option it concerns.
    void fehlerhaft_data()
    {
        // Each row gives the arguments, the text the message must start with and a text it must
        // contain. Stray words start with the quoted argument instead of an option name.
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<QString>("beginn");
        QTest::addColumn<QString>("enthaelt");
        QTest::newRow("unknown option") << QStringList{"--farbe", "rot"} << "--farbe:" << "unknown";
        QTest::newRow("single dash") << QStringList{"-seed", "5"} << "'-seed'" << "unexpected";
        QTest::newRow("bare word") << QStringList{"rot"} << "'rot'" << "unexpected";
        QTest::newRow("empty argument") << QStringList{""} << "''" << "unexpected";
        QTest::newRow("repeated") << QStringList{"--seed", "1", "--seed", "1"} << "--seed:" << "more than once";
        QTest::newRow("repeated with =") << QStringList{"--seed=1", "--seed", "2"} << "--seed:" << "more than once";
        QTest::newRow("repeated switch") << QStringList{"--periodic", "--periodic"} << "--periodic:" << "more than once";
        QTest::newRow("switch with value") << QStringList{"--periodic=yes"} << "--periodic:" << "no value";
        // A numeric option with no value left reports its range rather than a generic "missing".
        QTest::newRow("missing at end") << QStringList{"--steps"} << "--steps:" << "0 to 4294967295";
        // A following option is not taken as the value of --grid.
        QTest::newRow("missing before option") << QStringList{"--grid", "--periodic"} << "--grid:" << "missing";
        QTest::newRow("missing start") << QStringList{"--start"} << "--start:" << "'healthy' or 'line'";
        QTest::newRow("bad start") << QStringList{"--start", "half"} << "--start:" << "'healthy' or 'line'";
        QTest::newRow("missing walk") << QStringList{"--walk"} << "--walk:" << "seven";
        QTest::newRow("empty grid name") << QStringList{"--grid="} << "--grid:" << "empty";
        QTest::newRow("empty image name") << QStringList{"--image", ""} << "--image:" << "empty";
        QTest::newRow("bad front") << QStringList{"--front", "circle"} << "--front:" << "'line' or 'area'";
        QTest::newRow("zero km") << QStringList{"--km-per-territory", "0"} << "--km-per-territory:" << "above 0";
        QTest::newRow("negative days") << QStringList{"--days-per-step", "-7"} << "--days-per-step:" << "above 0";
        // A decimal comma is refused, and the message shows the point form 1.5.
        QTest::newRow("decimal comma") << QStringList{"--km-per-territory", "1,5"} << "--km-per-territory:" << "1.5";
        QTest::newRow("two points") << QStringList{"--days-per-step", "1.2.3"} << "--days-per-step:" << "above 0";
        QTest::newRow("too many km") << QStringList{"--km-per-territory", "1000.5"} << "--km-per-territory:" << "1000";
        // --measures and --survival given without --replicates are refused with a message that
        // names --replicates.
        QTest::newRow("measures of one run") << QStringList{"--measures", "m"} << "--measures:" << "--replicates";
        QTest::newRow("survival of one run") << QStringList{"--survival", "s"} << "--survival:" << "--replicates";
    }

    // The scale: decimals in the C locale, the defaults from the table; the
    // front's method unset unless asked for.
    void skala()
    {
        // The defaults are 2.0 km per territory and 7 days per step, with the front's method
        // unset.
        const Laufoptionen v = optionenLesen({}).optionen;
        QCOMPARE(v.kmJeGebiet, 2.0);
        QCOMPARE(v.tageJeSchritt, 7.0);
        QVERIFY(!v.frontLinie);
        // This mixes the spaced and '=' forms and accepts ".5" with no leading digit. "area" gives
        // frontLinie false, which is not the same as unset.
        const Auswertung a = optionenLesen({"--km-per-territory", "1.5", "--days-per-step=.5", "--front", "area"});
        QVERIFY2(a.fehler.empty(), a.fehler.c_str());
        QCOMPARE(a.optionen.kmJeGebiet, 1.5);
        QCOMPARE(a.optionen.tageJeSchritt, 0.5);
        QCOMPARE(a.optionen.frontLinie, std::optional<bool>(false));
    }
    void fehlerhaft()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QString, beginn);
        QFETCH(QString, enthaelt);
        // optionenLesen takes std::string arguments, so the QStringList is copied over one by one.
        std::vector<std::string> liste;
        for (const QString &s : argumente)
            liste.push_back(s.toStdString());
        const std::string f = optionenLesen(liste).fehler;
        QVERIFY2(f.rfind(beginn.toStdString(), 0) == 0, f.c_str());
        QVERIFY2(f.find(enthaelt.toStdString()) != std::string::npos, f.c_str());
    }

    void hilfeNenntJedeOption()
    {
        // Each name is searched with a blank after it, so "--p " cannot be satisfied by "--period"
        // or "--periodic", whose next character is 'e'.
        for (const char *option : {"--seed", "--steps", "--start", "--columns", "--rows", "--p", "--q", "--b",
                                   "--mig", "--maxdist", "--period", "--no-long-range", "--no-way", "--periodic",
                                   "--walk", "--grid", "--image", "--front", "--km-per-territory", "--days-per-step",
                                   "--measures", "--survival", "--help"})
            QVERIFY2(hilfetext().find(std::string(option) + " ") != std::string::npos, option);
    }
};

// Runs the slots without a QApplication. The moc include is needed because the Q_OBJECT class
// lives in this .cpp.
QTEST_APPLESS_MAIN(TestBatchoptionen)
#include "test_batchoptionen.moc"
