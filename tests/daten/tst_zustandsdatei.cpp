// State files: a model saved and loaded is the same model, in its text and
// in what it does next; and what the reader refuses, by file and line.

#include "fuchsmodell.h"
#include "modellparameter.h"
#include "zustandsdatei.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <map>

namespace
{

// A model set up as the runner sets it up, on a small grid with frequent
// long-range passes.
std::unique_ptr<Fuchsmodell> modell(int saatzahl, bool periodisch = false, bool fern = true)
{
    // A 30 × 20 grid whose generator is seeded with the negated seed; frischerGenerator sees -42
    // for seed 42.
    auto m = std::make_unique<Fuchsmodell>(30, 20, -saatzahl);
    // The three setters are called in this order, with values in per mille.
    m->ansteckenaendern(400);
    m->sterbenaendern(800);
    m->genesenaendern(150);
    m->mig = 30;
    m->maxdist = 10;
    // Long-range passes come every second step, so a few steps already include one.
    m->wanderperiode = 2;
    m->fern = fern;
    m->periodisch = periodisch;
    m->besetzen2();
    return m;
}

// The text of the model's state; aborts the run if the model cannot be described.
std::string text(const Fuchsmodell &m, std::int32_t saatzahl)
{
    const Ergebnis<Modellzustand> z = zustandVon(m, saatzahl);
    if (!z.gut())
        qFatal("%s", z.fehler.c_str());
    return zustandText(z.wert);
}

// A valid 4 × 1 state; the trailing numbers are the line numbers that geaendert and the expected
// messages use.
const char grundtext[] =
    "tollwut-state 1\n"                                                                 // 1
    "columns 4\n"                                                                       // 2
    "rows 1\n"                                                                          // 3
    "step 24\n"                                                                         // 4
    "current a\n"                                                                       // 5
    "seed 1765000000\n"                                                                 // 6
    "p 400\n"                                                                           // 7
    "q 150\n"                                                                           // 8
    "b 800\n"                                                                           // 9
    "mig 8\n"                                                                           // 10
    "maxdist 60\n"                                                                      // 11
    "period 6\n"                                                                        // 12
    "long_range 1\n"                                                                    // 13
    "way 1\n"                                                                           // 14
    "periodic 0\n"                                                                      // 15
    "walk 100,700,250,250,500,50,200\n"                                                 // 16
    "generator_seed -1765000000\n"                                                      // 17
    "generator_last 0\n"                                                                // 18
    "generator_table 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" // 19
    "grid_a\n"                                                                          // 20
    "0120\n"                                                                            // 21
    "grid_b\n"                                                                          // 22
    "0120\n";                                                                           // 23

// The base text with lines replaced: "n:text" puts text (which may hold
// newlines) in place of line n, "n:-" drops it.
QByteArray geaendert(const QStringList &aenderungen)
{
    // The final newline leaves an empty last element, so join restores it.
    QList<QByteArray> zeilen = QByteArray(grundtext).split('\n');
    for (const QString &a : aenderungen) {
        const qsizetype schnitt = a.indexOf(':');
        const int n = a.left(schnitt).toInt();
        const QByteArray neu = a.mid(schnitt + 1).toUtf8();
        // Dropped lines are only marked here and removed after the loop, so every number in the
        // list refers to the base text, not to a text already shortened.
        zeilen[n - 1] = neu == "-" ? QByteArray("\x7f") : neu;
    }
    zeilen.removeAll(QByteArray("\x7f"));
    // A replacement holding newlines stays one element and becomes several lines only when joined,
    // shifting the lines after it.
    return zeilen.join('\n');
}

} // namespace

class TstZustandsdatei : public QObject
{
    Q_OBJECT

private slots:
    void rundweg_data();
    void rundweg();
    void frischerGenerator();
    void fortsetzung_data();
    void fortsetzung();
    void ohneKorrektur();
    void summeTausend_data();
    void summeTausend();
    void allePromille();
    void modellFehler_data();
    void modellFehler();
    void lesefehler_data();
    void lesefehler();
};

