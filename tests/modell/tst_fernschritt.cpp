// The long-range pass: walkers, their territory rules, the buffer flip,
// progress reports and the early end.
//
// Most fixtures make the outcome certain: stop chances of 0 or 1, a single
// row where only walkers heading right stay on the grid, and the column
// callback to let only the walkers of column 0 run.

#include "fuchsmodell.h"
#include "gitterhilfe.h"
#include "zufall.h"

#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

struct Versatz
{
    int x, y;
};

// Base direction of a walk: two draws per try until it is not (0, 0).
Versatz richtungZiehen(std::int32_t &s)
{
    for (;;) {
        const int ux = static_cast<int>(std::floor(3 * zufall(&s))) - 1;
        const int uy = static_cast<int>(std::floor(3 * zufall(&s))) - 1;
        if (ux != 0 || uy != 0)
            return {ux, uy};
    }
}

// Straight on, 45 degrees left, 45 degrees right, for each base direction
// (y grows downward).
Versatz drehung(Versatz u, int wahl)
{
    struct Zeile { Versatz basis, wege[3]; };
    static const Zeile tabelle[] = {
        {{1, 0}, {{1, 0}, {1, -1}, {1, 1}}},       {{1, 1}, {{1, 1}, {1, 0}, {0, 1}}},
        {{0, 1}, {{0, 1}, {1, 1}, {-1, 1}}},       {{-1, 1}, {{-1, 1}, {0, 1}, {-1, 0}}},
        {{-1, 0}, {{-1, 0}, {-1, 1}, {-1, -1}}},   {{-1, -1}, {{-1, -1}, {-1, 0}, {0, -1}}},
        {{0, -1}, {{0, -1}, {-1, -1}, {1, -1}}},   {{1, -1}, {{1, -1}, {0, -1}, {1, 0}}},
    };
    for (const Zeile &z : tabelle)
        if (z.basis.x == u.x && z.basis.y == u.y)
            return z.wege[wahl];
    qFatal("no such direction");
}

QStringList einheitlich(int spalten, int zeilen, char c)
{
    return QStringList(zeilen, QString(spalten, QLatin1Char(c)));
}

int beschrieben(const QStringList &gitter)
{
    int n = 0;
    for (const QString &zeile : gitter)
        n += static_cast<int>(zeile.size() - zeile.count('7'));
    return n;
}

} // namespace

class TstFernschritt : public QObject
{
    Q_OBJECT

private slots:
    void periode_data();
    void periode();
    void ersterSchrittHaelt_data();
    void ersterSchrittHaelt();
    void geradeLinie();
    void zielregeln_data();
    void zielregeln();
    void wiederbesiedelt();
    void geaenderteWahrscheinlichkeit_data();
    void langerWeg();
    void geaenderteWahrscheinlichkeit();
    void einfacheGenauigkeit_data();
    void einfacheGenauigkeit();
    void ohneWegHoechstensEinZiel();
    void fortschritt_data();
    void fortschritt();
};

void TstFernschritt::periode_data()
{
    // P = 1 and B = Q = 0 grow the infected square by one ring per local
    // step; a pass without walkers brings back the grid from before the
    // local step of its simulation step.
    QTest::addColumn<bool>("fern");
    QTest::addColumn<int>("periode");
    QTest::addColumn<int>("schritte");
    QTest::addColumn<int>("radius");
    QTest::newRow("jeder Schritt") << true << 1 << 4 << 0;
    QTest::newRow("jeder dritte") << true << 3 << 4 << 3;
    QTest::newRow("jeder zweite") << true << 2 << 5 << 3;
    QTest::newRow("fern aus") << false << 1 << 4 << 4;
}

void TstFernschritt::periode()
{
    QFETCH(bool, fern);
    QFETCH(int, periode);
    QFETCH(int, schritte);
    QFETCH(int, radius);

    Fuchsmodell m(11, 11, -42);
    m.fern = fern;
    m.wanderperiode = periode;
    m.mig = 0;
    m.p = 1;
    m.aktuell()[5][5] = 1;
    for (int i = 1; i <= schritte; ++i) {
        const QStringList vorher = gitterLesen(m, m.aktuell());
        m.schritt();
        QCOMPARE(m.schrittzahl, static_cast<unsigned>(i));
        if (fern && i % periode == 0) {
            QCOMPARE(gitterLesen(m, m.aktuell()), vorher);
            QVERIFY(gitterLesen(m, m.anderes()) != vorher); // the local step's result
        }
    }
    for (int x = 0; x < 11; ++x)
        for (int y = 0; y < 11; ++y)
            QCOMPARE(m.aktuell()[x][y], std::max(std::abs(x - 5), std::abs(y - 5)) <= radius ? 1 : 0);
}

