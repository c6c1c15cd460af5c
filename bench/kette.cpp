// The raw chain of as many draws as a run made, to compare a whole process
// with: the draws from the start of seed number N to a generator seed the
// run ended with (generator_seed of a saved state), counted, then drawn
// back to back several times.
//
//   tollwut-kette SEED-NUMBER FINAL-SEED [REPETITIONS]
//
// Prints the number of draws and the fastest repetition in seconds, thread
// processor time and wall clock, on one line: "draws N cpu S wall S".

#include "messung.h"
#include "zufall.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: tollwut-kette SEED-NUMBER FINAL-SEED [REPETITIONS]\n");
        return 2;
    }
    const long zahl = std::strtol(argv[1], nullptr, 10);
    const long ende = std::strtol(argv[2], nullptr, 10);
    const int wiederholungen = argc > 3 ? std::atoi(argv[3]) : 5;
    if (zahl < 1 || zahl >= zufallsdetail::modul || ende < 1 || ende >= zufallsdetail::modul
        || wiederholungen < 1) {
        std::fprintf(stderr, "tollwut-kette: out of range\n");
        return 2;
    }

    // The run's first draw sets the table up; each later one is a plain
    // step of the seed.
    Zufallszustand g;
    g.saat = static_cast<std::int32_t>(-zahl);
    Zufallsquelle z = Zufallsquelle::aus(g);
    z.ziehen();
    z.ablegen(g);
    const long zuege = 1 + messung::zuege(g.saat, static_cast<std::int32_t>(ende));

    double cpu = 1e30, wand = 1e30;
    for (int i = 0; i < wiederholungen; ++i) {
        Zufallszustand k = g;
        const auto c0 = messung::Rechenuhr::now();
        const auto w0 = messung::Uhr::now();
        benchmark::DoNotOptimize(messung::rohkette(k, zuege));
        cpu = std::min(cpu, messung::sekundenSeit(c0));
        wand = std::min(wand, messung::sekundenSeit(w0));
    }
    std::printf("draws %ld cpu %.6f wall %.6f\n", zuege, cpu, wand);
    return 0;
}
