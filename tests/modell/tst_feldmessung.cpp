// The field measures of a run on constructed runs whose answer is known:
// with P 1000, B 1000 and no long range every territory next to an infected
// one is infected in the next step and dies in the one after, so a front
// moves exactly one column a step and leaves nothing alive behind it.

#include "gitterhilfe.h"
#include "lauf.h"
#include "feldmessung.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <random>

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The front position after the start and every step.
class Frontschreiber : public Laufbeobachter
{
public:
    explicit Frontschreiber(const Messung &m) : m(m) {}
    bool festhalten(Fuchsmodell &, const Fuchsmodell::Zaehlung &) override
    {
        x.push_back(m.front());
        return true;
    }
    std::vector<int> x;

private:
    const Messung &m;
};

std::unique_ptr<Fuchsmodell> sichereFront(int spalten, int zeilen, bool periodisch)
{
    auto m = std::make_unique<Fuchsmodell>(spalten, zeilen, -3);
    m->ansteckenaendern(1000);
    m->genesenaendern(0);
    m->sterbenaendern(1000);
    m->fern = false;
    m->periodisch = periodisch;
    m->besetzen2();
    return m;
}

// A grid painted from text rows into both grids, as a start file would.
void malen(Fuchsmodell &m, const QStringList &zeilen)
{
    gitterSetzen(m, m.gitterA, zeilen);
    gitterSetzen(m, m.gitterB, zeilen);
}

struct Messlauf
{
    Messwerte werte;
    std::vector<int> x;
    Laufende ende;
    std::vector<std::int32_t> tau; // row 0 of each column
};

Messlauf laufen(Fuchsmodell &m, Frontmethode methode, std::uint64_t schritte, bool stopBeiAussterben = false)
{
    Messung messung(m, methode);
    Frontschreiber schreiber(messung);
    Lauf lauf(m);
    lauf.stopBeiAussterben = stopBeiAussterben;
    lauf.beobachten(messung);
    lauf.beobachten(schreiber);
    lauf.anfangFesthalten();
    Messlauf e;
    e.ende = lauf.laufen(schritte);
    if (e.ende.grund == Laufende::Grund::ausgestorben)
        messung.auffuellen(schritte);
    e.werte = messung.ergebnis();
    e.x = schreiber.x;
    for (int c = 0; c < m.spalten; ++c)
        e.tau.push_back(messung.tau(c, 0));
    return e;
}

} // namespace

class TstFeldmessung : public QObject
{
    Q_OBJECT

private slots:
    // One column a step: X(t) = t up to the last column (or half the way
    // round a periodic grid, where the front runs both ways), the arrival
    // steps are the columns themselves, and the slope is 1 exactly.
    void eineSpalteJeSchritt_data()
    {
        QTest::addColumn<bool>("periodisch");
        QTest::addColumn<int>("weitester");
        QTest::newRow("closed") << false << 19;
        QTest::newRow("periodic") << true << 10;
    }
    void eineSpalteJeSchritt()
    {
        QFETCH(bool, periodisch);
        QFETCH(int, weitester);
        const auto m = sichereFront(20, 5, periodisch);
        const Messlauf e = laufen(*m, Frontmethode::linie, 30);
        QCOMPARE(e.x.size(), std::size_t{31});
        for (int t = 0; t <= 30; ++t)
            QCOMPARE(e.x[static_cast<std::size_t>(t)], std::min(t, weitester));
        QVERIFY(e.werte.geschwindigkeit.has_value());
        QCOMPARE(*e.werte.geschwindigkeit, 1.0);
        QCOMPARE(e.werte.erreicht, double(weitester));
        QCOMPARE(e.werte.vorsprung, std::optional<int>(0));
        QCOMPARE(e.tau[7], 7);
    }

    // The closed front reaches the last column at step 19 and dies at step
    // 20. Its moving mean falls to 0 at step 22, the first local minimum
    // past half the way (X = 10 at step 10): from there on every step is
    // without infection and nothing recurs. A run stopped at its extinction
    // and filled up to its steps measures the same.
    void stirbtAus()
    {
        for (const bool stop : {false, true}) {
            const auto m = sichereFront(20, 5, false);
            const Messlauf e = laufen(*m, Frontmethode::linie, 40, stop);
            QCOMPARE(e.ende.schritte, stop ? std::uint64_t{20} : std::uint64_t{40});
            QCOMPARE(e.werte.erloeschensanteil, std::optional<double>(1.0));
            QVERIFY(!e.werte.periode);
            QCOMPARE(e.werte.ausbrueche, 0);
            QCOMPARE(e.werte.geschwindigkeit, std::optional<double>(1.0));
        }
    }

    // A focus painted ahead (columns 30-32) spreads both ways; the gap to
    // the front closes at step 15 (front at 15, focus back to 30 - 15).
    // Until then X is the front's own column; then it jumps to the focus's
    // right edge, 32 + t, up to the last column. The lead is measured from
    // the start: the focus is 32 columns ahead of X = 0.
    void satellitVoraus()
    {
        auto m = sichereFront(50, 4, false);
        QStringList zeilen(4, QString(50, '0'));
        for (QString &z : zeilen)
            z[0] = z[30] = z[31] = z[32] = '1';
        malen(*m, zeilen);
        const Messlauf e = laufen(*m, Frontmethode::linie, 20);
        for (int t = 0; t <= 20; ++t)
            QCOMPARE(e.x[static_cast<std::size_t>(t)], t <= 14 ? t : std::min(32 + t, 49));
        QCOMPARE(e.tau[20], 10); // reached from the focus
        QCOMPARE(e.tau[14], 14); // from the front, one step before the gap closes
        QCOMPARE(e.tau[15], 15); // from both at once
    }