void TstFernschritt::ersterSchrittHaelt_data()
{
    // Stop chances of 1000 per mille: every walk ends at its first step,
    // on the grid or off it. Healthy walkers write 0 on healthy and on dead
    // targets; 7 marks what nobody wrote.
    QTest::addColumn<bool>("periodisch");
    QTest::addColumn<int>("bisSpalte");
    QTest::newRow("Rand") << false << -1;
    QTest::newRow("periodisch") << true << -1;
    QTest::newRow("Abbruch vor Spalte 0") << false << 0;
    QTest::newRow("Abbruch vor Spalte 3") << false << 3;
    QTest::newRow("Abbruch vor Spalte 5, periodisch") << true << 5;
}

void TstFernschritt::ersterSchrittHaelt()
{
    QFETCH(bool, periodisch);
    QFETCH(int, bisSpalte);
    const int spalten = 6, zeilen = 4, mig = 2;
    const QStringList lesen{"020000", "000200", "200000", "000022"};
    const std::int32_t saat = -90210;

    Fuchsmodell m(spalten, zeilen, saat);
    m.periodisch = periodisch;
    m.mig = mig;
    m.maxdist = 60;
    // prechts 0: a right turn must still take the chance that pgerade and
    // plinks leave.
    m.wanderungaendern(100, 700, 250, 0, 500, 1000, 1000);
    gitterSetzen(m, m.gitterA, lesen);
    gitterSetzen(m, m.gitterB, einheitlich(spalten, zeilen, '7'));
    QList<int> spaltenGemeldet;
    m.spaltenrueckruf = [&](const Fuchsmodell::Spaltenmeldung &meldung) {
        spaltenGemeldet << meldung.spalte;
        return meldung.spalte != bisSpalte;
    };

    const int ende = bisSpalte < 0 ? spalten : bisSpalte;
    QStringList erwartet = einheitlich(spalten, zeilen, '7');
    std::int32_t s = saat;
    for (int x = 0; x < ende; ++x)
        for (int y = 0; y < zeilen; ++y)
            for (int k = 0; k < mig; ++k) {
                const Versatz u = richtungZiehen(s);
                if (lesen[y][x] == '2')
                    continue;
                const float t = static_cast<float>(zufall(&s));
                zufall(&s);
                zufall(&s);
                const Versatz v = drehung(u, t < m.pgerade ? 0 : t < m.pgerade + m.plinks ? 1 : 2);
                int zx = x + v.x, zy = y + v.y;
                if (periodisch) {
                    zx = (zx + spalten) % spalten;
                    zy = (zy + zeilen) % zeilen;
                }
                if (zx >= 0 && zx < spalten && zy >= 0 && zy < zeilen)
                    erwartet[zy][zx] = '0';
            }

    m.fernschritt();

    QVERIFY(!m.aistaktuell);
    QCOMPARE(gitterLesen(m, m.gitterB), erwartet);
    QCOMPARE(gitterLesen(m, m.gitterA), lesen);
    QCOMPARE(m.generator.saat, s);
    QList<int> spaltenErwartet;
    for (int x = 0; x < (bisSpalte < 0 ? spalten : bisSpalte + 1); ++x)
        spaltenErwartet << x;
    QCOMPARE(spaltenGemeldet, spaltenErwartet);
}

