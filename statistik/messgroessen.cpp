/*
 * Turns a run's measures into summary-file fields, reads those fields back from a summary file,
 * and condenses many runs into ensemble measures. messfelder and messzeile write the columns named
 * by messungenSpalten in that order, and summeLesen finds them again by name and parses the front
 * speed and the period. ensembleMessen takes one Laufmessung per run. It gives a Student-t
 * confidence interval for the mean front speed and the median period. Through kaplanMeier it also
 * gives the step by which half the runs are estimated to have died out, with runs still infected
 * counted as censored at their last step.
 */
#include "messgroessen.h"

#include "laufzaehlung.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace statistik {

namespace {

template <typename T> std::string feld(const std::optional<T> &w)
{
    if (!w)
        return {};
    if constexpr (std::is_integral_v<T>)
        return std::to_string(*w);
    else
        return zahltext(*w);
}

// The shortest text that reads back as the same double: the ensemble from
// summary files must equal the one computed from the runs themselves.
std::string genau(const std::optional<double> &w)
{
    if (!w)
        return {};
    char puffer[32];
    // Without a format or precision, to_chars writes the shortest form that reads back exactly,
    // whereas zahltext cuts to six significant digits.
    const auto e = std::to_chars(puffer, puffer + sizeof puffer, *w);
    return std::string(puffer, e.ptr);
}

// Takes its argument by value, so sorting leaves the caller's vector alone; an even count averages
// the two middle values (1, 4, 6, 9 gives 5). ensembleMessen calls it only with at least one
// value.
double median(std::vector<double> w)
{
    std::sort(w.begin(), w.end());
    const std::size_t n = w.size();
    return n % 2 ? w[n / 2] : (w[n / 2 - 1] + w[n / 2]) / 2;
}

// One CSV line split into fields, double-quoted ones unquoted.
std::vector<std::string> csvZerlegen(std::string_view zeile)
{
    // Starts with one empty field, so an empty line gives one empty field and n commas give n + 1
    // fields.
    std::vector<std::string> felder(1);
    bool zitat = false;
    for (std::size_t i = 0; i < zeile.size(); ++i) {
        const char c = zeile[i];
        if (zitat) {
            // Inside quotes a doubled quote is a literal quote and a single one ends quoting, so
            // a,"b,""c" splits into a and b,"c; a quote outside quotes only switches quoting on
            // and is itself dropped.
            if (c == '"' && i + 1 < zeile.size() && zeile[i + 1] == '"')
                felder.back() += '"', ++i;
            else if (c == '"')
                zitat = false;
            else
                felder.back() += c;
        } else if (c == '"') {
            zitat = true;
        } else if (c == ',') {
            felder.emplace_back();
        } else {
            felder.back() += c;
        }
    }
    return felder;
}

bool zahlLesen(const std::string &text, double &wert)
{
    const char *ende = text.data() + text.size();
    const auto e = std::from_chars(text.data(), ende, wert);
    // The whole text must be consumed and the value finite, so empty text, trailing bytes, inf and
    // nan are refused.
    return e.ec == std::errc() && e.ptr == ende && std::isfinite(wert);
}

// The regularised incomplete beta function I_x(a, b) by its continued
// fraction (modified Lentz), on the side of x where it converges fast.
double unvollstaendigeBeta(double x, double a, double b)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    // Uses I_x(a, b) = 1 - I_{1-x}(b, a), so the fraction is always evaluated with x at or below
    // (a + 1) / (a + b + 2).
    if (x > (a + 1) / (a + b + 2))
        return 1 - unvollstaendigeBeta(1 - x, b, a);
    const double klein = 1e-300;
    // The prefactor x^a (1 - x)^b / (a B(a, b)) is computed through logarithms, so large a and b
    // do not overflow the gamma functions.
    const double vorn = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x)
                                 + b * std::log1p(-x)) / a;
    // f starts at 1 and the i = 0 term has numerator 1, so f becomes 1 plus the continued
    // fraction; the return value subtracts that 1 again.
    double f = 1, c = 1, d = 0;
    for (int i = 0; i <= 400; ++i) {
        const int m = i / 2;
        double zaehler;
        if (i == 0)
            zaehler = 1;
        else if (i % 2 == 0)
            zaehler = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
        else
            zaehler = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 + zaehler * d;
        // klein keeps d and c away from zero, so the reciprocal and the quotient stay finite.
        d = std::fabs(d) < klein ? klein : d;
        d = 1 / d;
        c = 1 + zaehler / c;
        c = std::fabs(c) < klein ? klein : c;
        const double schritt = c * d;
        f *= schritt;
        // Stops once a factor changes f by less than about 1e-15, or after 401 terms.
        if (std::fabs(1 - schritt) < 1e-15)
            break;
    }
    return vorn * (f - 1);
}

