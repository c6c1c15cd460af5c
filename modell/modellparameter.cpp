/*
 * Converts model parameters between the model's doubles and the whole per mille of
 * Modellparameter, checks their ranges, and applies a run's given values. parameterfelder is the
 * one table that ties each key to a getter and setter. parameterfeld and Parametereingabe::setzen
 * store values by a field's index in that table, and parameterAnwenden finds them again by the
 * same index. parameterVon reads a model back and refuses any probability that is not exactly a
 * whole per mille. parameterSetzen stores values directly, while parameterAnwenden goes through
 * the model's setters so that their corrections happen and are reported.
 */
#include "modellparameter.h"

#include "fuchsmodell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// The names are in the order of wanderungaendern's arguments: wandernamen[i] names wanderung[i].
const char *const wandernamen[7] = {"walk past",     "walk end",         "walk left",    "walk right",
                                    "walk straight", "walk end healthy", "walk end dead"};

std::string ausserhalb(const char *name, long long v, Bereich r)
{
    // For example ausserhalb("p", 1200, promille) gives "p 1200 is outside 0 to 1000".
    return std::string(name) + " " + std::to_string(v) + " is outside " + std::to_string(r.kleinster) +
           " to " + std::to_string(r.groesster);
}

std::string dezimal(double d)
{
    char text[32];
    // Seventeen significant digits tell any two doubles apart, so the message shows the value that
    // was actually held.
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

bool bitgleich(double a, double b)
{
    // This compares bits, not values: -0.0 and 0.0 differ here although they compare equal with
    // ==.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The whole per mille v with v * 0.001 == d bit for bit, or a message.
std::string promilleVon(double d, const char *name, int &v)
{
    // Half a per mille of slack on each side lets values that round to 0 or 1000 through to the
    // exact test below.
    if (!(d >= -0.0005 && d <= 1.0005)) // also NaN
        return std::string(name) + " " + dezimal(d) + " is not a probability";
    v = static_cast<int>(std::lround(d * 1000));
    // For example 0.4003 rounds to 400 and fails, since 400 * 0.001 is not 0.4003. -0.0 rounds to
    // 0 and also fails, since 0 * 0.001 is +0.0.
    if (!bitgleich(v * 0.001, d))
        return std::string(name) + " " + dezimal(d) + " is not a whole number of per mille";
    return {};
}

std::string bereichPruefen(const Modellparameter &m)
{
    const struct {
        const char *name;
        int wert;
        Bereich bereich;
    } werte[] = {
        {"p", m.p, bereiche::promille},
        {"q", m.q, bereiche::promille},
        {"b", m.b, bereiche::promille},
        {"mig", m.mig, bereiche::mig},
        {"maxdist", m.maxdist, bereiche::maxdist},
        {"period", m.periode, bereiche::periode},
    };
    // The first value out of range wins, in the table's order and then the walk's seven. The three
    // switches are bools, so they need no check.
    for (const auto &w : werte)
        if (!w.bereich.enthaelt(w.wert))
            return ausserhalb(w.name, w.wert, w.bereich);
    for (int i = 0; i < 7; ++i)
        if (!bereiche::promille.enthaelt(m.wanderung[i]))
            return ausserhalb(wandernamen[i], m.wanderung[i], bereiche::promille);
    return {};
}

} // namespace

bool Modellparameter::operator==(const Modellparameter &o) const
{
    return p == o.p && q == o.q && b == o.b && mig == o.mig && maxdist == o.maxdist && periode == o.periode &&
           fern == o.fern && weg == o.weg && periodisch == o.periodisch && wanderung == o.wanderung;
}

std::string parameterPruefen(const Modellparameter &m)
{
    if (std::string f = bereichPruefen(m); !f.empty())
        return f;
    // This runs only after every single range has passed. For example b 800 with q 250 reports
    // 1050 per mille.
    if (m.b + m.q > 1000)
        return "b " + std::to_string(m.b) + " with q " + std::to_string(m.q) + " makes " +
               std::to_string(m.b + m.q) + " per mille, expected at most 1000";
    return {};
}

Ergebnis<Modellparameter> parameterVon(const Fuchsmodell &m)
{
    Ergebnis<Modellparameter> e;
    Modellparameter &w = e.wert;
    const struct {
        const char *name;
        double wert;
        int *ziel;
    } wahrscheinlichkeiten[] = {
        {"p", m.p, &w.p},
        {"q", m.q, &w.q},
        {"b", m.b, &w.b},
        {wandernamen[0], m.pvorbei, &w.wanderung[0]},
        {wandernamen[1], m.pend, &w.wanderung[1]},
        {wandernamen[2], m.plinks, &w.wanderung[2]},
        {wandernamen[3], m.prechts, &w.wanderung[3]},
        {wandernamen[4], m.pgerade, &w.wanderung[4]},
        {wandernamen[5], m.pendeH, &w.wanderung[5]},
        {wandernamen[6], m.pendeE, &w.wanderung[6]},
    };
    // The first probability that is not exact ends the read with failure, and nothing after it is
    // converted.
    for (const auto &z : wahrscheinlichkeiten)
        if (std::string f = promilleVon(z.wert, z.name, *z.ziel); !f.empty())
            return Ergebnis<Modellparameter>::misslungen(f);
    w.mig = m.mig;
    w.maxdist = m.maxdist;
    w.periode = m.wanderperiode;
    w.fern = m.fern;
    w.weg = m.wegmitmodellierensoll;
    w.periodisch = m.periodisch;
    // A range failure goes into fehler with wert still filled in, so a caller sees both the values
    // and the message.
    e.fehler = bereichPruefen(w);
    return e;
}

const std::array<Parameterfeld, anzahlParameterfelder> &parameterfelder()
{
    using M = Modellparameter;
    // The table is built once, on first use. Its order fixes each field's index, which
    // Parametereingabe::werte and gegeben below share.
    static const std::array<Parameterfeld, anzahlParameterfelder> felder = {{
        {&parameter::p, [](const M &m) { return m.p; }, [](M &m, int v) { m.p = v; }},
        {&parameter::q, [](const M &m) { return m.q; }, [](M &m, int v) { m.q = v; }},
        {&parameter::b, [](const M &m) { return m.b; }, [](M &m, int v) { m.b = v; }},
        {&parameter::mig, [](const M &m) { return m.mig; }, [](M &m, int v) { m.mig = v; }},
        {&parameter::maxdist, [](const M &m) { return m.maxdist; }, [](M &m, int v) { m.maxdist = v; }},
        {&parameter::periode, [](const M &m) { return m.periode; }, [](M &m, int v) { m.periode = v; }},
        {&parameter::fern, [](const M &m) { return int{m.fern}; }, [](M &m, int v) { m.fern = v != 0; }},
        {&parameter::weg, [](const M &m) { return int{m.weg}; }, [](M &m, int v) { m.weg = v != 0; }},
        {&parameter::periodisch, [](const M &m) { return int{m.periodisch}; },
         [](M &m, int v) { m.periodisch = v != 0; }},
        {&parameter::wanderung[0], [](const M &m) { return m.wanderung[0]; }, [](M &m, int v) { m.wanderung[0] = v; }},
        {&parameter::wanderung[1], [](const M &m) { return m.wanderung[1]; }, [](M &m, int v) { m.wanderung[1] = v; }},
        {&parameter::wanderung[2], [](const M &m) { return m.wanderung[2]; }, [](M &m, int v) { m.wanderung[2] = v; }},
        {&parameter::wanderung[3], [](const M &m) { return m.wanderung[3]; }, [](M &m, int v) { m.wanderung[3] = v; }},
        {&parameter::wanderung[4], [](const M &m) { return m.wanderung[4]; }, [](M &m, int v) { m.wanderung[4] = v; }},
        {&parameter::wanderung[5], [](const M &m) { return m.wanderung[5]; }, [](M &m, int v) { m.wanderung[5] = v; }},
        {&parameter::wanderung[6], [](const M &m) { return m.wanderung[6]; }, [](M &m, int v) { m.wanderung[6] = v; }},
    }};
    return felder;
}

const Parameterfeld *parameterfeld(const std::string &schluessel)
{
    // This is a linear search over the sixteen fields. "columns", "rows" and unknown keys find
    // nothing and give nullptr.
    for (const Parameterfeld &f : parameterfelder())
        if (schluessel == f.parameter->schluessel)
            return &f;
    return nullptr;
}

bool Parametereingabe::setzen(const std::string &schluessel, int wert)
{
    // The extent keys are tested first because they have no field in the table.
    if (schluessel == parameter::spalten.schluessel)
        spalten = wert;
    else if (schluessel == parameter::zeilen.schluessel)
        zeilen = wert;
    else if (const Parameterfeld *f = parameterfeld(schluessel))
        werte[static_cast<std::size_t>(f - parameterfelder().data())] = wert;
    else
        return false;
    return true;
}

void parameterAnwenden(Fuchsmodell &m, const Parametereingabe &e, bool frisch, const Korrekturmelder &melden)
{
    // What the model holds now, with the given values (and, fresh, the
    // defaults) put over it.
    Modellparameter jetzt;
    // Only jetzt.wanderung is used below. The seven walk chances go to one setter together, so the
    // ones not given must carry the model's current values, or the defaults when fresh.
    if (!frisch) {
        const Ergebnis<Modellparameter> gelesen = parameterVon(m);
        jetzt = gelesen.wert;
    }
    const auto &felder = parameterfelder();
    // Gives the value that was given. Otherwise, in a fresh run, it gives the default; in a run
    // from a state it gives nullopt, which leaves that model value untouched.
    const auto gegeben = [&](const Parameter &p) -> std::optional<int> {
        for (std::size_t k = 0; k < felder.size(); ++k)
            if (felder[k].parameter == &p)
                return e.werte[k] ? e.werte[k] : frisch ? std::optional<int>(p.vorgabe) : std::nullopt;
        return std::nullopt;
    };
    // Builds one report callback per setter call. It reports only when the value the setter
    // settled on differs from the one asked for.
    const auto melder = [&melden](char was, int verlangt) {
        return [&melden, was, verlangt](int wert) {
            if (wert != verlangt && melden)
                melden(std::string(1, was) + " corrected to " + std::to_string(wert)
                       + ": B + Q reached 1000 per mille, so " + was + " takes what " + (was == 'B' ? 'Q' : 'B')
                       + " leaves, truncated");
        };
    };
    if (const auto v = gegeben(parameter::p))
        m.ansteckenaendern(*v);
    if (const auto v = gegeben(parameter::b))
        m.sterbenaendern(*v, melder('B', *v));
    if (const auto v = gegeben(parameter::q))
        m.genesenaendern(*v, melder('Q', *v));
    if (const auto v = gegeben(parameter::mig))
        m.mig = *v;
    if (const auto v = gegeben(parameter::maxdist))
        m.maxdist = *v;
    if (const auto v = gegeben(parameter::periode))
        m.wanderperiode = *v;
    if (const auto v = gegeben(parameter::fern))
        m.fern = *v != 0;
    if (const auto v = gegeben(parameter::weg))
        m.wegmitmodellierensoll = *v != 0;
    if (const auto v = gegeben(parameter::periodisch))
        m.periodisch = *v != 0;
    // The walk setter is called only when at least one of the seven was given, so a state run with
    // none given keeps its walk as it is.
    bool wanderungGegeben = false;
    std::array<int, 7> w = jetzt.wanderung;
    for (std::size_t k = 0; k < 7; ++k)
        if (const auto v = gegeben(parameter::wanderung[k])) {
            w[k] = *v;
            wanderungGegeben = true;
        }
    if (wanderungGegeben)
        m.wanderungaendern(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);

    // A walker goes straight on when its draw is below PG, turns left below
    // PG + PL, else right: past 1000 together, left keeps only what PG
    // leaves and right nothing. The run takes them as they are; the user is
    // told.
    const int links = static_cast<int>(std::lround(m.plinks * 1000)),
              gerade = static_cast<int>(std::lround(m.pgerade * 1000));
    if (melden && links + gerade > 1000)
        melden("--walk: PL " + std::to_string(links) + " and PG " + std::to_string(gerade) + " make "
               + std::to_string(links + gerade) + " per mille, more than 1000: walkers go straight on with "
               + std::to_string(gerade) + ", turn left with the " + std::to_string(std::max(0, 1000 - gerade))
               + " left over, and never right");
}

void parameterSetzen(Fuchsmodell &m, const Modellparameter &werte)
{
    m.p = werte.p * 0.001;
    m.q = werte.q * 0.001;
    m.b = werte.b * 0.001;
    // The integers and switches need no conversion and are stored as they are.
    m.mig = werte.mig;
    m.maxdist = werte.maxdist;
    m.wanderperiode = werte.periode;
    m.fern = werte.fern;
    m.wegmitmodellierensoll = werte.weg;
    m.periodisch = werte.periodisch;
    const auto &w = werte.wanderung;
    // A plain store of v * 0.001 each, no correction.
    m.wanderungaendern(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
}
