#include "feldmessung.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

double median(std::vector<double> w)
{
    std::sort(w.begin(), w.end());
    const std::size_t n = w.size();
    return n % 2 ? w[n / 2] : (w[n / 2 - 1] + w[n / 2]) / 2;
}

// Peaks of g with a topographic prominence of at least a quarter of g's
// range: the peak's height above the higher of the two lowest points
// between it and the nearest higher ground on either side (or the end).
// A plateau is one peak, at its first step; the ends are no peaks.
std::vector<std::size_t> spitzen(const std::vector<std::int64_t> &g)
{
    std::vector<std::size_t> p;
    if (g.size() < 3)
        return p;
    const auto [kleinster, groesster] = std::minmax_element(g.begin(), g.end());
    const std::int64_t spanne = *groesster - *kleinster;
    if (spanne == 0)
        return p;
    for (std::size_t i = 1; i + 1 < g.size(); ++i) {
        if (g[i] <= g[i - 1])
            continue;
        std::size_t j = i;
        while (j + 1 < g.size() && g[j + 1] == g[i])
            ++j;
        if (j + 1 == g.size() || g[j + 1] > g[i]) {
            i = j;
            continue;
        }
        std::int64_t links = g[i], rechts = g[i];
        for (std::size_t k = i; k-- > 0 && g[k] <= g[i];)
            links = std::min(links, g[k]);
        for (std::size_t k = j + 1; k < g.size() && g[k] <= g[i]; ++k)
            rechts = std::min(rechts, g[k]);
        // Prominence >= range / 4, in integers.
        if (4 * (g[i] - std::max(links, rechts)) >= spanne)
            p.push_back(i);
        i = j;
    }
    return p;
}

// The discrete Fourier transform in place (its inverse unscaled), radix 2:
// the size must be a power of two.
void fourier(std::vector<std::complex<double>> &a, bool rueckwaerts)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    std::vector<std::complex<double>> drehung(n / 2);
    for (std::size_t j = 0; j < n / 2; ++j)
        drehung[j] = std::polar(1.0, (rueckwaerts ? 2 : -2) * M_PI * static_cast<double>(j) / static_cast<double>(n));
    for (std::size_t laenge = 2; laenge <= n; laenge *= 2)
        for (std::size_t i = 0; i < n; i += laenge)
            for (std::size_t j = 0; j < laenge / 2; ++j) {
                const std::complex<double> u = a[i + j];
                const std::complex<double> v = a[i + j + laenge / 2] * drehung[j * (n / laenge)];
                a[i + j] = u + v;
                a[i + j + laenge / 2] = u - v;
            }
}

} // namespace

std::optional<double> steigung(const std::vector<double> &x, const std::vector<double> &y)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return std::nullopt;
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    if (sxx == 0)
        return std::nullopt;
    return sxy / sxx;
}