// Student's t distribution function.
double tVerteilung(double t, double df)
{
    // With x = df / (df + t^2), half of I_x(df/2, 1/2) is the probability that T exceeds |t|; the
    // sign of t picks the lower or the upper tail.
    const double ende = 0.5 * unvollstaendigeBeta(df / (df + t * t), df / 2, 0.5);
    return t >= 0 ? 1 - ende : ende;
}

} // namespace

std::string messungenSpalten()
{
    return "front_method,front_speed,front_km_per_year,front_reached,lead_columns,period_steps,period_years,"
           "outbreaks,outbreak_interval_steps,fadeout_share";
}

std::vector<std::string> messfelder(const Messwerte &w, const Skala &s)
{
    std::vector<std::string> f;
    f.push_back(w.methode == Frontmethode::linie ? "line" : "area");
    // Speed and period are written exactly, so a summary read back yields the same doubles; the
    // converted and remaining columns use six digits.
    f.push_back(genau(w.geschwindigkeit));
    f.push_back(w.geschwindigkeit ? zahltext(s.kmJeJahr(*w.geschwindigkeit)) : "");
    f.push_back(zahltext(w.erreicht));
    f.push_back(feld(w.vorsprung));
    f.push_back(genau(w.periode));
    f.push_back(w.periode ? zahltext(s.jahre(*w.periode)) : "");
    f.push_back(std::to_string(w.ausbrueche));
    f.push_back(feld(w.ausbruchsabstand));
    f.push_back(feld(w.erloeschensanteil));
    return f;
}

std::string messzeile(const std::vector<std::string> &felder)
{
    std::string z;
    // Always writes messspaltenAnzahl fields, leaving missing ones empty and dropping extras, so a
    // run without measures still matches the header.
    for (std::size_t i = 0; i < messspaltenAnzahl; ++i) {
        if (i)
            z += ',';
        if (i < felder.size())
            z += felder[i];
    }
    return z;
}

Laufmessung laufmessung(const Messwerte &w, const Laufzusammenfassung &s)
{
    Laufmessung l;
    l.geschwindigkeit = w.geschwindigkeit;
    l.periode = w.periode;
    // A run without an extinction step leaves ausgestorben empty and counts as still infected at
    // letzterSchritt.
    if (s.ausgestorbenbei() >= 0)
        l.ausgestorben = s.ausgestorbenbei();
    l.letzterSchritt = s.letzterschritt();
    return l;
}

bool istSummenkopf(std::string_view ersteZeile)
{
    constexpr std::string_view anfang = "seed,extinct_step,";
    return ersteZeile.substr(0, anfang.size()) == anfang;
}