void TstFernschritt::geradeLinie()
{
    // With pgerade 1000 every walk is a straight ray from its start, and the
    // chance stored for a right turn changes nothing at all.
    const int groesse = 9, mitte = 4;
    QStringList lesen = einheitlich(groesse, groesse, '2');
    lesen[mitte][mitte] = '0';

    QStringList ergebnis;
    std::int32_t saatDanach = 0;
    for (int rechts : {0, 250, 1000}) {
        Fuchsmodell m(groesse, groesse, -606);
        m.mig = 8;
        m.maxdist = 60;
        m.wanderungaendern(100, 700, 0, rechts, 1000, 50, 200);
        gitterSetzen(m, m.aktuell(), lesen);
        gitterSetzen(m, m.anderes(), einheitlich(groesse, groesse, '7'));
        m.fernschritt();

        const QStringList gitter = gitterLesen(m, m.aktuell());
        for (int x = 0; x < groesse; ++x)
            for (int y = 0; y < groesse; ++y) {
                if (gitter[y][x] == '7')
                    continue;
                const int dx = std::abs(x - mitte), dy = std::abs(y - mitte);
                QVERIFY2((dx == 0 || dy == 0 || dx == dy) && dx + dy > 0,
                         qPrintable(QStringLiteral("(%1, %2) is off every ray").arg(x).arg(y)));
                QVERIFY(gitter[y][x] == '0' || gitter[y][x] == '2');
            }
        if (rechts == 0) {
            QVERIFY(beschrieben(gitter) > 0);
            ergebnis = gitter;
            saatDanach = m.generator.saat;
        } else {
            QCOMPARE(gitter, ergebnis);
            QCOMPARE(m.generator.saat, saatDanach);
        }
    }
}

void TstFernschritt::zielregeln_data()
{
    // One row of four territories; only the 100 walkers of x = 0 run, and
    // of those only the ones heading right stay on the grid. x = 1 is the
    // target under test; with the stop chances of the row a walker either
    // stops on it for certain or passes it for certain and then stops on
    // x = 2 for certain (maxdist 1). "lesen" is the grid the pass reads
    // (after the local step), "vorher" the one it writes (before it).
    QTest::addColumn<QString>("lesen");
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<int>("pendeH");
    QTest::addColumn<int>("pendeE");
    QTest::addColumn<int>("pvorbei");
    QTest::addColumn<int>("pend");
    QTest::addColumn<bool>("wegmit");
    QTest::addColumn<QString>("danach");

    // Recovered in the local step (1 -> 0): stays infected.
    QTest::newRow("genesen, gesunder Halt") << "0000" << "7177" << 1000 << 1000 << 1000 << 1000 << true << "7177";
    QTest::newRow("genesen, infizierter Halt") << "1000" << "7177" << 1000 << 1000 << 1000 << 1000 << true << "7177";
    QTest::newRow("genesen, vorbei") << "1020" << "7177" << 0 << 200 << 1000 << 1000 << true << "7127";
    // Died (1 -> 2): infected unless a walker writes it.
    QTest::newRow("gestorben, kein Wanderer") << "2200" << "7177" << 1000 << 1000 << 1000 << 1000 << true << "7177";
    QTest::newRow("gestorben, infizierter Halt") << "1200" << "7177" << 1000 << 1000 << 1000 << 1000 << true << "7277";
    QTest::newRow("gestorben, gesunder Halt") << "0200" << "7177" << 1000 << 1000 << 1000 << 1000 << true << "7077";
    QTest::newRow("gestorben, gesund vorbei") << "0200" << "7177" << 650 << 0 << 1000 << 1000 << true << "7207";
    QTest::newRow("gestorben, infiziert vorbei") << "1200" << "7177" << 650 << 0 << 0 << 1000 << true << "7217";
    // Resettled before: stays healthy.
    QTest::newRow("besiedelt, infizierter Halt") << "1200" << "7077" << 1000 << 1000 << 1000 << 1000 << true << "7077";
    QTest::newRow("besiedelt, gesund vorbei") << "0200" << "7077" << 650 << 0 << 1000 << 1000 << true << "7007";
    // Newly infected (0 -> 1): healthy unless a walker steps on it.
    QTest::newRow("neu infiziert, kein Wanderer") << "2100" << "7077" << 1000 << 1000 << 1000 << 1000 << true << "7077";
    QTest::newRow("neu infiziert, gesunder Halt") << "0100" << "7077" << 1000 << 1000 << 1000 << 1000 << true << "7177";
    QTest::newRow("neu infiziert, infizierter Halt") << "1100" << "7077" << 1000 << 1000 << 0 << 0 << true << "7177";
    // A healthy walker catches the infection on the way with pvorbei.
    QTest::newRow("gesund vorbei, steckt sich an") << "0120" << "7077" << 0 << 200 << 1000 << 0 << true << "7127";
    QTest::newRow("gesund vorbei, bleibt gesund") << "0120" << "7077" << 0 << 200 << 0 << 0 << true << "7107";
    QTest::newRow("ohne Weg, steckt sich nie an") << "0120" << "7077" << 0 << 200 << 1000 << 0 << false << "7007";
    // An infected walker infects healthy targets with pvorbei and pend.
    QTest::newRow("infizierter Halt, pend 1000") << "1000" << "7777" << 1000 << 1000 << 0 << 1000 << true << "7177";
    QTest::newRow("infizierter Halt, pend 0") << "1000" << "7777" << 1000 << 1000 << 1000 << 0 << true << "7077";
    QTest::newRow("infiziert vorbei, pvorbei 1000") << "1020" << "7777" << 0 << 200 << 1000 << 0 << true << "7127";
    QTest::newRow("infiziert vorbei, pvorbei 0") << "1020" << "7777" << 0 << 200 << 0 << 1000 << true << "7027";
    QTest::newRow("ohne Weg nur das Ziel") << "1020" << "7777" << 0 << 200 << 1000 << 1000 << false << "7727";
    QTest::newRow("gesunder Halt auf Gesundem") << "0000" << "7777" << 1000 << 1000 << 1000 << 1000 << true << "7077";
    // The edit marker: no state, no rule, and not dead for the stop chance;
    // a marked start walks as a healthy walker.
    QTest::newRow("Marke als Ziel") << "1m00" << "7777" << 1000 << 0 << 1000 << 1000 << true << "7777";
    QTest::newRow("Marke als Start") << "m020" << "7777" << 0 << 200 << 1000 << 1000 << true << "7007";
}

