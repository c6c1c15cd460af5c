// A walk parameter changed between two long-range passes: the model keeps
// bounds computed from them between passes, and the second pass must walk
// with the new value exactly as a model that never saw the old one.

#include "fuchsmodell.h"
#include "gitterhilfe.h"
#include "zufall.h"

#include <QtTest>

#include <algorithm>
#include <array>

namespace {

// The walk probabilities in the order wanderungaendern takes them, per mille.
constexpr std::array<int, 7> voreinstellung{100, 700, 250, 250, 500, 50, 200};

struct Parameter
{
    std::array<int, 7> wanderung = voreinstellung;
    int maxdist = 60;
};

void einstellen(Fuchsmodell &m, const Parameter &p)
{
    const auto &w = p.wanderung;
    m.wanderungaendern(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    m.maxdist = p.maxdist;
}

void aufstellen(Fuchsmodell &m, const Parameter &p)
{
    m.mig = 4;
    einstellen(m, p);
}

// Healthy, infected and dead territories mixed, different in both grids, so
// that every rule of the walk meets its targets.
void mischen(Fuchsmodell &m)
{
    std::uint32_t z = 12345;
    for (int **g : {m.gitterA, m.gitterB})
        for (int x = 0; x < m.spalten; ++x)
            for (int y = 0; y < m.zeilen; ++y) {
                z = z * 1103515245u + 12345u;
                const unsigned r = (z >> 16) % 10;
                g[x][y] = r < 5 ? Fuchsmodell::gesund : r < 8 ? Fuchsmodell::infiziert : Fuchsmodell::tot;
            }
}

void uebernehmen(Fuchsmodell &ziel, const Fuchsmodell &quelle)
{
    for (int x = 0; x < quelle.spalten; ++x)
        for (int y = 0; y < quelle.zeilen; ++y) {
            ziel.gitterA[x][y] = quelle.gitterA[x][y];
            ziel.gitterB[x][y] = quelle.gitterB[x][y];
        }
    ziel.aistaktuell = quelle.aistaktuell;
}

QStringList gitter(const Fuchsmodell &m)
{
    return gitterLesen(m, m.aktuell()) + gitterLesen(m, m.anderes());
}

} // namespace

class TstWanderparameter : public QObject
{
    Q_OBJECT

private slots:
    void zwischenZweiDurchgaengen_data();
    void zwischenZweiDurchgaengen();
};

void TstWanderparameter::zwischenZweiDurchgaengen_data()
{
    QTest::addColumn<int>("index"); // into the walk probabilities; 7: maxdist
    QTest::addColumn<int>("neu");
    QTest::addColumn<bool>("wirkt"); // whether the new value changes the outcome
    QTest::newRow("pvorbei") << 0 << 600 << true;
    QTest::newRow("pend") << 1 << 200 << true;
    QTest::newRow("plinks") << 2 << 600 << true;
    // A right turn is what is neither straight nor left: prechts is not read.
    QTest::newRow("prechts") << 3 << 100 << false;
    QTest::newRow("pgerade") << 4 << 200 << true;
    QTest::newRow("pendeH") << 5 << 400 << true;
    QTest::newRow("pendeE") << 6 << 700 << true;
    QTest::newRow("maxdist") << 7 << 3 << true;
}

void TstWanderparameter::zwischenZweiDurchgaengen()
{
    QFETCH(int, index);
    QFETCH(int, neu);
    QFETCH(bool, wirkt);

    const Parameter alt;
    Parameter geaendert = alt;
    if (index < 7)
        geaendert.wanderung[static_cast<std::size_t>(index)] = neu;
    else
        geaendert.maxdist = neu;

    // The first pass with the old value leaves its bounds behind.
    Fuchsmodell a(40, 30, -4711);
    aufstellen(a, alt);
    mischen(a);
    a.fernschritt();

    // Same grids and generator state, new value from the start; and, to
    // show the change matters, the old value throughout.
    Fuchsmodell b(40, 30, 0), c(40, 30, 0);
    aufstellen(b, geaendert);
    aufstellen(c, alt);
    uebernehmen(b, a);
    uebernehmen(c, a);
    b.generator = c.generator = a.generator;

    einstellen(a, geaendert);
    a.fernschritt();
    b.fernschritt();
    c.fernschritt();

    QCOMPARE(gitter(a), gitter(b));
    if (wirkt)
        QVERIFY(gitter(a) != gitter(c));
}

QTEST_APPLESS_MAIN(TstWanderparameter)
#include "tst_wanderparameter.moc"