Summenlesung summeLesen(std::string_view text, const std::string &name)
{
    Summenlesung s;
    const auto fehler = [&](const std::string &was) {
        s.fehler = name + ": " + was;
        return s;
    };
    const std::size_t ende = text.find('\n');
    // The header line must end in '\n' and begin with seed,extinct_step,.
    if (ende == std::string_view::npos || !istSummenkopf(text.substr(0, ende)))
        return fehler("line 1: expected a run summary's header (seed,extinct_step,...)");
    const std::vector<std::string> kopf = csvZerlegen(text.substr(0, ende));
    std::string_view rest = text.substr(ende + 1);
    // One trailing '\n' is allowed; any other line end left over means more than one row.
    if (!rest.empty() && rest.back() == '\n')
        rest.remove_suffix(1);
    if (rest.empty() || rest.find('\n') != std::string_view::npos)
        return fehler("expected one row after the header");
    const std::vector<std::string> zeile = csvZerlegen(rest);
    if (zeile.size() != kopf.size())
        return fehler("line 2: " + std::to_string(zeile.size()) + " fields, the header has "
                      + std::to_string(kopf.size()));
    const std::vector<std::string> spalten = csvZerlegen(messungenSpalten());
    // Columns are found by name, so the header may order or add columns freely; s.felder ends up
    // in messungenSpalten order.
    for (const std::string &spalte : spalten) {
        const auto i = std::find(kopf.begin(), kopf.end(), spalte);
        if (i == kopf.end())
            return fehler("line 1: no column " + spalte + " (written before the runner had measures?)");
        s.felder.push_back(zeile[static_cast<std::size_t>(i - kopf.begin())]);
    }
    // Indices 1 and 5 are front_speed and period_steps in messungenSpalten order; an empty field
    // leaves the value unset instead of failing.
    for (const auto &[index, ziel] : {std::pair{1, &s.geschwindigkeit}, std::pair{5, &s.periode}}) {
        const std::string &t = s.felder[static_cast<std::size_t>(index)];
        double wert = 0;
        if (t.empty())
            continue;
        if (!zahlLesen(t, wert))
            return fehler("line 2: " + spalten[static_cast<std::size_t>(index)] + " '" + t + "' is not a number");
        *ziel = wert;
    }
    return s;
}

double tQuantil(double p, double df)
{
    if (p == 0.5)
        return 0;
    if (p < 0.5)
        return -tQuantil(1 - p, df);
    double unten = 0, oben = 1;
    // Doubles the upper bound until it reaches the quantile: for p = 0.975 and df = 4, whose
    // quantile is about 2.78, it tries 1, 2 and stops at 4.
    while (tVerteilung(oben, df) < p && oben < 1e300)
        oben *= 2;
    // Bisection to the last bit: a few hundred evaluations, once per ensemble.
    for (int i = 0; i < 2000; ++i) {
        const double mitte = unten + (oben - unten) / 2;
        // Stops once no double lies strictly between the bounds.
        if (mitte <= unten || mitte >= oben)
            break;
        (tVerteilung(mitte, df) < p ? unten : oben) = mitte;
    }
    return unten + (oben - unten) / 2;
}

std::vector<Ueberlebenspunkt> kaplanMeier(const std::vector<Laufmessung> &laeufe, std::int64_t erster)
{
    // A run's observation ends at its extinction step, or at its last step if it never died out;
    // the curve spans erster to the latest such end and is empty if none reaches erster.
    std::int64_t letzter = erster - 1;
    for (const Laufmessung &l : laeufe)
        letzter = std::max(letzter, l.ausgestorben.value_or(l.letzterSchritt));
    const std::size_t n = static_cast<std::size_t>(letzter - erster + 1);
    // Per step: the runs whose observation ends there, and of them the extinct.
    std::vector<std::int64_t> enden(n), tode(n);
    for (const Laufmessung &l : laeufe) {
        const std::int64_t e = l.ausgestorben.value_or(l.letzterSchritt);
        // Runs ending before erster are left out of both the counts and the at-risk total.
        if (e < erster)
            continue;
        ++enden[static_cast<std::size_t>(e - erster)];
        if (l.ausgestorben)
            ++tode[static_cast<std::size_t>(e - erster)];
    }
    std::vector<Ueberlebenspunkt> kurve(n);
    std::int64_t gefaehrdet = 0;
    for (const std::int64_t e : enden)
        gefaehrdet += e;
    double s = 1;
    // Product-limit estimate: each step multiplies survival by one minus the share of at-risk runs
    // that died out there, and runs whose observation ended there leave the risk set afterwards.
    // From erster 1, runs extinct at 2 and 3 and still infected at 3 and 5 give at risk 4, 4, 3,
    // 1, 1 and survival 1, 0.75, 0.5, 0.5, 0.5.
    for (std::size_t i = 0; i < n; ++i) {
        // Once no run is at risk, survival stays as it was instead of dividing by zero.
        if (gefaehrdet > 0)
            s *= 1 - static_cast<double>(tode[i]) / static_cast<double>(gefaehrdet);
        kurve[i] = {erster + static_cast<std::int64_t>(i), gefaehrdet, s};
        gefaehrdet -= enden[i];
    }
    return kurve;
}

