// Ensembles as tollwut-batch --replicates makes them: 8 replicates of 120
// default steps on one and on two threads (replicates per second, time per
// draw against the raw chain, allocations), the same runs as one point of a
// study, and the statistics over them.

#include "ausgabedatei.h"
#include "auswertung.h"
#include "ensemble.h"
#include "fuchsmodell.h"
#include "replikate.h"
#include "studie.h"
#include "messung.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// CPU time of the whole process, every thread's: time per draw comparable
// with the single run's, measured in its thread's CPU time.
double prozesssekunden()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

constexpr int replikate = 8;
constexpr std::int64_t ersteSaat = 1;

// The default run's replicates, described as the run engine takes them.
Replikatauftrag auftrag(long long schritte, int jobs)
{
    Replikatauftrag a;
    a.lauf.saat = ersteSaat;
    a.lauf.neuerGenerator = true;
    a.schritte = static_cast<std::uint64_t>(schritte);
    a.anzahl = replikate;
    a.jobs = jobs;
    return a;
}

// The draws of the replicates, counted once outside the timing from the
// seed after the table's set-up (40 plain steps from the seed number) to
// the seed after the run.
std::int64_t zuegeDerReplikate(const Replikatauftrag &a)
{
    std::int64_t zuege = 0;
    for (long long k = 0; k < a.anzahl; ++k) {
        Laufbeschreibung l = a.lauf;
        l.saat = replikatsaat(ersteSaat, k);
        std::unique_ptr<Fuchsmodell> m = modellAufsetzen(l);
        Lauf(*m).laufen(a.schritte);
        std::int32_t nachAnlage = static_cast<std::int32_t>(replikatsaat(ersteSaat, k));
        for (int i = 0; i < 40; ++i)
            nachAnlage = zufallsdetail::schritt(nachAnlage);
        zuege += messung::zuege(nachAnlage, m->generator.saat);
    }
    return zuege;
}

void ensemble(benchmark::State &st)
{
    const int jobs = static_cast<int>(st.range(0));
    const Replikatauftrag a = auftrag(st.range(1), jobs);
    const std::int64_t zuege = zuegeDerReplikate(a);
    const std::vector<Ausgabedatei> keineDateien;
    double sekunden = 0, rechenzeit = 0;
    std::uint64_t allok = 0;
    for (auto _ : st) {
        statistik::Ensemble e(replikate, static_cast<std::size_t>(a.schritte) + 1, 0, 250 * 100);
        std::vector<std::string> zeilen(replikate);
        const std::uint64_t allokVorher = messung::allokationen();
        const auto start = messung::Uhr::now();
        const double rechenstart = prozesssekunden();
        replikateRechnen(a, e, zeilen, keineDateien);
        const double t = messung::sekundenSeit(start);
        rechenzeit += prozesssekunden() - rechenstart;
        allok += messung::allokationen() - allokVorher;
        st.SetIterationTime(t);
        sekunden += t;
    }
    // Time per draw in CPU time, comparable with a single run's.
    messung::zugzaehler(st, rechenzeit, zuege * static_cast<std::int64_t>(st.iterations()), allok);
    // Wall time: the threads run side by side (meaningful on an idle machine).
    st.counters["replikate_je_s"] = static_cast<double>(st.iterations()) * replikate / sekunden;
}

// The same replicates as one point of a study (p varied over its default
// alone): each run's CSV and summary written and synced into a fresh
// folder, and the point's statistics read back from them. Against
// Ensemble/8x120_Schritte on as many threads this is the study's own cost.
void studienpunkt(benchmark::State &st)
{
    const int jobs = static_cast<int>(st.range(0));
    Studienauftrag a;
    a.punkte.schluessel = {"p"};
    a.punkte.werte = {{std::to_string(parameter::p.vorgabe)}};
    a.punkte.anfang = {-1};
    a.saat = ersteSaat;
    a.replikate = replikate;
    a.schritte = static_cast<std::uint64_t>(st.range(1));
    a.jobs = jobs;
    const std::int64_t zuege = zuegeDerReplikate(auftrag(st.range(1), jobs));
    double sekunden = 0, rechenzeit = 0;
    for (auto _ : st) {
        char muster[] = "/tmp/tollwut-bench-studie-XXXXXX";
        a.ordner = mkdtemp(muster);
        const auto start = messung::Uhr::now();
        const double rechenstart = prozesssekunden();
        const Studienergebnis e = studieLaufen(a);
        const double t = messung::sekundenSeit(start);
        rechenzeit += prozesssekunden() - rechenstart;
        if (!e.ausgewertet)
            st.SkipWithError(e.fehler.c_str());
        std::filesystem::remove_all(a.ordner);
        st.SetIterationTime(t);
        sekunden += t;
    }
    // CPU time per draw, to set beside the ensemble's: what the files cost.
    messung::zugzaehler(st, rechenzeit, zuege * static_cast<std::int64_t>(st.iterations()), 0);
    st.counters["replikate_je_s"] = static_cast<double>(st.iterations()) * replikate / sekunden;
}

// The statistics of the same ensemble, computed and written (to /dev/null).
void statistikSchreiben(benchmark::State &st)
{
    statistik::Ensemble e(replikate, 121, 0, 250 * 100);
    std::vector<std::string> zeilen(replikate);
    replikateRechnen(auftrag(120, 2), e, zeilen, {});
    std::FILE *nirgends = std::fopen("/dev/null", "w");
    for (auto _ : st) {
        const auto start = messung::Rechenuhr::now();
        benchmark::DoNotOptimize(auswertung::statistikSchreiben(nirgends, e));
        st.SetIterationTime(messung::sekundenSeit(start));
    }
    std::fclose(nirgends);
}

} // namespace

BENCHMARK(ensemble)
    ->Name("Ensemble/8x120_Schritte")
    ->ArgNames({"jobs", "schritte"})
    ->Args({1, 120})
    ->Args({2, 120})
    ->Args({1, 240})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(studienpunkt)
    ->Name("Studie/Punkt_8x120_Schritte")
    ->ArgNames({"jobs", "schritte"})
    ->Args({1, 120})
    ->Args({2, 120})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(statistikSchreiben)->Name("Ensemble/Statistik_8x121")->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) { return messung::hauptprogramm(argc, argv); }
