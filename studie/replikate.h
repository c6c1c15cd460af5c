#pragma once

#include "ausgabedatei.h"
#include "ensemble.h"
#include "lauf.h"
#include "messgroessen.h"
#include "feldmessung.h"

#include <atomic>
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
    // Called on the replicate's thread with its model after a complete run,
    // its index and its seed number; a message ends them all.
    std::function<std::string(const Fuchsmodell &m, long long k, std::int64_t saat)> amEnde;
    Frontmethode front = Frontmethode::linie;
    statistik::Skala skala; // for the km/year and years of the summary rows
    bool stopBeiAussterben = false;
};

// One run as replicates and studies make it: the single run of its
// description with a fresh generator. Its counts go into the ensemble at
// index (when there is one), its CSV into datei (when given) through a
// temporary file that is renamed only when the run is complete.
struct Laufauftrag {
    explicit Laufauftrag(const Laufbeschreibung &lauf) : lauf(lauf) {}
    const Laufbeschreibung &lauf;
    std::uint64_t schritte = 0;
    bool stopBeiAussterben = false;
    const Ausgabedatei *datei = nullptr;
    statistik::Ensemble *ensemble = nullptr;
    std::size_t index = 0;
    const std::atomic<int> *anhalten = nullptr; // ends the run at a step boundary
    // The field measures: how the front is measured, the scale of the
    // summary row's km/year and years, and where the run's measures go
    // (when wanted).
    Frontmethode front = Frontmethode::linie;
    statistik::Skala skala;
    statistik::Laufmessung *messung = nullptr;
    // Called with the model after a complete run, before its CSV gets its
    // name; a message fails the run.
    std::function<std::string(const Fuchsmodell &m)> amEnde;
};
// The run's summary row (with its measures) into zusammenfassung.
// vorAbschluss(row) runs just before the CSV gets its name (for files that
// must exist by then); its message fails the run. Returns an empty string,
// "stopped" when anhalten ended the run (no file is left), or the failure.
std::string laufRechnen(const Laufauftrag &a, std::string &zusammenfassung,
                        const std::function<std::string(const std::string &)> &vorAbschluss = {});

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