void TstZustandsdatei::rundweg_data()
{
    QTest::addColumn<int>("schritte");
    QTest::addColumn<bool>("periodisch");
    QTest::addColumn<bool>("fern");
    // 0 to 5 steps, with and without long range, on a bounded and a periodic grid.
    QTest::newRow("frisch") << 0 << false << true;
    QTest::newRow("nach einem Schritt") << 1 << false << true;
    QTest::newRow("nach einem Fernschritt") << 4 << false << true;
    QTest::newRow("periodisch ohne Fernschritt") << 5 << true << false;
}

void TstZustandsdatei::rundweg()
{
    QFETCH(int, schritte);
    QFETCH(bool, periodisch);
    QFETCH(bool, fern);
    auto m = modell(1765000000, periodisch, fern);
    for (int i = 0; i < schritte; ++i)
        m->schritt();

    const std::string t = text(*m, 1765000000);
    const Ergebnis<Modellzustand> z = zustandAusText(t, "s");
    QCOMPARE(z.fehler, std::string());
    // The text read back equals the state taken straight from the model, and a model rebuilt from
    // it writes the same text.
    QVERIFY(z.wert == zustandVon(*m, 1765000000).wert);
    QCOMPARE(text(*modellAus(z.wert), 1765000000), t);

    // A few fields read straight off the model.
    const QStringList zeilen = QString::fromStdString(t).split('\n');
    // The current grid is named a or b from aistaktuell, and the step count follows the steps
    // taken.
    QCOMPARE(zeilen.mid(0, 6),
             (QStringList{"tollwut-state 1", "columns 30", "rows 20", QStringLiteral("step %1").arg(schritte),
                          m->aistaktuell ? "current a" : "current b", "seed 1765000000"}));
    QCOMPARE(zeilen[15], "walk 100,700,250,250,500,50,200");
    QCOMPARE(zeilen[16], QStringLiteral("generator_seed %1").arg(m->generator.saat));
    QCOMPARE(zeilen[17], QStringLiteral("generator_last %1").arg(m->generator.misch));
    QCOMPARE(zeilen[19], "grid_a");
    // grid_a at index 19 with rows 20 to 39, grid_b at 40 with rows 41 to 60. The last newline
    // leaves an empty 62nd element.
    QCOMPARE(zeilen[40], "grid_b");
    QCOMPARE(zeilen.size(), 62); // and the last newline
}

void TstZustandsdatei::frischerGenerator()
{
    // Before the first draw the generator is its seed word alone.
    auto m = modell(42);
    const QStringList zeilen = QString::fromStdString(text(*m, 42)).split('\n');
    QCOMPARE(zeilen[16], "generator_seed -42");
    QCOMPARE(zeilen[17], "generator_last 0");
    QCOMPARE(zeilen[18], "generator_table" + QString(" 0").repeated(32));
    // The first row of grid_a: only column 0 infected after besetzen2.
    QCOMPARE(zeilen[20], "1" + QString(29, '0'));
}

void TstZustandsdatei::fortsetzung_data()
{
    // Saved after `schritte` steps (long-range passes at every second one),
    // loaded into a new model, both run on: the same grids and generator.
    // The marker of a mouse edit in the grid that is not current is saved
    // as the state it stands for; it must not change what follows.
    QTest::addColumn<int>("schritte");
    QTest::addColumn<bool>("markierung");
    QTest::newRow("vor dem ersten Zug") << 0 << false;
    QTest::newRow("vor einem Fernschritt") << 5 << false;
    QTest::newRow("nach einem Fernschritt") << 6 << false;
    QTest::newRow("mit Markierung") << 5 << true;
}