void TstFernschritt::zielregeln()
{
    QFETCH(QString, lesen);
    QFETCH(QString, vorher);
    QFETCH(int, pendeH);
    QFETCH(int, pendeE);
    QFETCH(int, pvorbei);
    QFETCH(int, pend);
    QFETCH(bool, wegmit);
    QFETCH(QString, danach);

    Fuchsmodell m(4, 1, -31415);
    m.mig = 100;
    m.maxdist = 1;
    m.wegmitmodellierensoll = wegmit;
    m.wanderungaendern(pvorbei, pend, 0, 0, 1000, pendeH, pendeE);
    gitterSetzen(m, m.aktuell(), {lesen});
    gitterSetzen(m, m.anderes(), {vorher});
    m.spaltenrueckruf = [](const Fuchsmodell::Spaltenmeldung &meldung) { return meldung.spalte == 0; };
    m.fernschritt();

    QCOMPARE(gitterLesen(m, m.aktuell()), QStringList{danach});
    QCOMPARE(gitterLesen(m, m.anderes()), QStringList{lesen});
}

void TstFernschritt::wiederbesiedelt()
{
    // Column 0's healthy walkers all stop on the dead x = 1 and resettle it.
    // From column 1 on nobody stops there any more; walkers heading left
    // pass it and go on to x = 0, the healthy ones from x = 2 .. 4 and the
    // infected ones from x = 5, and leave it healthy. With pvorbei and pend
    // at 0 nobody infects anything.
    Fuchsmodell m(6, 1, -2718);
    m.mig = 100;
    m.maxdist = 1000;
    m.wanderungaendern(0, 0, 0, 0, 1000, 0, 1000);
    gitterSetzen(m, m.aktuell(), {"020001"});
    gitterSetzen(m, m.anderes(), {"777777"});
    int **schreiben = m.anderes();
    QString nachSpalte0;
    m.spaltenrueckruf = [&](const Fuchsmodell::Spaltenmeldung &meldung) {
        if (meldung.spalte == 1) {
            nachSpalte0 = gitterLesen(m, schreiben).constFirst();
            m.pendeE = 0;
        }
        return true;
    };
    m.fernschritt();

    QCOMPARE(nachSpalte0, QStringLiteral("707777"));
    QCOMPARE(gitterLesen(m, m.aktuell()), QStringList{"000001"});
}

void TstFernschritt::geaenderteWahrscheinlichkeit_data()
{
    QTest::addColumn<int>("vorher");
    QTest::addColumn<int>("nachher");
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("0 -> 1000") << 0 << 1000 << QStringLiteral("1111");
    QTest::newRow("1000 -> 0") << 1000 << 0 << QStringLiteral("1000");
}

