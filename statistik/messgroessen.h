#pragma once

#include "laufzusammenfassung.h"
#include "feldmessung.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The field measures of runs as the programs write them: a run's columns in
// its summary row, and over an ensemble the mean front speed with its
// confidence interval, the share of stalled fronts, the median period, the
// share of runs still infected and the Kaplan-Meier curve of extinction.
namespace statistik {

// What turns territories and steps into kilometres and years: assumptions,
// not findings (a territory of about 4 km^2, a week per step by default).
struct Skala
{
    double kmJeGebiet = 2;
    double tageJeSchritt = 7;

    double kmJeJahr(double spaltenJeSchritt) const { return spaltenJeSchritt * kmJeGebiet * 365.25 / tageJeSchritt; }
    double jahre(double schritte) const { return schritte * tageJeSchritt / 365.25; }
};

// The measure columns of a run's summary row, comma-separated, in order:
// front_method,front_speed,front_km_per_year,front_reached,lead_columns,
// period_steps,period_years,outbreaks,outbreak_interval_steps,fadeout_share
std::string messungenSpalten();
constexpr std::size_t messspaltenAnzahl = 10;
// A run's fields in those columns (empty where a measure does not exist);
// speed and period in full (they read back as the same numbers), the rest
// to six digits.
std::vector<std::string> messfelder(const Messwerte &w, const Skala &s);
// Fields joined by commas, no line end; all empty without any.
std::string messzeile(const std::vector<std::string> &felder);

// What an ensemble needs of each run.
struct Laufmessung
{
    std::optional<double> geschwindigkeit; // none: stalled
    std::optional<double> periode;
    std::optional<std::int64_t> ausgestorben; // the first step without infection
    std::int64_t letzterSchritt = 0;          // the last step seen, where a surviving run is censored
};

// A run's measures and summary as an ensemble takes them.
Laufmessung laufmessung(const Messwerte &w, const Laufzusammenfassung &s);

// A run's summary file (header and one row, as --summary and --runs-dir
// write them): its measure fields and the two numbers an ensemble takes.
struct Summenlesung
{
    std::vector<std::string> felder; // the measure columns
    std::optional<double> geschwindigkeit, periode;
    std::string fehler; // "NAME: what is wrong", empty when read
};
Summenlesung summeLesen(std::string_view text, const std::string &name);
// Whether a file's first line is a summary's header (not a run's).
bool istSummenkopf(std::string_view ersteZeile);

// The p-quantile of Student's t distribution with df degrees of freedom
// (0 < p < 1, df > 0).
double tQuantil(double p, double df);

// The Kaplan-Meier estimate of the share of runs still infected, at every
// step from `erster` to the last step of the longest run: extinction is the
// event, a run still infected at its last step is censored there.
struct Ueberlebenspunkt
{
    std::int64_t schritt = 0;
    std::int64_t gefaehrdet = 0; // runs infected and observed at the step's start
    double ueberlebend = 1;
};
std::vector<Ueberlebenspunkt> kaplanMeier(const std::vector<Laufmessung> &laeufe, std::int64_t erster);
// "step,at_risk,surviving\n" and one row per point.
std::string ueberlebenText(const std::vector<Ueberlebenspunkt> &kurve);

struct Ensemblemessung
{
    std::int64_t laeufe = 0;
    std::optional<double> mittel, untereGrenze, obereGrenze; // front speed over the runs not stalled
    double stockend = 0;                                     // share of stalled runs
    std::optional<double> periodenmedian;
    std::int64_t periodenlaeufe = 0;
    double anhaltend = 0;                        // share still infected at their last step
    std::optional<std::int64_t> aussterbemedian; // Kaplan-Meier median extinction step
    std::int64_t erster = 0;                     // the runs' first step
};
Ensemblemessung ensembleMessen(const std::vector<Laufmessung> &laeufe, std::int64_t erster);
// A measure as the files write it: empty where it does not exist.
std::string messwertText(const std::optional<double> &w);

// Header and the one row of --measures, each ending in '\n'.
std::string ensemblemessungKopf();
std::string ensemblemessungZeile(const Ensemblemessung &e, const Skala &s);

} // namespace statistik
