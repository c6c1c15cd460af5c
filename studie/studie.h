#pragma once

#include "ensemble.h"
#include "feldmessung.h"
#include "lauf.h"
#include "laufzusammenfassung.h"
#include "messgroessen.h"
#include "studienplan.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A study: the points of a sweep, each with R replicates, run into one
// folder that can be copied, shared between machines and resumed.
//
//   DIR/study.json   what defines the study (format, seed, replicates,
//                    steps, the SHA-256 of plan.csv, design.csv and each
//                    start file) and, for the record, the program's
//                    version, its arguments and working folder
//   DIR/design.csv   the points as asked: a header of the varied keys,
//                    one row per point
//   DIR/plan.csv     one row per run: run, point, replicate, seed, start,
//                    extent and every parameter as the run uses it
//   DIR/runs/point-<n>/seed-<seed>.csv          the run's rows
//   DIR/runs/point-<n>/seed-<seed>.summary.csv  its summary row, written
//                    before the run's CSV; a run is done exactly when its
//                    CSV exists under that name (it is renamed into place
//                    last)
//   DIR/stats.csv, summary.csv, points.csv, record.json  once every run is
//                    done

// Everything a study is made from, without any command line: the
// programs and the Python module fill it alike.
struct Studienauftrag {
    std::shared_ptr<const Anfang> anfang = std::make_shared<Anfang>(); // where points without "initial" start
    Parametereingabe parameter;                                        // the values every point shares
    Studienpunkte punkte;
    // The start files of punkte.anfangspfade, read by the caller.
    std::vector<std::shared_ptr<const Anfang>> anfaenge;
    std::int64_t saat = 1; // replicate k of every point runs with seed S + k
    long long replikate = 1;
    std::uint64_t schritte = 100;
    bool stopBeiAussterben = false;
    // How each run's front is measured (unset: by its point's start) and
    // the scale of its summary's km/year and years.
    std::optional<Frontmethode> front;
    statistik::Skala skala;
    std::string ordner;
    int jobs = 1;
    int shard = 1, shards = 1; // runs with (run - 1) mod shards = shard - 1
    // Going on with a study: its study.json must exist and agree.
    bool fortsetzen = false;
    // For the record: who made the study and how.
    std::string programm = "tollwut-batch", version, arbeitsordner;
    std::vector<std::string> argumente;
};

// The description of a point's runs (seed S: the first replicate's).
Laufbeschreibung punktbeschreibung(const Studienauftrag &a, std::size_t punkt);

// Empty when the study can run; else a message naming the option, point or
// file (a study larger than hoechstlaeufe runs, a start file whose extent
// disagrees with a point, a name the files cannot hold).
std::string studiePruefen(const Studienauftrag &a);

// The plan, header first, handed on in pieces; false when aus fails.
bool planSchreiben(const Studienauftrag &a, const std::function<bool(const std::string &)> &aus);

// What a point's row in points.csv is computed from.
struct Punktdaten {
    const statistik::Ensemble &ensemble;
    const std::vector<statistik::Laufzusammenfassung> &laeufe; // by replicate
    const statistik::Ensemblemessung &messung;                 // the field measures over the runs
};
// The columns of points.csv after the varied ones: name and value (empty
// for none). Measures of a point plug in here.
struct Punktspalte {
    const char *name;
    std::string (*wert)(const Punktdaten &);
};
const std::vector<Punktspalte> &punktspalten();

// A point's results, for the study plot.
struct Punktergebnis {
    std::vector<std::string> werte; // as asked, by varied key
    double persistenz = 0;          // percent of runs still infected at the last step
    double spitzenmittel = 0;       // mean peak infected share, percent
};

struct Studienauswertung {
    int status = 0;
    std::string fehler;
    std::vector<std::string> schluessel;
    std::vector<Punktergebnis> punkte;
    long long laeufe = 0, replikate = 0;
};

// The final files of a study from its folders (a study's shards, or one
// folder): study.json and plan.csv must agree in all, every run of the
// plan must be in exactly one of them. Writes stats.csv, summary.csv,
// points.csv and record.json into ordner[0] (started and seconds: the
// session's, from begonnen and beginn; now when not given). Reads one
// point's runs at a time.
Studienauswertung
studieAuswerten(const std::vector<std::string> &ordner, std::string begonnen = {},
                std::chrono::steady_clock::time_point beginn = std::chrono::steady_clock::now());

struct Studienergebnis {
    int status = 0; // 0 done, 1 an output failed, 2 bad input or folder
    std::string fehler;
    long long gelaufen = 0;       // runs made now
    bool angehalten = false;      // stopped by anhalten after the runs in flight
    bool ausgewertet = false;     // every run done and the final files written
    Studienauswertung auswertung; // then: the points' results
};

// Runs the study's missing runs (of its shard) on a.jobs threads. New runs
// stop being taken once *anhalten is set; the runs in flight finish. When
// every run of the plan is then done, the final files are written too.
// hinweis gets notes (another program version); fortschritt(done, all) is
// called a few times a second from the calling thread; bereit() once the
// folder is found in order, before the first run.
Studienergebnis studieLaufen(const Studienauftrag &a, const std::atomic<int> *anhalten = nullptr,
                             const std::function<void(const std::string &)> &hinweis = {},
                             const std::function<void(long long, long long)> &fortschritt = {},
                             const std::function<void()> &bereit = {});

// The path of a run's CSV and its summary beside it.
std::string laufpfad(const std::string &ordner, long long punkt, std::int64_t saat);
std::string zusammenfassungspfad(const std::string &ordner, long long punkt, std::int64_t saat);
