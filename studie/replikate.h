#pragma once

#include "ausgabedatei.h"
#include "ensemble.h"
#include "lauf.h"
#include "messgroessen.h"
#include "feldmessung.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Replicates: the runs of one description with the seeds S, S+1, ... on
// several threads, each exactly the single run of its seed.
struct Replikatauftrag {
    Laufbeschreibung lauf; // lauf.saat: the first replicate's seed number
    std::uint64_t schritte = 0;
    long long anzahl = 0;
    int jobs = 1;
    // Called on the replicate's thread with its model after its last step,
    // its index and its seed number; a message ends them all.
    std::function<std::string(const Fuchsmodell &m, long long k, std::int64_t saat)> amEnde;
    Frontmethode front = Frontmethode::linie;
    statistik::Skala skala; // for the km/year and years of the summary rows
};

// Each replicate's counts into the ensemble at its index, its summary row
// into zusammenfassungen[k] (sized anzahl), its CSV into laufdateien[k]
// when there are any, its measures into messungen[k] and its summary file
// into summendateien[k] when given (sized anzahl). fertig(n) is called on the calling thread a few times
// a second while they run. Returns an empty string, or the first failure.
std::string replikateRechnen(const Replikatauftrag &a, statistik::Ensemble &ensemble,
                             std::vector<std::string> &zusammenfassungen,
                             const std::vector<Ausgabedatei> &laufdateien,
                             const std::function<void(long long)> &fertig = {},
                             std::vector<statistik::Laufmessung> *messungen = nullptr,
                             const std::vector<Ausgabedatei> *summendateien = nullptr);