void TstZustandsdatei::fortsetzung()
{
    QFETCH(int, schritte);
    QFETCH(bool, markierung);
    auto a = modell(7);
    for (int i = 0; i < schritte; ++i)
        a->schritt();
    if (markierung) {
        // Territory (3, 4) is dead in the current grid, while the other grid holds the marker
        // there.
        a->aktuell()[3][4] = 2;
        a->anderes()[3][4] = Fuchsmodell::markierung;
    }
    const Ergebnis<Modellzustand> z = zustandAusText(text(*a, 7), "s");
    QCOMPARE(z.fehler, std::string());
    if (markierung)
        QCOMPARE((a->aistaktuell ? z.wert.gitterB : z.wert.gitterA).zelle(3, 4), 2);
    auto b = modellAus(z.wert);
    // Both models advance 7 steps in lockstep from the same state.
    for (int i = 0; i < 7; ++i) {
        a->schritt();
        b->schritt();
    }
    // The loaded model continues the saved step count.
    QCOMPARE(b->schrittzahl, static_cast<unsigned>(schritte + 7));
    QVERIFY(b->generator == a->generator);
    QCOMPARE(b->aistaktuell, a->aistaktuell);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y) {
            QCOMPARE(b->gitterA[x][y], a->gitterA[x][y]);
            QCOMPARE(b->gitterB[x][y], a->gitterB[x][y]);
        }
    // The epidemic went somewhere: the comparison compared something.
    QVERIFY(a->zaehlen().gesund < 600);
}

void TstZustandsdatei::ohneKorrektur()
{
    // B 900 with Q 50 is a valid pair; set one by one over the defaults
    // (Q 150), B 900 would meet Q 150 and be cut to 850.
    const QByteArray t = geaendert({"8:q 50", "9:b 900"});
    const Ergebnis<Modellzustand> z = zustandAusText(t.toStdString(), "s");
    QCOMPARE(z.fehler, std::string());

    Fuchsmodell m(4, 1, -1);
    m.ansteckenaendern(400);
    m.sterbenaendern(800);
    m.genesenaendern(150);
    // zustandAnwenden sets b and q directly, without the setters' correction, and refuses a model
    // of another size.
    QVERIFY(zustandAnwenden(z.wert, m));
    // Per mille values are held in the model as fractions, v × 0.001.
    QCOMPARE(m.b, 900 * 0.001);
    QCOMPARE(m.q, 50 * 0.001);

    Fuchsmodell n(4, 1, -1);
    n.genesenaendern(150);
    n.sterbenaendern(900);
    // Through the setters, B 900 meets Q 150, and 1000 − 150 leaves 850.
    QCOMPARE(n.b, 850 * 0.001); // what the setters would have made of it

    Fuchsmodell breit(5, 1, -1);
    QVERIFY(!zustandAnwenden(z.wert, breit));
}

void TstZustandsdatei::summeTausend_data()
{
    // B and Q set through the setters in the runner's order (B, then Q)
    // where the sum reaches 1000 and stays there.
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("gespeichertB");
    QTest::addColumn<int>("gespeichertQ");
    // B 850 meets Q 0, then Q 150 meets B 850: cut to (1 - 0.85) * 1000,
    // which is 150 again.
    QTest::newRow("B 850, Q 150") << 850 << 150 << 850 << 150;
    // B 1000 meets Q 0 and stays; Q 500 is cut to what B leaves.
    QTest::newRow("B 1000, Q 0") << 1000 << 500 << 1000 << 0;
}

void TstZustandsdatei::summeTausend()
{
    QFETCH(int, b);
    QFETCH(int, q);
    QFETCH(int, gespeichertB);
    QFETCH(int, gespeichertQ);
    Fuchsmodell m(4, 1, -3);
    Modellparameter vorgaben;
    // Q starts at 0, so B meets no Q when it is set first.
    vorgaben.q = 0; // as in a fresh model, before the runner sets B and Q
    parameterSetzen(m, vorgaben);
    m.sterbenaendern(b);
    m.genesenaendern(q);
    const Ergebnis<Modellzustand> z = zustandVon(m, 3);
    QVERIFY2(z.gut(), z.fehler.c_str());
    // The state records the values the setters left, and they survive a text round trip.
    QCOMPARE(z.wert.parameter.b, gespeichertB);
    QCOMPARE(z.wert.parameter.q, gespeichertQ);
    const Ergebnis<Modellzustand> gelesen = zustandAusText(zustandText(z.wert), "s");
    QCOMPARE(gelesen.fehler, std::string());
    QVERIFY(gelesen.wert == z.wert);
}

