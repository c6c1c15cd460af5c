#include "ensemble.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace statistik {

namespace {

// Sums of squares of up to 2^31 counts below 2^31 need more than 64 bits.
__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

// At most this many runs, so that a step's sums of counts stay below 2^62
// and n * (sum of squares) below 2^124.
constexpr std::size_t hoechstlaeufe = std::numeric_limits<std::int32_t>::max();

// The quantiles of the CSV, as hundredths.
constexpr int quantile[] = {5, 25, 50, 75, 95};

// The p-quantile (p = hundertstel / 100) of n sorted counts, by linear
// interpolation between the order statistics around position (n - 1) * p,
// the default of R's quantile() and NumPy's percentile(). Position and
// interpolation are exact in integers: (n - 1) * hundertstel = 100 * lo + r
// and the share is 100 * (c[lo] * (100 - r) + c[lo + 1] * r) / (100 * T),
// every term below 2^53, so the share is rounded once, in the division.
// At r = 0 that is the same double as anteil(c[lo], T).
double quantil(const std::vector<std::int32_t> &sortiert, int hundertstel, std::int32_t gebiete)
{
    const std::int64_t position = static_cast<std::int64_t>(sortiert.size() - 1) * hundertstel;
    const std::size_t lo = static_cast<std::size_t>(position / 100);
    const std::int64_t r = position % 100;
    const std::int64_t unten = sortiert[lo];
    const std::int64_t oben = r == 0 ? unten : sortiert[lo + 1];
    const std::int64_t zaehler = 100 * (unten * (100 - r) + oben * r);
    return static_cast<double>(zaehler) / static_cast<double>(std::int64_t{100} * gebiete);
}

// Mean share: 100 * summe / (n * T), both exact integers, each turned into a
// double (rounded once if above 2^53) and divided.
double mittelwert(std::int64_t summe, std::int64_t n, std::int32_t gebiete)
{
    return static_cast<double>(int128{100} * summe) / static_cast<double>(n * gebiete);
}

std::string fehltext(const char *was)
{
    return std::string("ensemble: ") + was;
}

} // namespace

std::string ensemblekopf()
{
    return "step,runs,infected_mean,infected_sd,infected_min,infected_q05,infected_q25,infected_median,"
           "infected_q75,infected_q95,infected_max,healthy_mean,dead_mean,extinct_runs\n";
}

std::string ensemblezeile(const Schrittstatistik &s)
{
    // An undefined value (the spread of a single run; healthy and dead after
    // a run that stopped at extinction) is an empty field.
    const double unbekannt = std::nan("");
    std::string zeile = std::to_string(s.schritt) + ',' + std::to_string(s.laeufe);
    for (const double wert : {s.mittel, s.standardabweichung, s.minimum, s.q05, s.q25, s.median, s.q75, s.q95,
                              s.maximum, s.gesundTotBekannt ? s.gesundmittel : unbekannt,
                              s.gesundTotBekannt ? s.totmittel : unbekannt}) {
        zeile += ',';
        if (!std::isnan(wert))
            zeile += zahltext(wert);
    }
    zeile += ',';
    zeile += std::to_string(s.ausgestorben);
    zeile += '\n';
    return zeile;
}

std::uint64_t speicherbedarf(std::uint64_t laeufe, std::uint64_t laenge)
{
    // The counts, each run's length, two sums per step, and the sorted copy
    // of one step's counts while reading.
    const uint128 bytes = uint128{laeufe} * laenge * sizeof(std::int32_t) + uint128{laeufe} * sizeof(std::size_t)
                          + uint128{laenge} * 2 * sizeof(std::int64_t) + uint128{laeufe} * sizeof(std::int32_t);
    const std::uint64_t grenze = std::numeric_limits<std::uint64_t>::max();
    return bytes > grenze ? grenze : static_cast<std::uint64_t>(bytes);
}

Ensemble::Ensemble(std::size_t laeufe, std::size_t laenge, std::int64_t ersterschritt, std::int32_t gebiete)
    : m_laeufe(laeufe)
    , m_kapazitaet(laenge)
    , m_ersterschritt(ersterschritt)
    , m_gebiete(gebiete)
{
    if (laeufe > hoechstlaeufe)
        throw std::invalid_argument(fehltext("more than 2147483647 runs"));
    if (gebiete < 1)
        throw std::invalid_argument(fehltext("no territories"));
    if (ersterschritt < 0)
        throw std::invalid_argument(fehltext("negative first step"));
    if (laenge > 0
        && static_cast<std::uint64_t>(laenge - 1)
               > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - ersterschritt))
        throw std::invalid_argument(fehltext("step numbers beyond 2^63 - 1"));
    if (laenge > 0 && laeufe > m_infiziert.max_size() / laenge)
        throw std::length_error(fehltext("too many counts for the address space"));
    m_infiziert.resize(laeufe * laenge);
    m_laengen.resize(laeufe);
    // Value-initialised, that is zero.
    m_gesundsumme = std::vector<std::atomic<std::int64_t>>(laenge);
    m_totsumme = std::vector<std::atomic<std::int64_t>>(laenge);
}

void Ensemble::pruefen(const Zaehlung &z) const
{
    if (z.gesund < 0 || z.infiziert < 0 || z.tot < 0)
        throw std::invalid_argument(fehltext("negative count"));
    if (std::int64_t{z.gesund} + z.infiziert + z.tot != m_gebiete)
        throw std::invalid_argument(fehltext("counts do not add up to the territories"));
}

