// The model without a window: the bare generator, the local step, one
// long-range pass and a whole headless run, on the default 250 x 100 grid
// with the window's defaults.

#include "fuchsmodell.h"
#include "messung.h"
#include "feldmessung.h"
#include "zufall.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Thread CPU time: the model's code never waits.
using Uhr = messung::Rechenuhr;

constexpr int spalten = 250, zeilen = 100;

// The window's defaults, set in the order the window sets them.
void voreinstellen(Fuchsmodell &m)
{
    m.ansteckenaendern(400);
    m.sterbenaendern(800);
    m.genesenaendern(150);
    m.mig = 8;
    m.maxdist = 60;
    m.wanderperiode = 6;
    m.fern = true;
}

// Grids, selector and generator of a model, to start every iteration from
// the same state, with the same draws.
class Zustand
{
public:
    explicit Zustand(const Fuchsmodell &m)
        : a(zellen(m)), b(zellen(m)), aistaktuell(m.aistaktuell), generator(m.generator)
    {
        std::memcpy(a.data(), &m.gitterA[-1][-1], a.size() * sizeof(int));
        std::memcpy(b.data(), &m.gitterB[-1][-1], b.size() * sizeof(int));
    }

    void herstellen(Fuchsmodell &m) const
    {
        std::memcpy(&m.gitterA[-1][-1], a.data(), a.size() * sizeof(int));
        std::memcpy(&m.gitterB[-1][-1], b.data(), b.size() * sizeof(int));
        m.aistaktuell = aistaktuell;
        m.generator = generator;
    }

private:
    // The cells of a grid are one block, column after column, with the ring
    // around it (-1 .. spalten, -1 .. zeilen).
    static std::size_t zellen(const Fuchsmodell &m)
    {
        return static_cast<std::size_t>(m.spalten + 2) * static_cast<std::size_t>(m.zeilen + 2);
    }

    std::vector<int> a, b;
    bool aistaktuell;
    Zufallszustand generator;
};

// A model in the middle of an epidemic: 40 steps from the infected line,
// local rule only. The first draw has set up the shuffle table.
void mitteDerEpidemie(Fuchsmodell &m)
{
    voreinstellen(m);
    m.fern = false;
    m.besetzen2();
    for (int i = 0; i < 40; ++i)
        m.schritt();
}

// The unit of every factor: draws back to back with nothing else done,
// the fold of their raw entries kept (messung::rohkette).
void zufallRoh(benchmark::State &st)
{
    constexpr int block = 10'000;
    Zufallszustand g = messung::eingerichteterGenerator();
    if (!Zufallsquelle::aus(g).bereit()) {
        st.SkipWithError("generator not set up");
        return;
    }
    double sekunden = 0;
    for (auto _ : st) {
        const auto start = Uhr::now();
        benchmark::DoNotOptimize(messung::rohkette(g, block));
        const double t = messung::sekundenSeit(start);
        st.SetIterationTime(t);
        sekunden += t;
    }
    const double n = static_cast<double>(st.iterations()) * block;
    messung::kettenNsProZug() = sekunden * 1e9 / n;
    st.counters["ns_je_zug"] = sekunden * 1e9 / n;
    st.counters["zuege_je_s"] = n / sekunden;
    st.counters["faktor"] = 1;
}

// The draws as the model's fastest path gives them, each one handed to
// DoNotOptimize (which stores it: a few instructions beside every draw).
void zufallDoNotOptimize(benchmark::State &st)
{
    constexpr int block = 10'000;
    Zufallszustand g = messung::eingerichteterGenerator();
    double sekunden = 0;
    for (auto _ : st) {
        const auto start = Uhr::now();
        // The table is set up, so bereit() holds: the draws need no test.
        Zufallsquelle z = Zufallsquelle::aus(g);
        for (int i = 0; i < block; ++i)
            benchmark::DoNotOptimize(z.ziehenUngeprueft());
        z.ablegen(g);
        const double t = messung::sekundenSeit(start);
        st.SetIterationTime(t);
        sekunden += t;
    }
    const double n = static_cast<double>(st.iterations()) * block;
    st.counters["ns_je_zug"] = sekunden * 1e9 / n;
    st.counters["zuege_je_s"] = n / sekunden;
    st.counters["faktor"] = sekunden * 1e9 / n / messung::kettenNsProZugMessen();
}