    // Fronts that stop before 90 % of the way: no speed, the furthest X
    // kept. A dead wall at column 12 stops this one at 11; a healthy start
    // never has a front (X stays -1).
    void stockend_data()
    {
        QTest::addColumn<int>("wand");
        QTest::addColumn<bool>("gesund");
        QTest::addColumn<int>("erreicht");
        QTest::newRow("wall") << 12 << false << 11;
        QTest::newRow("healthy start") << -1 << true << -1;
    }
    void stockend()
    {
        QFETCH(int, wand);
        QFETCH(bool, gesund);
        QFETCH(int, erreicht);
        auto m = sichereFront(20, 5, false);
        if (gesund)
            m->besetzen();
        if (wand >= 0) {
            QStringList zeilen(5, QString(20, '0'));
            for (QString &z : zeilen)
                z[0] = '1', z[wand] = '2';
            malen(*m, zeilen);
        }
        const Messlauf e = laufen(*m, Frontmethode::linie, 30);
        QVERIFY(!e.werte.geschwindigkeit);
        QCOMPARE(e.werte.erreicht, double(erreicht));
        QCOMPARE(e.x.back(), erreicht);
    }

    // From a centre the infected area grows as a square of side 2t + 1
    // (the eight neighbours), so r = sqrt((2t + 1)^2 / pi) grows by
    // 2 / sqrt(pi) a step while it is free of the edges.
    void flaeche()
    {
        auto m = sichereFront(41, 41, false);
        QStringList zeilen(41, QString(41, '0'));
        zeilen[20][20] = '1';
        malen(*m, zeilen);
        const Messlauf e = laufen(*m, Frontmethode::flaeche, 20);
        QVERIFY(e.werte.geschwindigkeit.has_value());
        QVERIFY(std::abs(*e.werte.geschwindigkeit - 2 / std::sqrt(M_PI)) < 1e-12);
        QCOMPARE(e.werte.erreicht, std::sqrt(41.0 * 41.0 / M_PI));
        QVERIFY(!e.werte.vorsprung);
    }

    // A sinusoid with noise: the period within 5 %, whatever its phase; a
    // series of fewer than four periods has none.
    void periode_data()
    {
        QTest::addColumn<double>("periode");
        QTest::addColumn<int>("laenge");
        QTest::addColumn<bool>("gefunden");
        QTest::newRow("12 steps") << 12.0 << 400 << true;
        QTest::newRow("37.3 steps, short") << 37.3 << 160 << true;
        QTest::newRow("37.3 steps") << 37.3 << 400 << true;
        QTest::newRow("90 steps") << 90.0 << 1000 << true;
        QTest::newRow("fewer than four periods") << 120.0 << 400 << false;
    }
    void periode()
    {
        QFETCH(double, periode);
        QFETCH(int, laenge);
        QFETCH(bool, gefunden);
        std::mt19937 zufall(17);
        for (const double phase : {0.0, 1.0, 2.5}) {
            std::vector<double> reihe;
            for (int t = 0; t < laenge; ++t) {
                const double rauschen = (static_cast<double>(zufall()) / 4294967295.0 - 0.5) * 1.2;
                reihe.push_back(3 + 0.002 * t + std::sin(2 * M_PI * t / periode + phase) + rauschen);
            }
            const std::optional<double> p = periodeSchaetzen(reihe);
            QCOMPARE(p.has_value(), gefunden);
            if (p)
                QVERIFY2(std::abs(*p / periode - 1) <= 0.05, QByteArray::number(*p));
        }
    }

    // y = 50 + 40 sin(2 pi t / 40): the moving mean's first minimum is the
    // trough at 30; after it, peaks at 50, 90, ..., 370 (nine, 40 apart),
    // and the infection never fades out.
    void wiederkehr()
    {
        std::vector<std::int32_t> y;
        for (int t = 0; t < 400; ++t)
            y.push_back(static_cast<std::int32_t>(std::lround(50 + 40 * std::sin(2 * M_PI * t / 40))));
        const Wiederkehr w = wiederkehrMessen(y, 0);
        QCOMPARE(w.t0, std::optional<std::size_t>(30));
        QCOMPARE(w.ausbrueche, 9);
        QCOMPARE(w.ausbruchsabstand, std::optional<double>(40));
        QCOMPARE(w.erloeschensanteil, std::optional<double>(0));
        QVERIFY(w.periode && std::abs(*w.periode / 40 - 1) < 0.02);
        // Starting the search past the last trough leaves no t0.
        QVERIFY(!wiederkehrMessen(y, 392).t0);
    }
};

QTEST_APPLESS_MAIN(TstFeldmessung)
#include "tst_feldmessung.moc"
