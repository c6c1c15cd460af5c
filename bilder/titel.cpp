/*
 * Builds the plain-text titles of plots. laufangabenVon gathers what is known about a model and
 * how its runs started, and einstellungen lists only what differs from the defaults. lauftitel and
 * ensembletitel put the seed or seed summary in front and append those settings.
 */
#include "titel.h"

#include "fuchsmodell.h"
#include "lauf.h"

#include <algorithm>

namespace bilder
{

Laufangaben laufangabenVon(const Fuchsmodell &m)
{
    Laufangaben a;
    // When parameterVon fails, parameter stays empty and einstellungen then says nothing about the
    // parameters.
    if (const Ergebnis<Modellparameter> p = parameterVon(m); p.gut())
        a.parameter = p.wert;
    a.spalten = m.spalten;
    a.zeilen = m.zeilen;
    return a;
}

Laufangaben laufangabenVon(const Anfang &a, const Fuchsmodell &m)
{
    Laufangaben l = laufangabenVon(m);
    // A saved state gives a history, a grid gives a start file, and any other start is marked
    // healthy exactly when no infected line is set.
    if (a.art == Anfang::Art::zustand)
        l.geschichte = Geschichte{a.zustand.saatzahl, a.zustand.schrittzahl};
    else if (a.art == Anfang::Art::gitter)
        l.startdatei = a.name;
    else
        l.gesund = !a.linie;
    return l;
}

std::string einstellungen(const Laufangaben &a)
{
    std::string t;
    // A start file is named in preference to a healthy start.
    if (!a.startdatei.empty())
        t += ", start " + a.startdatei;
    else if (a.gesund)
        t += ", start healthy";
    if (a.parameter) {
        const Modellparameter &p = *a.parameter;
        const Modellparameter v;
        // Appends only values that differ from a default-built Modellparameter: P of 300 against
        // another default gives ", P 300".
        const auto zahl = [&t](const char *name, int wert, int vorgabe) {
            if (wert != vorgabe)
                t += std::string(", ") + name + " " + std::to_string(wert);
        };
        zahl("P", p.p, v.p);
        zahl("Q", p.q, v.q);
        zahl("B", p.b, v.b);
        zahl("mig", p.mig, v.mig);
        zahl("maxdist", p.maxdist, v.maxdist);
        zahl("period", p.periode, v.periode);
        if (p.fern != v.fern)
            t += ", no long range";
        if (p.weg != v.weg)
            t += ", no way";
        if (p.periodisch != v.periodisch)
            t += ", periodic";
        if (p.wanderung != v.wanderung) {
            t += ", walk ";
            for (std::size_t k = 0; k < p.wanderung.size(); ++k)
                t += (k ? "," : "") + std::to_string(p.wanderung[k]);
        }
    }
    // 250 x 100 counts as the default extent and is left out, as is an unknown extent (0).
    if (a.spalten > 0 && a.zeilen > 0 && (a.spalten != 250 || a.zeilen != 100))
        t += ", " + std::to_string(a.spalten) + " x " + std::to_string(a.zeilen);
    return t;
}

std::string lauftitel(std::int64_t saat, const Laufangaben &a, std::optional<std::uint64_t> unterbrochenNach)
{
    std::string t = "seed " + std::to_string(saat);
    // A future needs both the history and the zukunft flag; a history alone is a continuation.
    if (a.geschichte && a.zukunft)
        t += " (future from step " + std::to_string(a.geschichte->schritt) + " of seed " +
             std::to_string(a.geschichte->saat) + ")";
    else if (a.geschichte)
        t += " (continued from step " + std::to_string(a.geschichte->schritt) + ")";
    if (unterbrochenNach)
        t += ", interrupted after step " + std::to_string(*unterbrochenNach);
    return t + einstellungen(a);
}

std::string laeufeUndSaaten(std::size_t anzahl, const std::vector<std::int64_t> &saaten)
{
    std::string t = std::to_string(anzahl) + (anzahl == 1 ? " run" : " runs");
    if (saaten.empty())
        return t;
    if (saaten.size() == 1)
        return t + ", seed " + std::to_string(saaten[0]);
    std::vector<std::int64_t> s = saaten;
    std::sort(s.begin(), s.end());
    // Duplicate seeds rule out both range forms.
    const bool doppelt = std::adjacent_find(s.begin(), s.end()) != s.end();
    // Where the sorted seeds break; a range wrapped past the last seed
    // breaks once, between its end at 1.. and its start ..2147483646.
    std::size_t luecken = 0, luecke = 0;
    // Counts the breaks in the sorted seeds and remembers the last one: 3, 4, 5, 9 has one break,
    // at i = 2.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i + 1] != s[i] + 1) {
            ++luecken;
            luecke = i;
        }
    if (!doppelt && luecken == 0)
        return t + ", seeds " + std::to_string(s.front()) + " to " + std::to_string(s.back());
    // A wrapped range starts after the break: {1, 2, 2147483645, 2147483646} breaks at i = 1 and
    // prints "2147483645 … 2".
    if (!doppelt && luecken == 1 && s.front() == 1 && s.back() == 2147483646)
        return t + ", seeds " + std::to_string(s[luecke + 1]) + " \u2026 " + std::to_string(s[luecke]) +
               " (wrapped)";
    // Otherwise the four smallest seeds are listed, followed by an ellipsis if there are more.
    constexpr std::size_t wenige = 4;
    t += ", seeds ";
    for (std::size_t i = 0; i < std::min(wenige, s.size()); ++i)
        t += (i ? ", " : "") + std::to_string(s[i]);
    return s.size() > wenige ? t + ", \u2026" : t;
}

std::string ensembletitel(std::size_t anzahl, const std::vector<std::int64_t> &saaten,
                          const std::optional<Laufangaben> &a)
{
    std::string t = laeufeUndSaaten(anzahl, saaten);
    if (!a)
        return t;
    // Only the history's step and seed are shown for an ensemble; the zukunft flag is not read
    // here.
    if (a->geschichte)
        t += ", futures from step " + std::to_string(a->geschichte->schritt) + " of seed " +
             std::to_string(a->geschichte->saat);
    return t + einstellungen(*a);
}

} // namespace bilder