// Times arbeit once per iteration, after vorbereiten (untimed), and reports
// its draws, time per draw and allocations; returns the seconds in all.
template <typename Vorbereitung, typename Arbeit>
double messen(benchmark::State &st, Fuchsmodell &m, Vorbereitung vorbereiten, Arbeit arbeit)
{
    double sekunden = 0;
    std::int64_t zuege = 0;
    std::uint64_t allok = 0;
    for (auto _ : st) {
        vorbereiten();
        const std::int32_t vorher = m.generator.saat;
        const std::uint64_t allokVorher = messung::allokationen();
        const auto start = Uhr::now();
        arbeit();
        const double t = messung::sekundenSeit(start);
        allok += messung::allokationen() - allokVorher;
        st.SetIterationTime(t);
        sekunden += t;
        zuege += messung::zuege(vorher, m.generator.saat);
    }
    messung::zugzaehler(st, sekunden, zuege, allok);
    return sekunden;
}

void nahschritt(benchmark::State &st)
{
    Fuchsmodell m(spalten, zeilen, -1765000000);
    mitteDerEpidemie(m);
    const Zustand ausgang(m);
    messen(st, m, [&] { ausgang.herstellen(m); }, [&m] { m.nahschritt(); });
}

void fernschritt(benchmark::State &st)
{
    // The state a pass meets: 40 steps of the default run, long range on.
    Fuchsmodell m(spalten, zeilen, -1765000000);
    voreinstellen(m);
    m.besetzen2();
    for (int i = 0; i < 40; ++i)
        m.schritt();
    const Zustand ausgang(m);
    messen(st, m, [&] { ausgang.herstellen(m); }, [&m] { m.fernschritt(); });
}

// What tollwut-batch does with its defaults: 120 steps from the infected
// line, counting the territories after every step.
void lauf120(benchmark::State &st)
{
    constexpr int schritte = 120;
    Fuchsmodell m(spalten, zeilen, -1765000000);
    voreinstellen(m);
    m.uebergang(0, 0); // sets the generator up, as a run's first draw would
    const double sekunden = messen(st, m, [&m] { m.besetzen2(); }, [&m] {
        for (int i = 0; i < schritte; ++i) {
            m.schritt();
            benchmark::DoNotOptimize(m.zaehlen());
        }
    });
    st.counters["schritte_je_s"] = static_cast<double>(st.iterations()) * schritte / sekunden;
}

// The same run keeping the field measures (each territory's first infection,
// the column shares, the series behind the front) and computing them at its
// end: the difference to Lauf/120_Schritte is their cost.
void lauf120Messung(benchmark::State &st)
{
    constexpr int schritte = 120;
    Fuchsmodell m(spalten, zeilen, -1765000000);
    voreinstellen(m);
    m.uebergang(0, 0);
    const double sekunden = messen(st, m, [&m] { m.besetzen2(); }, [&m] {
        Messung messung(m, Frontmethode::linie);
        messung.festhalten(m, m.zaehlen());
        for (int i = 0; i < schritte; ++i) {
            m.schritt();
            const Fuchsmodell::Zaehlung z = m.zaehlen();
            benchmark::DoNotOptimize(z);
            messung.festhalten(m, z);
        }
        benchmark::DoNotOptimize(messung.ergebnis());
    });
    st.counters["schritte_je_s"] = static_cast<double>(st.iterations()) * schritte / sekunden;
}

} // namespace

// The raw chain first: the others state their time per draw against it.
BENCHMARK(zufallRoh)->Name("Zufall/roh")->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(zufallDoNotOptimize)->Name("Zufall/DoNotOptimize")->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(nahschritt)->Name("Nahschritt/250x100")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(fernschritt)->Name("Fernschritt/mig8_maxdist60")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lauf120)->Name("Lauf/120_Schritte")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lauf120Messung)->Name("Lauf/120_Schritte_Messung")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return messung::hauptprogramm(argc, argv); }
