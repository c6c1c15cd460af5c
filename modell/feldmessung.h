#pragma once

#include "lauf.h"

#include <cstdint>
#include <optional>
#include <vector>

// What field studies measure of an epizootic, taken from one run as it goes:
// the speed of its front, how far ahead long-range walks throw it, the
// recurrence of outbreaks behind it and how often it fades out there.
//
// The run keeps, per territory, the first step it was infected (tau; the
// run's own steps, its start 0), per column how many territories have been
// infected, and per step one number for the recurrence (and one for the
// area method): nothing else grows with the run.

// How the front is found: by columns from the infected first column
// (spreading to the right, or both ways round a periodic grid), or by the
// radius of the infected area for other starts.
enum class Frontmethode { linie, flaeche };
// By columns from the infected-line start, by the area from any other.
inline Frontmethode frontmethodeFuer(const Anfang &a)
{
    return a.art == Anfang::Art::muster && a.linie ? Frontmethode::linie : Frontmethode::flaeche;
}

// The measures of one run; an empty optional where one does not exist.
struct Messwerte
{
    Frontmethode methode = Frontmethode::linie;
    // Columns per step; none when the front stalled (never reached 90 % of
    // the way) or, for the area, when there are not two steps to fit.
    std::optional<double> geschwindigkeit;
    // The furthest front position X reached (the area: the final radius).
    double erreicht = -1;
    // The rightmost column ever infected less X at the last step (line only).
    std::optional<int> vorsprung;
    std::optional<double> periode; // steps
    int ausbrueche = 0;
    std::optional<double> ausbruchsabstand; // median steps between outbreaks
    std::optional<double> erloeschensanteil; // share of steps without infection behind the front
};

// Least-squares slope of y on x; none with fewer than two distinct x.
std::optional<double> steigung(const std::vector<double> &x, const std::vector<double> &y);

// The recurrence behind the front from the infected count y(t) behind it,
// t = 0, 1, ...: t0 is the first local minimum of the centred 5-step moving
// mean at or after `ab`; from t0 on, the period of log(1 + y) (linear trend
// removed) from its autocorrelation, the outbreaks of the moving mean and
// the share of steps without infection. Without t0 all of them are empty.
struct Wiederkehr
{
    std::optional<std::size_t> t0;
    std::optional<double> periode;
    int ausbrueche = 0;
    std::optional<double> ausbruchsabstand;
    std::optional<double> erloeschensanteil;
};
Wiederkehr wiederkehrMessen(const std::vector<std::int32_t> &y, std::size_t ab);

// The period of a series: the lag of its autocorrelation's (each lag's mean
// product over the variance) first positive maximum after the first zero crossing (refined between lags by a parabola through
// the three around it), if that maximum exceeds 2 / sqrt(N) and the series
// holds at least four periods. The series' linear trend is removed first.
std::optional<double> periodeSchaetzen(const std::vector<double> &reihe);

// The run-engine observer.
class Messung : public Laufbeobachter
{
public:
    // The grid's extent and boundary from the model as it starts.
    Messung(const Fuchsmodell &m, Frontmethode methode);

    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &z) override;
    // A run that stopped at extinction before `schritte` steps: the steps
    // left count as steps without infection, which they would have been.
    void auffuellen(std::uint64_t schritte);

    // The front position after the last step: -1 when not even the first
    // column (distance 0) is half infected.
    int front() const { return x; }
    // First infection step of a territory, -1 if never infected.
    std::int32_t tau(int spalte, int zeile) const
    {
        return taus[static_cast<std::size_t>(spalte) * static_cast<std::size_t>(zeilen) + static_cast<std::size_t>(zeile)];
    }
    Messwerte ergebnis() const;

private:
    // The column's distance from the start: its index, or round a periodic
    // grid the shorter way to column 0.
    int abstand(int spalte) const { return periodisch ? std::min(spalte, spalten - spalte) : spalte; }

    int spalten, zeilen;
    bool periodisch;
    Frontmethode methode;
    int weitester; // X's largest value: C - 1, or C / 2 round a periodic grid
    std::vector<std::int32_t> taus;
    std::vector<std::int32_t> erreichtJeAbstand; // territories ever infected, per distance
    std::vector<std::int32_t> zeilenJeAbstand;   // territories per distance
    std::vector<std::int32_t> infiziertJeAbstand; // infected now, per distance (scratch)
    std::vector<std::int32_t> ankunft;           // T_c: first step with X >= c, -1 before
    std::int32_t schritt = -1;                    // steps held so far less one
    int x = -1;                                   // X now
    int vorn = -1;                                // the furthest distance ever infected
    std::int64_t flaeche = 0;                     // territories ever infected
    std::optional<std::size_t> halb;              // first step with X at half the way
    std::vector<std::int32_t> hinten;             // y(t): infected behind the front (area: all)
    std::vector<std::int64_t> flaechen;           // A(t), for the area method only
};
