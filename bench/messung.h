#pragma once

// Helpers shared by the benchmarks: draw counting, allocation counting and
// the summary table printed after the usual console output.

#include "zufall.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

namespace messung {

using Uhr = std::chrono::steady_clock;

inline double sekundenSeit(Uhr::time_point start)
{
    return std::chrono::duration<double>(Uhr::now() - start).count();
}

// The calling thread's CPU time, for code that never waits: on a shared
// machine the wall clock also counts the time the thread waited for a core,
// which made single timings vary by a factor of two.
struct Rechenuhr
{
    using time_point = std::int64_t; // ns
    static time_point now()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
    }
};

inline double sekundenSeit(Rechenuhr::time_point start) { return (Rechenuhr::now() - start) * 1e-9; }

// The chain of draws alone: n draws back to back, the raw table entries
// folded into one integer with XOR, so that nothing is optimised away and
// no floating-point sum adds a latency chain of its own. No run of the
// model can be faster per draw than this: every draw waits for the one
// before. Returns the fold; the caller hands it to DoNotOptimize.
inline std::int32_t rohkette(Zufallszustand &g, long n)
{
    Zufallsquelle z = Zufallsquelle::aus(g);
    std::int32_t faltung = 0;
    for (long i = 0; i < n; ++i)
        faltung ^= z.ziehenUngeprueft();
    z.ablegen(g);
    return faltung;
}

// Every draw advances the seed by exactly one plain step once the shuffle
// table is set up, so the draws between two seeds are the plain steps from
// one to the other. Costs one step per draw; call it outside the timing.
inline std::int64_t zuege(std::int32_t vorher, std::int32_t nachher)
{
    std::int64_t n = 0;
    for (std::int32_t s = vorher; s != nachher; s = zufallsdetail::schritt(s))
        ++n;
    return n;
}

// Operator new calls since program start; the benchmark executable replaces
// the global operator new to count them (allokationen.cpp).
std::uint64_t allokationen();

// Time of one draw of the raw chain in nanoseconds (rohkette), as the
// generator benchmark measured it in this run; measured here once when that
// benchmark was filtered out. The unit of every factor.
inline double &kettenNsProZug()
{
    static double ns = 0;
    return ns;
}

// A generator state after its first draw: the table set up, so that
// ziehenUngeprueft() may draw from it.
inline Zufallszustand eingerichteterGenerator()
{
    Zufallszustand g;
    g.saat = -12345;
    Zufallsquelle z = Zufallsquelle::aus(g);
    z.ziehen();
    z.ablegen(g);
    return g;
}

inline double kettenNsProZugMessen()
{
    if (kettenNsProZug() > 0)
        return kettenNsProZug();
    Zufallszustand g = eingerichteterGenerator();
    double beste = 1e30;
    for (int wiederholung = 0; wiederholung < 5; ++wiederholung) {
        const auto start = Rechenuhr::now();
        benchmark::DoNotOptimize(rohkette(g, 2'000'000));
        beste = std::min(beste, sekundenSeit(start) * 1e9 / 2'000'000);
    }
    return kettenNsProZug() = beste;
}

// Counters of a model benchmark from its totals: draws per iteration, time
// per draw, draws per second and the factor against one draw of the raw chain.
inline void zugzaehler(benchmark::State &st, double sekunden, std::int64_t zuegeGesamt,
                       std::uint64_t allokationenGesamt)
{
    const double n = static_cast<double>(zuegeGesamt);
    const double iterationen = static_cast<double>(st.iterations());
    const double nsProZug = n > 0 ? sekunden * 1e9 / n : 0;
    st.counters["zuege"] = n / iterationen;
    st.counters["ns_je_zug"] = nsProZug;
    st.counters["zuege_je_s"] = sekunden > 0 ? n / sekunden : 0;
    st.counters["faktor"] = nsProZug / kettenNsProZugMessen();
    st.counters["allok"] = static_cast<double>(allokationenGesamt) / iterationen;
}

// The console output as usual, then one short table of the main figures.
class Zusammenfassung : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &laeufe) override
    {
        ConsoleReporter::ReportRuns(laeufe);
        // The coefficient of variation is a percentage, not a time: it stays
        // in the console output above and out of the table.
        for (const Run &lauf : laeufe)
            if (!lauf.error_occurred && lauf.aggregate_name != "cv")
                zeilen.push_back(lauf);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-46s %12s %12s %14s %8s %8s\n", "benchmark", "time/iter", "ns/draw",
                    "draws/s", "factor", "allocs");
        for (const Run &lauf : zeilen) {
            const auto wert = [&](const char *name) {
                const auto it = lauf.counters.find(name);
                return it == lauf.counters.end() ? -1.0 : it->second.value;
            };
            const double zeit = lauf.GetAdjustedRealTime();
            std::printf("%-46s %9.3f %s", lauf.benchmark_name().c_str(), zeit,
                        benchmark::GetTimeUnitString(lauf.time_unit));
            zelle(wert("ns_je_zug"), "%12.2f");
            zelle(wert("zuege_je_s"), "%14.4g");
            zelle(wert("faktor"), "%8.2f");
            zelle(wert("allok"), "%8.0f");
            const double jeS = wert("schritte_je_s");
            if (jeS >= 0)
                std::printf("   %.1f steps/s", jeS);
            std::printf("\n");
        }
    }

private:
    static void zelle(double wert, const char *format)
    {
        if (wert < 0) {
            // Keep the columns: the width of the format's number.
            std::printf("%*s", std::atoi(format + 1), "-");
            return;
        }
        std::printf(format, wert);
    }

    std::vector<Run> zeilen;
};

inline int hauptprogramm(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Zusammenfassung bericht;
    benchmark::RunSpecifiedBenchmarks(&bericht);
    benchmark::Shutdown();
    return 0;
}

} // namespace messung