void TstZustandsdatei::allePromille()
{
    // Every per-mille value comes back from the model's double unchanged.
    Fuchsmodell m(4, 1, -1);
    Modellparameter p;
    // Every per mille value from 0 to 1000 is set as a double and read back as an integer.
    for (int v = 0; v <= 1000; ++v) {
        p.p = p.q = p.b = v;
        // Each walk value is the complement 1000 − v, so the walk fields take every value too.
        p.wanderung.fill(1000 - v);
        parameterSetzen(m, p);
        const Ergebnis<Modellparameter> zurueck = parameterVon(m);
        QCOMPARE(zurueck.fehler, std::string());
        QVERIFY2(zurueck.wert == p, qPrintable(QString::number(v)));
    }
}

void TstZustandsdatei::modellFehler_data()
{
    QTest::addColumn<QString>("aenderung");
    QTest::addColumn<int>("saatzahl");
    QTest::addColumn<QString>("meldung");
    // Each row breaks one field of the model past what its setters allow; the model is built with
    // seed 1 unless the row gives another.
    QTest::newRow("p keine ganzen Promille")
        << "p 0.0625" << 1 << "p 0.0625 is not a whole number of per mille";
    QTest::newRow("pendeE NaN") << "pendeE nan" << 1 << "walk end dead nan is not a probability";
    QTest::newRow("B 900, Q 200") << "B900 Q200" << 1
                                  << "b 900 with q 200 makes 1100 per mille, expected at most 1000";
    QTest::newRow("mig") << "mig 25001" << 1 << "mig 25001 is outside 0 to 25000";
    QTest::newRow("maxdist des Konstruktors") << "maxdist 0" << 1 << "maxdist 0 is outside 1 to 1000";
    // The empty change matches no case below, so only the seed passed to zustandVon is out of
    // range.
    QTest::newRow("Saatzahl 0") << "" << 0 << "seed 0 is outside 1 to 2147483646";
    QTest::newRow("Saatzahl zu gross") << "" << 2147483647 << "seed 2147483647 is outside";
    QTest::newRow("kein Zustand") << "gitter 5" << 1
                                  << "the grid holds 5 at (1, 2), which is no territory state";
}

void TstZustandsdatei::modellFehler()
{
    QFETCH(QString, aenderung);
    QFETCH(int, saatzahl);
    QFETCH(QString, meldung);
    auto m = modell(1);
    // The first word picks the field; a second word carries the value for p.
    const QStringList a = aenderung.split(' ');
    if (a[0] == "p")
        m->p = a[1].toDouble();
    else if (a[0] == "pendeE")
        m->pendeE = std::numeric_limits<double>::quiet_NaN();
    else if (a[0] == "B900") {
        // Past the setters, which would correct the pair.
        m->b = 0.9;
        m->q = 0.2;
    } else if (a[0] == "mig")
        m->mig = 25001;
    else if (a[0] == "maxdist")
        m->maxdist = 0;
    else if (a[0] == "gitter")
        m->anderes()[1][2] = 5;
    const Ergebnis<Modellzustand> z = zustandVon(*m, saatzahl);
    QVERIFY2(QString::fromStdString(z.fehler).startsWith(meldung), z.fehler.c_str());
}