void TstFernschritt::geaenderteWahrscheinlichkeit()
{
    // A pass with one set of infection chances, then one whose callback
    // changes them before the first column: the walks must follow the new
    // ones. Infected walkers from x = 0 walk straight through a row of
    // healthy territories and leave it; each territory they pass is
    // infected with the chance pvorbei, 0 or 1.
    QFETCH(int, vorher);
    QFETCH(int, nachher);
    QFETCH(QString, erwartet);

    Fuchsmodell m(4, 1, -31415);
    m.mig = 50;
    m.maxdist = 1000;
    m.wanderungaendern(vorher, vorher, 0, 0, 1000, 0, 0);
    gitterSetzen(m, m.aktuell(), {"1000"});
    gitterSetzen(m, m.anderes(), {"1000"});
    m.fernschritt();

    gitterSetzen(m, m.aktuell(), {"1000"});
    gitterSetzen(m, m.anderes(), {"1000"});
    m.spaltenrueckruf = [&](const Fuchsmodell::Spaltenmeldung &meldung) {
        if (meldung.spalte == 0)
            m.wanderungaendern(nachher, nachher, 0, 0, 1000, 0, 0);
        return true;
    };
    m.fernschritt();
    QCOMPARE(gitterLesen(m, m.aktuell()), QStringList{erwartet});
}

void TstFernschritt::langerWeg()
{
    // Walks longer than the stop chances the model keeps precomputed (a few
    // thousand steps): on an all-healthy 4 x 4 torus every walker goes
    // straight, and the stop chance n / maxdist * 0.35 + pendeH stays below
    // 0 for 4096 steps, then grows by 0.035 a step, so that a step counted
    // wrongly shows. Column 0 alone runs; its walkers are replayed draw by
    // draw, from a table set up before, as in a running program.
    const int maxdist = 10, mig = 4;
    const double pendeH = -143370 * 0.001;
    const auto nachspielen = [&](std::int32_t s, int &kuerzeste) {
        kuerzeste = INT_MAX;
        for (int walker = 0; walker < 4 * mig; ++walker) {
            richtungZiehen(s);
            int n = 0;
            for (bool stopp = false; !stopp; ++n) {
                zufall(&s);
                zufall(&s);
                const double strecke = static_cast<double>(n) / maxdist;
                stopp = static_cast<float>(zufall(&s)) < strecke * 0.35 + pendeH;
            }
            kuerzeste = std::min(kuerzeste, n);
        }
        return s;
    };
    const auto tabelleAnlegen = [] {
        std::int32_t s = -2718;
        zufall(&s);
        return s;
    };

    Fuchsmodell m(4, 4, 0);
    m.generator = eingerichtet(-2718);
    m.periodisch = true;
    m.mig = mig;
    m.maxdist = maxdist;
    m.wanderungaendern(0, 0, 0, 0, 1000, -143370, 0);
    gitterSetzen(m, m.aktuell(), einheitlich(4, 4, '0'));
    gitterSetzen(m, m.anderes(), einheitlich(4, 4, '7'));
    m.spaltenrueckruf = [](const Fuchsmodell::Spaltenmeldung &meldung) { return meldung.spalte == 0; };
    m.fernschritt();

    int kuerzeste = 0;
    QCOMPARE(m.generator.saat, nachspielen(tabelleAnlegen(), kuerzeste));
    QVERIFY(kuerzeste > 4096);
}

void TstFernschritt::einfacheGenauigkeit_data()
{
    QTest::addColumn<bool>("beiDrehung");
    QTest::newRow("Drehung") << true;
    QTest::newRow("Halt") << false;
}

