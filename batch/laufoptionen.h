#pragma once

#include "modellparameter.h"

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <vector>

// The command line of the headless runner, checked completely before
// anything runs or any file is touched.
struct Laufoptionen
{
    std::optional<std::int64_t> saat; // unset: drawn from the system's entropy
    long long schritte = 100;
    bool linie = true;
    // The model's parameters and the extent given on the command line;
    // unset ones keep the defaults (or, with --load-state, the saved values).
    Parametereingabe parameter;

    std::string anfangsdatei;  // --initial
    int zelle = 4;             // --cell
    std::string zustandsdatei; // --load-state
    std::string gitterdatei, bilddatei, speicherdatei, protokolldatei;
    long long sicherungsabstand = 0; // --checkpoint-every; 0: none

    long long replikate = 0; // --replicates; 0: a single run
    int jobs = 0;            // --jobs; 0: the number of cores
    std::string laufordner, zusammenfassung;
    // --runs-keep: each replicate's final state, grid, image into laufordner.
    bool laufzustaende = false, laufgitter = false, laufbilder = false;
    // The field measures: the front's method (unset: by the start), the
    // scale to km and years, the ensemble's measures and survival curve.
    std::optional<bool> frontLinie;
    double kmJeGebiet = 2, tageJeSchritt = 7;
    std::string messdatei, ueberlebensdatei;

    bool stopBeiAussterben = false; // --stop-at-extinction

    // A study: --vary (as given, in order) or --design, its folder, a
    // resumed one, this machine's shard (0/0: all) and --plan.
    std::vector<std::string> variationen;
    std::string design, studienordner, fortsetzen;
    int shard = 0, shards = 0;
    bool plan = false;
    bool studie() const { return !variationen.empty() || !design.empty() || !studienordner.empty() || plan; }

    std::string plotdatei;
    int plotbreite = 1200, plothoehe = 600;
    std::string animationsdatei;
    long long jedes = 1;
    int bilderJeSekunde = 20;

    bool hilfe = false, version = false;
};

struct Auswertung
{
    Laufoptionen optionen;
    std::string fehler; // empty when the command line is sound; else names the option
    // The arguments that define a study (without --study, --resume, --jobs
    // and --shard, which only say where and how it runs), for study.json.
    std::vector<std::string> studienargumente;
};

// Largest step count: the model's step counter is an unsigned int and must
// not wrap within a run.
constexpr long long hoechsteSchrittzahl = 4294967295LL;

Auswertung optionenLesen(const std::vector<std::string> &argumente);

std::string hilfetext();
