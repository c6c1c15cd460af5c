#pragma once

#include "laufzaehlung.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace statistik {

// The statistics of one step over the runs that reach it. A run whose rows
// end with no infected territory (it stopped at its extinction) counts as
// 0 infected at every later step, since infection cannot come back; its
// healthy and dead counts there are unknown, so the healthy and dead means
// of such a step are not given. Shares are in
// percent of the territories; means are 100 * (sum of counts) / (runs * T)
// from exact integer sums, quantiles interpolate linearly at position
// (runs - 1) * p of the sorted shares (see ensemble.cpp for the exact
// arithmetic).
struct Schrittstatistik
{
    std::int64_t schritt = 0;
    std::int64_t laeufe = 0; // runs that reach this step
    double mittel = 0; // infected share: mean, sample standard deviation
    double standardabweichung = 0; // (NaN for fewer than two runs), smallest, quantiles, largest
    double minimum = 0;
    double q05 = 0;
    double q25 = 0;
    double median = 0;
    double q75 = 0;
    double q95 = 0;
    double maximum = 0;
    double gesundmittel = 0; // mean healthy share
    double totmittel = 0; // mean dead share
    bool gesundTotBekannt = true; // every run's healthy and dead counts known
    std::int64_t ausgestorben = 0; // runs without an infected territory
};

// The header line of the ensemble CSV and one row of it, each ending in '\n';
// an undefined standard deviation is an empty field.
std::string ensemblekopf();
std::string ensemblezeile(const Schrittstatistik &s);

// Bytes an Ensemble of `laeufe` runs of at most `laenge` rows each needs
// while it is filled and read (a run advanced S steps has S + 1 rows, its
// start included); saturates at UINT64_MAX.
std::uint64_t speicherbedarf(std::uint64_t laeufe, std::uint64_t laenge);

// Collects the runs of an ensemble and gives the statistics of each step.
//
// It keeps one infected count per run and step and exact integer sums of the
// healthy and dead counts per step, nothing else that grows with both. All
// results come from exact integers, so neither the order in which runs or
// rows are entered nor the way the runs were made changes a bit of them.
//
// Different runs may be entered from different threads at the same time;
// reading needs every thread that entered to have finished (joined).
class Ensemble
{
public:
    // Room for `laeufe` runs of at most `laenge` rows each, all starting at
    // step `ersterschritt`, on a grid of `gebiete` territories. Throws
    // std::invalid_argument for a bad argument, std::length_error or
    // std::bad_alloc if the storage cannot be had (see speicherbedarf).
    Ensemble(std::size_t laeufe, std::size_t laenge, std::int64_t ersterschritt, std::int32_t gebiete);

    std::size_t laeufe() const { return m_laeufe; }
    std::int64_t ersterschritt() const { return m_ersterschritt; }
    std::int32_t gebiete() const { return m_gebiete; }

    // Appends the next step's counts to run `lauf`. Throws
    // std::invalid_argument if the run is full or out of range, or the
    // counts are negative or do not add up to the territories.
    void eintragen(std::size_t lauf, const Zaehlung &z);
    // Enters a whole run (its first step and territories must match); the
    // run must not have rows yet.
    void eintragen(std::size_t lauf, const Lauf &l);

    // Rows that runs stopped at their extinction still count to (at most
    // the room made for them): the steps the runs were asked for, so that
    // the statistics reach the last step even when every run died out.
    void zielSetzen(std::size_t laenge) { m_ziel = laenge; }

    // Steps for which there are statistics: the longest run's length, or
    // the target when a run stopped at its extinction.
    std::size_t laenge() const;
    // The statistics of step ersterschritt() + index, index < laenge().
    Schrittstatistik statistik(std::size_t index) const;
    // All of them, for a plot.
    std::vector<Schrittstatistik> statistik() const;

private:
    void pruefen(const Zaehlung &z) const;
    // Step `index` from the counts gathered into `werte`, a buffer the
    // caller may reuse.
    Schrittstatistik schrittstatistik(std::size_t index, std::vector<std::int32_t> &werte) const;

    // Whether run k ended early without infected territories.
    bool ausgestorbenBeendet(std::size_t k) const
    {
        return m_laengen[k] > 0 && m_infiziert[k * m_kapazitaet + m_laengen[k] - 1] == 0;
    }

    std::size_t m_laeufe;
    std::size_t m_kapazitaet;
    std::size_t m_ziel = 0;
    std::int64_t m_ersterschritt;
    std::int32_t m_gebiete;
    // Run-major, so that threads entering different runs write far apart.
    std::vector<std::int32_t> m_infiziert;
    std::vector<std::size_t> m_laengen;
    std::vector<std::atomic<std::int64_t>> m_gesundsumme;
    std::vector<std::atomic<std::int64_t>> m_totsumme;
};

} // namespace statistik