void Ensemble::eintragen(std::size_t lauf, const Zaehlung &z)
{
    if (lauf >= m_laeufe)
        throw std::invalid_argument(fehltext("run index out of range"));
    std::size_t &laenge = m_laengen[lauf];
    if (laenge >= m_kapazitaet)
        throw std::invalid_argument(fehltext("run longer than the room made for it"));
    pruefen(z);
    m_infiziert[lauf * m_kapazitaet + laenge] = z.infiziert;
    // Integer sums: any order of addition gives the same result.
    m_gesundsumme[laenge].fetch_add(z.gesund, std::memory_order_relaxed);
    m_totsumme[laenge].fetch_add(z.tot, std::memory_order_relaxed);
    ++laenge;
}

void Ensemble::eintragen(std::size_t lauf, const Lauf &l)
{
    if (lauf >= m_laeufe)
        throw std::invalid_argument(fehltext("run index out of range"));
    if (m_laengen[lauf] != 0)
        throw std::invalid_argument(fehltext("run entered twice"));
    if (l.ersterschritt != m_ersterschritt)
        throw std::invalid_argument(fehltext("run starts at another step"));
    if (l.gebiete != m_gebiete)
        throw std::invalid_argument(fehltext("run on another number of territories"));
    if (l.zaehlungen.size() > m_kapazitaet)
        throw std::invalid_argument(fehltext("run longer than the room made for it"));
    // All rows checked first, so that a bad run leaves no rows behind.
    for (const Zaehlung &z : l.zaehlungen)
        pruefen(z);
    for (const Zaehlung &z : l.zaehlungen)
        eintragen(lauf, z);
}

std::size_t Ensemble::laenge() const
{
    std::size_t laenge = m_laengen.empty() ? 0 : *std::max_element(m_laengen.begin(), m_laengen.end());
    const std::size_t ziel = std::min(m_ziel, m_kapazitaet);
    for (std::size_t k = 0; k < m_laeufe && laenge < ziel; ++k)
        if (ausgestorbenBeendet(k))
            laenge = ziel;
    return laenge;
}

namespace {

// One step's statistics from the counts of the runs that reach it, sorted
// here (the buffer is the caller's, so that reading all steps allocates it
// once).
Schrittstatistik berechnen(std::vector<std::int32_t> &werte, std::int64_t gesundsumme, std::int64_t totsumme,
                           std::int32_t gebiete)
{
    std::sort(werte.begin(), werte.end());
    const auto n = static_cast<std::int64_t>(werte.size());
    std::int64_t summe = 0;
    int128 quadratsumme = 0;
    std::int64_t ausgestorben = 0;
    for (const std::int32_t c : werte) {
        summe += c;
        quadratsumme += static_cast<int128>(std::int64_t{c} * c);
        ausgestorben += c == 0;
    }

    Schrittstatistik s;
    s.laeufe = n;
    s.mittel = mittelwert(summe, n, gebiete);
    // Sample standard deviation (divisor n - 1) from exact sums, undefined
    // for a single run:
    // n * sum(c^2) - (sum c)^2 is an exact integer, never negative, so
    // there is no cancellation; in double
    //   sd = 100 * sqrt(that / (n * (n - 1))) / T.
    if (n > 1) {
        const int128 abweichung = n * quadratsumme - int128{summe} * summe;
        const double varianz = static_cast<double>(abweichung) / (static_cast<double>(n) * static_cast<double>(n - 1));
        s.standardabweichung = 100.0 * std::sqrt(varianz) / gebiete;
    } else {
        s.standardabweichung = std::numeric_limits<double>::quiet_NaN();
    }
    s.minimum = anteil(werte.front(), gebiete);
    s.q05 = quantil(werte, quantile[0], gebiete);
    s.q25 = quantil(werte, quantile[1], gebiete);
    s.median = quantil(werte, quantile[2], gebiete);
    s.q75 = quantil(werte, quantile[3], gebiete);
    s.q95 = quantil(werte, quantile[4], gebiete);
    s.maximum = anteil(werte.back(), gebiete);
    s.gesundmittel = mittelwert(gesundsumme, n, gebiete);
    s.totmittel = mittelwert(totsumme, n, gebiete);
    s.ausgestorben = ausgestorben;
    return s;
}

} // namespace

Schrittstatistik Ensemble::statistik(std::size_t index) const
{
    if (index >= laenge())
        throw std::out_of_range(fehltext("no run reaches this step"));
    std::vector<std::int32_t> werte;
    return schrittstatistik(index, werte);
}

std::vector<Schrittstatistik> Ensemble::statistik() const
{
    std::vector<Schrittstatistik> alle;
    const std::size_t laenge = this->laenge();
    alle.reserve(laenge);
    std::vector<std::int32_t> werte;
    for (std::size_t i = 0; i < laenge; ++i)
        alle.push_back(schrittstatistik(i, werte));
    return alle;
}

Schrittstatistik Ensemble::schrittstatistik(std::size_t index, std::vector<std::int32_t> &werte) const
{
    werte.clear();
    werte.reserve(m_laeufe);
    std::size_t bekannt = 0;
    for (std::size_t k = 0; k < m_laeufe; ++k)
        if (m_laengen[k] > index) {
            werte.push_back(m_infiziert[k * m_kapazitaet + index]);
            ++bekannt;
        } else if (ausgestorbenBeendet(k)) {
            werte.push_back(0);
        }
    Schrittstatistik s = berechnen(werte, m_gesundsumme[index].load(std::memory_order_relaxed),
                                   m_totsumme[index].load(std::memory_order_relaxed), m_gebiete);
    s.gesundTotBekannt = bekannt == werte.size();
    s.schritt = m_ersterschritt + static_cast<std::int64_t>(index);
    return s;
}

} // namespace statistik