std::string ueberlebenText(const std::vector<Ueberlebenspunkt> &kurve)
{
    std::string t = "step,at_risk,surviving\n";
    for (const Ueberlebenspunkt &p : kurve)
        t += std::to_string(p.schritt) + ',' + std::to_string(p.gefaehrdet) + ',' + zahltext(p.ueberlebend) + '\n';
    return t;
}

Ensemblemessung ensembleMessen(const std::vector<Laufmessung> &laeufe, std::int64_t erster)
{
    Ensemblemessung e;
    e.erster = erster;
    e.laeufe = static_cast<std::int64_t>(laeufe.size());
    if (laeufe.empty())
        return e;
    std::vector<double> v, p;
    std::int64_t anhaltend = 0;
    for (const Laufmessung &l : laeufe) {
        if (l.geschwindigkeit)
            v.push_back(*l.geschwindigkeit);
        if (l.periode)
            p.push_back(*l.periode);
        anhaltend += !l.ausgestorben;
    }
    const double n = static_cast<double>(laeufe.size());
    // Runs without a front speed count as stalled.
    e.stockend = static_cast<double>(laeufe.size() - v.size()) / n;
    e.anhaltend = static_cast<double>(anhaltend) / n;
    if (v.size() >= 2) {
        double mittel = 0;
        for (const double x : v)
            mittel += x;
        mittel /= static_cast<double>(v.size());
        double quadrate = 0;
        for (const double x : v)
            quadrate += (x - mittel) * (x - mittel);
        const double k = static_cast<double>(v.size());
        // Half-width of the 95% interval: the 0.975 t quantile with k - 1 degrees of freedom times
        // the sample standard deviation over sqrt(k); with fewer than two speeds the mean and
        // bounds stay unset.
        const double halb = tQuantil(0.975, k - 1) * std::sqrt(quadrate / (k - 1)) / std::sqrt(k);
        e.mittel = mittel;
        e.untereGrenze = mittel - halb;
        e.obereGrenze = mittel + halb;
    }
    e.periodenlaeufe = static_cast<std::int64_t>(p.size());
    if (!p.empty())
        e.periodenmedian = median(p);
    // The median extinction step is the first step where estimated survival is 0.5 or less, step 3
    // in the kaplanMeier example; it stays unset if survival never falls that far.
    for (const Ueberlebenspunkt &u : kaplanMeier(laeufe, erster))
        if (u.ueberlebend <= 0.5) {
            e.aussterbemedian = u.schritt;
            break;
        }
    return e;
}

std::string ensemblemessungKopf()
{
    return "runs,front_speed_mean,front_speed_ci_low,front_speed_ci_high,front_km_per_year_mean,"
           "front_km_per_year_ci_low,front_km_per_year_ci_high,stalled_share,period_steps_median,"
           "period_years_median,period_runs,persisting_share,extinct_step_median,extinct_years_median\n";
}

std::string messwertText(const std::optional<double> &w) { return feld(w); }

std::string ensemblemessungZeile(const Ensemblemessung &e, const Skala &s)
{
    // Converts the mean and both bounds to km per year separately, each empty when unset.
    const auto km = [&s](const std::optional<double> &v) { return v ? zahltext(s.kmJeJahr(*v)) : std::string(); };
    std::string z = std::to_string(e.laeufe);
    for (const std::string &f :
         {feld(e.mittel), feld(e.untereGrenze), feld(e.obereGrenze), km(e.mittel), km(e.untereGrenze),
          km(e.obereGrenze), e.laeufe ? zahltext(e.stockend) : std::string(), feld(e.periodenmedian),
          e.periodenmedian ? zahltext(s.jahre(*e.periodenmedian)) : std::string(), std::to_string(e.periodenlaeufe),
          e.laeufe ? zahltext(e.anhaltend) : std::string(), feld(e.aussterbemedian),
          e.aussterbemedian ? zahltext(s.jahre(static_cast<double>(*e.aussterbemedian - e.erster))) : std::string()})
        z += ',' + f;
    return z + '\n';
}

} // namespace statistik