void TstFernschritt::einfacheGenauigkeit()
{
    // The turn draw and the stop draw are compared in single precision: a
    // threshold put between a draw and its float decides the walk. One
    // walker from (0, 0) heading right on a 4 x 4 torus; column 0 alone runs.
    QFETCH(bool, beiDrehung);

    std::int32_t saat = 0, s = 0;
    Versatz u{0, 0};
    double r = 0, grenze = 0;
    for (saat = 1; saat < 1000; ++saat) {
        s = -saat;
        u = richtungZiehen(s);
        const double t = zufall(&s);
        zufall(&s);
        r = beiDrehung ? t : zufall(&s);
        const double f = static_cast<float>(r);
        grenze = f > r ? f : r; // (f < grenze) != (r < grenze)
        if (u.x == 1 && f != r)
            break;
    }
    const bool floatSagtJa = static_cast<float>(r) < grenze;

    Fuchsmodell m(4, 4, -saat);
    m.periodisch = true;
    m.mig = 1;
    m.maxdist = 1;
    QStringList lesen{"0000", "2000", "2000", "2000"};
    QStringList erwartet = einheitlich(4, 4, '7');
    if (beiDrehung) {
        // Straight below the threshold, otherwise right; stop at once.
        m.wanderungaendern(0, 0, 0, 0, 0, 1000, 1000);
        m.pgerade = grenze;
        const Versatz v = floatSagtJa ? u : drehung(u, 2);
        erwartet[(v.y + 4) % 4][v.x] = '0';
    } else {
        // Straight on; the first target is the only other living territory,
        // so a walker that passes it stops on the dead one after it.
        m.wanderungaendern(0, 0, 0, 0, 1000, 0, 1000);
        m.pendeH = grenze;
        m.wegmitmodellierensoll = false;
        lesen = QStringList{"0222", "2222", "2222", "2222"};
        lesen[(u.y + 4) % 4][1] = '0';
        const int schritte = floatSagtJa ? 1 : 2;
        erwartet[(schritte * u.y + 8) % 4][schritte] = '0';
    }
    gitterSetzen(m, m.aktuell(), lesen);
    gitterSetzen(m, m.anderes(), einheitlich(4, 4, '7'));
    m.spaltenrueckruf = [](const Fuchsmodell::Spaltenmeldung &meldung) { return meldung.spalte == 0; };
    m.fernschritt();

    QCOMPARE(gitterLesen(m, m.aktuell()), erwartet);
}

void TstFernschritt::ohneWegHoechstensEinZiel()
{
    // One healthy walker among dead territories: with the path rules it
    // marks every territory it passes, without them only where it stops.
    int mehrereMitWeg = 0;
    for (std::int32_t saat = 1; saat <= 40; ++saat)
        for (bool wegmit : {false, true}) {
            Fuchsmodell m(9, 9, -saat);
            m.mig = 1;
            m.maxdist = 60;
            m.wegmitmodellierensoll = wegmit;
            m.wanderungaendern(1000, 1000, 250, 250, 500, 50, 0);
            QStringList lesen = einheitlich(9, 9, '2');
            lesen[4][4] = '0';
            gitterSetzen(m, m.aktuell(), lesen);
            gitterSetzen(m, m.anderes(), einheitlich(9, 9, '7'));
            m.fernschritt();
            const int n = beschrieben(gitterLesen(m, m.aktuell()));
            if (!wegmit)
                QVERIFY2(n <= 1, qPrintable(QStringLiteral("seed %1 writes %2").arg(saat).arg(n)));
            else if (n > 1)
                ++mehrereMitWeg;
        }
    QVERIFY(mehrereMitWeg > 0);
}

void TstFernschritt::fortschritt_data()
{
    // Progress points as "column:percent".
    QTest::addColumn<int>("spalten");
    QTest::addColumn<QStringList>("punkte");
    QTest::newRow("250") << 250 << QStringList{"0:0", "62:24", "124:49", "186:74", "248:99"};
    QTest::newRow("8") << 8 << QStringList{"0:0", "2:25", "4:50", "6:75"};
    QTest::newRow("10") << 10 << QStringList{"0:0", "2:20", "4:40", "6:60", "8:80"};
}

void TstFernschritt::fortschritt()
{
    QFETCH(int, spalten);
    QFETCH(QStringList, punkte);

    Fuchsmodell m(spalten, 1, -1);
    m.mig = 0;
    QList<int> spaltenGemeldet;
    QStringList gemeldet;
    m.spaltenrueckruf = [&](const Fuchsmodell::Spaltenmeldung &meldung) {
        spaltenGemeldet << meldung.spalte;
        if (meldung.fortschrittspunkt)
            gemeldet << QStringLiteral("%1:%2").arg(meldung.spalte).arg(meldung.prozent);
        return true;
    };
    m.fernschritt();
    QList<int> alleSpalten;
    for (int x = 0; x < spalten; ++x)
        alleSpalten << x;
    QCOMPARE(spaltenGemeldet, alleSpalten);
    QCOMPARE(gemeldet, punkte);
}

QTEST_APPLESS_MAIN(TstFernschritt)
#include "tst_fernschritt.moc"
