#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of the headless runner, checked completely before
// anything runs or any file is touched.
struct Laufoptionen
{
    std::optional<std::int64_t> saat; // unset: the current calendar second
    long long schritte = 100;
    bool linie = true;
    int spalten = 250, zeilen = 100;
    int p = 400, q = 150, b = 800;
    int mig = 8, maxdist = 60, periode = 6;
    bool fern = true, weg = true, periodisch = false;
    int wanderung[7] = {100, 700, 250, 250, 500, 50, 200};
    std::string gitterdatei, bilddatei;
    bool hilfe = false;
};

struct Auswertung
{
    Laufoptionen optionen;
    std::string fehler; // empty when the command line is sound; else names the option
};

// Largest step count: the model's step counter is an unsigned int and must
// not wrap within a run.
constexpr long long hoechsteSchrittzahl = 4294967295LL;

Auswertung optionenLesen(const std::vector<std::string> &argumente);

extern const char *const hilfetext;