std::optional<double> periodeSchaetzen(const std::vector<double> &reihe)
{
    const std::size_t n = reihe.size();
    if (n < 8)
        return std::nullopt;
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = static_cast<double>(i);
    const double b = *steigung(t, reihe);
    double mittel = 0;
    for (std::size_t i = 0; i < n; ++i)
        mittel += reihe[i] - b * t[i];
    mittel /= static_cast<double>(n);
    std::vector<double> e(n);
    double summe = 0;
    for (std::size_t i = 0; i < n; ++i) {
        e[i] = reihe[i] - b * t[i] - mittel;
        summe += e[i] * e[i];
    }
    if (summe <= 0)
        return std::nullopt;
    // Every lag's sum of products at once through the Fourier transform
    // (zero-padded, so nothing wraps round): a run of a million steps costs
    // a fraction of a second, where the sums one by one could take minutes.
    std::size_t groesse = 1;
    while (groesse < 2 * n)
        groesse *= 2;
    std::vector<std::complex<double>> f(groesse);
    for (std::size_t i = 0; i < n; ++i)
        f[i] = e[i];
    fourier(f, false);
    for (std::complex<double> &z : f)
        z = std::norm(z);
    fourier(f, true);
    const std::vector<double> r = [&] {
        std::vector<double> w(n / 4 + 2);
        // Each lag's mean product over its own pairs: the usual divisor N
        // would weigh long lags down by (N - k) / N and pull a maximum a
        // few per cent short of the period.
        for (std::size_t l = 0; l < w.size() && l < n; ++l)
            w[l] = f[l].real() / static_cast<double>(groesse) / static_cast<double>(n - l) / (summe / static_cast<double>(n));
        return w;
    }();
    const auto korrelation = [&r](std::size_t k) { return r[k]; };
    const std::size_t hoechste = n / 4; // four periods at least
    std::size_t k = 1;
    while (k <= hoechste && korrelation(k) > 0)
        ++k;
    // The first maximum above zero: noise makes small wiggles in the trough.
    for (++k; k <= hoechste; ++k) {
        if (korrelation(k) <= 0 || korrelation(k) < korrelation(k - 1) || korrelation(k) <= korrelation(k + 1))
            continue;
        if (korrelation(k) <= 2 / std::sqrt(static_cast<double>(n)))
            return std::nullopt;
        const double a = korrelation(k - 1), m = korrelation(k), c = korrelation(k + 1);
        const double krumm = a - 2 * m + c;
        const double p = static_cast<double>(k) + (krumm < 0 ? (a - c) / (2 * krumm) : 0.0);
        if (static_cast<double>(n) < 4 * p)
            return std::nullopt;
        return p;
    }
    return std::nullopt;
}

Wiederkehr wiederkehrMessen(const std::vector<std::int32_t> &y, std::size_t ab)
{
    Wiederkehr w;
    const std::size_t n = y.size();
    if (n < 8)
        return w;
    // Five times the centred moving mean, at t = 2 .. n - 3: exact integers.
    const auto fuenf = [&y](std::size_t t) {
        return std::int64_t{y[t - 2]} + y[t - 1] + y[t] + y[t + 1] + y[t + 2];
    };
    for (std::size_t t = std::max<std::size_t>(ab, 3); t + 4 <= n; ++t)
        if (fuenf(t - 1) > fuenf(t) && fuenf(t) <= fuenf(t + 1)) {
            w.t0 = t;
            break;
        }
    if (!w.t0)
        return w;
    const std::size_t t0 = *w.t0;

    std::vector<double> reihe;
    reihe.reserve(n - t0);
    std::size_t ohne = 0;
    for (std::size_t t = t0; t < n; ++t) {
        reihe.push_back(std::log1p(static_cast<double>(y[t])));
        ohne += y[t] == 0;
    }
    w.periode = periodeSchaetzen(reihe);
    w.erloeschensanteil = static_cast<double>(ohne) / static_cast<double>(n - t0);

    std::vector<std::int64_t> geglaettet;
    for (std::size_t t = t0; t + 3 <= n; ++t)
        geglaettet.push_back(fuenf(t));
    const std::vector<std::size_t> p = spitzen(geglaettet);
    w.ausbrueche = static_cast<int>(p.size());
    if (p.size() >= 2) {
        std::vector<double> abstaende;
        for (std::size_t i = 1; i < p.size(); ++i)
            abstaende.push_back(static_cast<double>(p[i] - p[i - 1]));
        w.ausbruchsabstand = median(abstaende);
    }
    return w;
}

Messung::Messung(const Fuchsmodell &m, Frontmethode methode)
    : spalten(m.spalten), zeilen(m.zeilen), periodisch(m.periodisch), methode(methode),
      weitester(m.periodisch ? m.spalten / 2 : m.spalten - 1),
      taus(static_cast<std::size_t>(m.spalten) * static_cast<std::size_t>(m.zeilen), -1),
      erreichtJeAbstand(static_cast<std::size_t>(weitester) + 1), zeilenJeAbstand(erreichtJeAbstand.size()),
      infiziertJeAbstand(erreichtJeAbstand.size()), ankunft(erreichtJeAbstand.size(), -1)
{
    for (int c = 0; c < spalten; ++c)
        zeilenJeAbstand[static_cast<std::size_t>(abstand(c))] += zeilen;
}