void TstZustandsdatei::lesefehler_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("meldung");
    // Adds a row whose text is the base text with the given line changes.
    const auto zeile = [](const char *name, const QStringList &a, const char *meldung) {
        QTest::newRow(name) << geaendert(a) << QString::fromUtf8(meldung);
    };
    // An empty expected message marks a row that must read; lesefehler then checks the step and
    // grid_b.
    zeile("gut", {}, "");
    QTest::newRow("letzte Zeile ohne Zeilenende") << QByteArray(grundtext).chopped(1) << QString();
    QTest::newRow("leer") << QByteArray() << "s: empty file, expected 'tollwut-state 1'";
    zeile("Version 2", {"1:tollwut-state 2"}, "s: line 1: a state file of version '2', expected version 1");
    zeile("kein Zustand", {"1:P6"}, "s: line 1: expected 'tollwut-state 1', found 'P6'");
    zeile("Feld fehlt", {"6:-"}, "s: line 6: expected the field 'seed', found 'p 400'");
    zeile("vertauscht", {"8:b 800", "9:q 150"}, "s: line 8: expected the field 'q', found 'b 800'");
    // An inserted line puts the unknown field where step is expected.
    zeile("Feld zu viel", {"4:color red\nstep 24"},
          "s: line 4: expected the field 'step', found 'color red'");
    zeile("Wert fehlt", {"2:columns"}, "s: line 2: columns: expected a blank and a value after the name");
    zeile("3 Spalten", {"2:columns 3"},
          "s: line 2: columns: expected a whole number from 4 to 4000, found '3'");
    zeile("4001 Zeilen", {"3:rows 4001"},
          "s: line 3: rows: expected a whole number from 1 to 4000, found '4001'");
    zeile("Schritt 2^32", {"4:step 4294967296"},
          "s: line 4: step: expected a whole number from 0 to 4294967295");
    zeile("Schritt -1", {"4:step -1"}, "s: line 4: step: expected a whole number from 0 to 4294967295");
    zeile("current c", {"5:current c"}, "s: line 5: current: expected a or b, found 'c'");
    zeile("Saat 0", {"6:seed 0"}, "s: line 6: seed: expected a whole number from 1 to 2147483646, found '0'");
    zeile("Saat 2^31-1", {"6:seed 2147483647"},
          "s: line 6: seed: expected a whole number from 1 to 2147483646");
    zeile("p 1001", {"7:p 1001"}, "s: line 7: p: expected a whole number from 0 to 1000, found '1001'");
    zeile("p dezimal", {"7:p 0.4"}, "s: line 7: p: expected a whole number from 0 to 1000, found '0.4'");
    // Numbers are strict: no leading zero, no plus sign, no trailing blank.
    zeile("p führende Null", {"7:p 0400"},
          "s: line 7: p: expected a whole number from 0 to 1000, found '0400'");
    zeile("p Plus", {"7:p +400"}, "s: line 7: p: expected a whole number from 0 to 1000, found '+400'");
    zeile("p Leerzeichen danach", {"7:p 400 "},
          "s: line 7: p: expected a whole number from 0 to 1000, found '400 '");
    zeile("p riesig", {"7:p 99999999999999999999999"},
          "s: line 7: p: expected a whole number from 0 to 1000");
    // The carriage return is shown as ? in the quoted value.
    zeile("CRLF", {"2:columns 4\r"},
          "s: line 2: columns: expected a whole number from 4 to 4000, found '4?'");
    // An infected territory that always dies or recovers is a model the
    // setters make; one more per mille is none.
    zeile("B+Q 1000", {"8:q 200"}, "");
    zeile("B+Q 1001", {"8:q 201"}, "s: line 9: b 800 with q 201 makes 1001 per mille, expected at most 1000");
    zeile("mig", {"10:mig 25001"}, "s: line 10: mig: expected a whole number from 0 to 25000");
    zeile("maxdist 0", {"11:maxdist 0"}, "s: line 11: maxdist: expected a whole number from 1 to 1000");
    zeile("period 101", {"12:period 101"}, "s: line 12: period: expected a whole number from 1 to 100");
    zeile("long_range 2", {"13:long_range 2"}, "s: line 13: long_range: expected a whole number from 0 to 1");
    zeile("periodic ja", {"15:periodic yes"}, "s: line 15: periodic: expected a whole number from 0 to 1");
    zeile("walk 6 Werte", {"16:walk 100,700,250,250,500,50"},
          "s: line 16: walk: expected 7 whole numbers from 0 to 1000 separated by commas, found "
          "'100,700,250,250,500,50'");
    zeile("walk 8 Werte", {"16:walk 100,700,250,250,500,50,200,1"},
          "s: line 16: walk: expected 7 whole numbers");
    zeile("walk 1001", {"16:walk 100,700,250,250,500,50,1001"}, "s: line 16: walk: expected 7 whole numbers");
    zeile("walk Leerzeichen", {"16:walk 100, 700,250,250,500,50,200"},
          "s: line 16: walk: expected 7 whole numbers");
    // The table needs exactly 32 numbers, each in the range of a 32-bit signed integer, separated
    // by single blanks.
    zeile("Tabelle 31", {"19:generator_table" + QString(" 0").repeated(31)},
          "s: line 19: generator_table: expected 32 whole numbers from -2147483648 to 2147483647 separated "
          "by single blanks");
    zeile("Tabelle doppelter Abstand", {"19:generator_table  0" + QString(" 0").repeated(31)},
          "s: line 19: generator_table: expected 32 whole numbers");
    zeile("Tabelle 2^31", {"19:generator_table 2147483648" + QString(" 0").repeated(31)},
          "s: line 19: generator_table: expected 32 whole numbers");
    zeile("Generator: Saat ohne Tabelle", {"17:generator_seed 5"},
          "s: line 19: not a state of the random generator");
    zeile("Generator: letzter Wert ohne Tabelle", {"18:generator_last 7"},
          "s: line 19: not a state of the random generator");
    zeile("Generator: Modul in der Tabelle",
          {"17:generator_seed 5", "18:generator_last 7",
           "19:generator_table 2147483647" + QString(" 3").repeated(31)},
          "s: line 19: not a state of the random generator");
    zeile("grid_a fehlt", {"20:grid"}, "s: line 20: expected 'grid_a', found 'grid'");
    zeile("Zeile zu kurz", {"21:012"}, "s: line 21: 3 digits, expected 4 digits 0, 1 or 2 (columns 4)");
    zeile("Markierung", {"21:01m0"}, "s: line 21, column 3: expected 0, 1 or 2, found 'm'");
    zeile("zu wenige Zeilen", {"3:rows 2"}, "s: line 22, column 1: expected 0, 1 or 2, found 'g'");
    zeile("grid_b ohne Zeilen", {"23:-"},
          "s: line 23: expected row 1 of 1 of grid_b, found the end of the file");
    zeile("Abfall danach", {"23:0120\nmore"},
          "s: line 24: expected the end of the file after grid_b, found 'more'");
    zeile("Leerzeile danach", {"23:0120\n"},
          "s: line 24: expected the end of the file after grid_b, found ''");
    // A header that promises the largest grid, and nothing behind it.
    zeile("grosses Versprechen", {"2:columns 4000", "3:rows 4000", "21:-", "22:-", "23:-"},
          "s: line 21: expected row 1 of 4000 of grid_a, found the end of the file");
}

void TstZustandsdatei::lesefehler()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, meldung);
    // The view carries the explicit size, so every byte of the QByteArray reaches the reader.
    const Ergebnis<Modellzustand> z = zustandAusText(std::string_view(text.constData(), text.size()), "s");
    if (meldung.isEmpty()) {
        QCOMPARE(z.fehler, std::string());
        QCOMPARE(z.wert.schrittzahl, 24u);
        QCOMPARE(gitterText(z.wert.gitterB), std::string("0120\n"));
    } else {
        // startsWith, so each message must begin with the name "s" and the line it names.
        QVERIFY2(QString::fromStdString(z.fehler).startsWith(meldung), z.fehler.c_str());
    }
}

QTEST_APPLESS_MAIN(TstZustandsdatei)
#include "tst_zustandsdatei.moc"