bool Messung::festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &)
{
    ++schritt;
    std::fill(infiziertJeAbstand.begin(), infiziertJeAbstand.end(), 0);
    int **const g = m.aktuell();
    // One pass of comparisons and selects, which vectorise like the count.
    for (int c = 0; c < spalten; ++c) {
        const int *const s = g[c];
        std::int32_t *const t = &taus[static_cast<std::size_t>(c) * static_cast<std::size_t>(zeilen)];
        std::int32_t neu = 0, infiziert = 0;
        for (int y = 0; y < zeilen; ++y) {
            const std::int32_t ist = s[y] == Fuchsmodell::infiziert;
            const std::int32_t erst = ist & (t[y] < 0);
            t[y] = erst ? schritt : t[y];
            neu += erst;
            infiziert += ist;
        }
        const std::size_t d = static_cast<std::size_t>(abstand(c));
        infiziertJeAbstand[d] += infiziert;
        if (neu > 0) {
            erreichtJeAbstand[d] += neu;
            flaeche += neu;
            vorn = std::max(vorn, static_cast<int>(d));
        }
    }
    // X only moves forward: the shares only grow.
    int d = x + 1;
    while (d <= weitester && 2 * std::int64_t{erreichtJeAbstand[static_cast<std::size_t>(d)]}
                                  >= zeilenJeAbstand[static_cast<std::size_t>(d)])
        ++d;
    for (int c = x + 1; c < d; ++c)
        ankunft[static_cast<std::size_t>(c)] = schritt;
    x = d - 1;
    const int mitte = periodisch ? spalten / 2 / 2 : spalten / 2;
    if (!halb && x >= mitte)
        halb = static_cast<std::size_t>(schritt);

    std::int32_t y = 0;
    if (methode == Frontmethode::linie) {
        for (int e = 0; e <= x; ++e)
            y += infiziertJeAbstand[static_cast<std::size_t>(e)];
    } else {
        for (const std::int32_t i : infiziertJeAbstand)
            y += i;
        flaechen.push_back(flaeche);
    }
    hinten.push_back(y);
    return true;
}

void Messung::auffuellen(std::uint64_t schritte)
{
    while (hinten.size() < schritte + 1) {
        hinten.push_back(0);
        if (methode == Frontmethode::flaeche)
            flaechen.push_back(flaeche);
    }
}

Messwerte Messung::ergebnis() const
{
    Messwerte w;
    w.methode = methode;
    // No half way: no recurrence (the search starts past the series' end).
    std::size_t ab = halb ? *halb : hinten.size();
    if (methode == Frontmethode::linie) {
        // The columns between 10 % and 90 % of the way, leaving the start's
        // transient and the far edge out.
        const int weg = periodisch ? spalten / 2 : spalten;
        const int von = (weg + 9) / 10, bis = 9 * weg / 10;
        if (x >= bis && von < bis) {
            std::vector<double> t, c;
            for (int s = von; s <= bis; ++s) {
                t.push_back(ankunft[static_cast<std::size_t>(s)]);
                c.push_back(s);
            }
            w.geschwindigkeit = steigung(t, c);
        }
        w.erreicht = x;
        w.vorsprung = vorn - x;
    } else if (!flaechen.empty()) {
        const auto radius = [](std::int64_t a) { return std::sqrt(static_cast<double>(a) / M_PI); };
        const double ende = radius(flaechen.back());
        std::vector<double> t, r;
        ab = hinten.size();
        for (std::size_t s = 0; s < flaechen.size(); ++s) {
            const double rs = radius(flaechen[s]);
            if (rs >= 0.1 * ende && rs <= 0.9 * ende) {
                t.push_back(static_cast<double>(s));
                r.push_back(rs);
            }
            if (ab == hinten.size() && rs >= 0.5 * ende && ende > 0)
                ab = s;
        }
        w.geschwindigkeit = steigung(t, r);
        w.erreicht = ende;
    }
    const Wiederkehr k = wiederkehrMessen(hinten, ab);
    w.periode = k.periode;
    w.ausbrueche = k.ausbrueche;
    w.ausbruchsabstand = k.ausbruchsabstand;
    w.erloeschensanteil = k.erloeschensanteil;
    return w;
}
