/*
 * Builds the model of one run from its start and the command line. Anfang::lesen reads a saved
 * state, a grid file or neither, and refuses an extent or a step count that start cannot take.
 * modellAufsetzen then makes the model from that start, puts the given parameters through the
 * model's setters, reports corrections through the Korrekturmelder and fills a fresh grid. The
 * remaining functions serve the runs that follow: the plot title's details, one CSV row per step,
 * and each replicate's seed.
 */
#include "lauf.h"

#include "fuchsmodell.h"
#include "optionen.h"

#include <algorithm>
#include <cmath>

namespace {

// The first entry of the option's default values, as an int.
int vorgabe(const char *name) { return static_cast<int>(optionen::vorgabe(name).at(0)); }

// The parameters through the window's setters. P, B and Q go through them
// once each, in the window's order; a fresh run takes the defaults for
// those not given, a loaded state keeps its own.
void parameterAnwenden(Fuchsmodell &m, const Laufoptionen &o, bool frisch, const Korrekturmelder &melden)
{
    // Makes the callback handed to a setter: the setter calls it with a value, and when that
    // differs from the one asked for (and melden is set) the correction is reported.
    const auto melder = [&melden](char was, int verlangt) {
        return [&melden, was, verlangt](int wert) {
            if (wert != verlangt && melden)
                melden(std::string(1, was) + " corrected to " + std::to_string(wert) + ": B + Q reached 1000 per mille, so "
                       + was + " takes what " + (was == 'B' ? 'Q' : 'B') + " leaves, truncated");
        };
    };
    // A given value wins; otherwise a fresh run takes the option's default and a loaded state gets
    // nullopt, so the setter is skipped and the saved value stands. Example: no --b on a fresh run
    // calls sterbenaendern with the default.
    const auto wert = [frisch](const std::optional<int> &gegeben, const char *name) {
        return gegeben ? gegeben : frisch ? std::optional<int>(vorgabe(name)) : std::nullopt;
    };
    // P, B, Q in this order: whether B or Q is corrected depends on the value the other already
    // holds when its setter runs.
    if (const auto p = wert(o.p, "--p"))
        m.ansteckenaendern(*p);
    if (const auto b = wert(o.b, "--b"))
        m.sterbenaendern(*b, melder('B', *b));
    if (const auto q = wert(o.q, "--q"))
        m.genesenaendern(*q, melder('Q', *q));
    if (const auto v = wert(o.mig, "--mig"))
        m.mig = *v;
    if (const auto v = wert(o.maxdist, "--maxdist"))
        m.maxdist = *v;
    if (const auto v = wert(o.periode, "--period"))
        m.wanderperiode = *v;
    // These have no default here: unless given, the model keeps what its constructor or the saved
    // state set.
    if (o.fern)
        m.fern = *o.fern;
    if (o.weg)
        m.wegmitmodellierensoll = *o.weg;
    if (o.periodisch)
        m.periodisch = *o.periodisch;
    // All seven walk values go through the setter in one call, in the order the option holds them.
    if (o.wanderung) {
        const std::array<int, 7> &w = *o.wanderung;
        m.wanderungaendern(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    }
}

// A walker goes straight on when its draw is below PG, turns left below
// PG + PL, else right: past 1000 together, left keeps only what PG leaves
// and right nothing. The run takes them as they are; the user is told.
void wanderungPruefen(const Fuchsmodell &m, const Korrekturmelder &melden)
{
    // The chances are held as fractions and compared in per mille, rounded: 0.65 becomes 650.
    const int links = static_cast<int>(std::lround(m.plinks * 1000)),
              gerade = static_cast<int>(std::lround(m.pgerade * 1000));
    // Example: PL 400 and PG 700 make 1100, so the message says left keeps 300 and right nothing.
    if (!melden || links + gerade <= 1000)
        return;
    melden("--walk: PL " + std::to_string(links) + " and PG " + std::to_string(gerade) + " make "
           + std::to_string(links + gerade) + " per mille, more than 1000: walkers go straight on with "
           + std::to_string(gerade) + ", turn left with the " + std::to_string(std::max(0, 1000 - gerade))
           + " left over, and never right");
}

// Empty when no extent was given or it matches the file's; otherwise a message naming both extents
// and the file.
std::string ausdehnungsfehler(const Laufoptionen &o, const std::string &datei, int spalten, int zeilen)
{
    if (!o.ausdehnungGegeben || (o.spalten == spalten && o.zeilen == zeilen))
        return {};
    return "--columns/--rows: " + std::to_string(o.spalten) + " x " + std::to_string(o.zeilen)
           + " does not agree with the " + std::to_string(spalten) + " x " + std::to_string(zeilen)
           + " grid of '" + datei + "'";
}

} // namespace

Ergebnis<Anfang> Anfang::lesen(const Laufoptionen &o)
{
    using E = Ergebnis<Anfang>;
    E e;
    // a is filled in place inside e, so the success path returns e itself.
    Anfang &a = e.wert;
    if (!o.zustandsdatei.empty()) {
        Ergebnis<Modellzustand> z = zustandsdateiLesen(o.zustandsdatei);
        if (!z.gut())
            return E::misslungen(z.fehler);
        a.art = Art::zustand;
        a.zustand = std::move(z.wert);
        a.name = o.zustandsdatei;
        if (std::string f = ausdehnungsfehler(o, o.zustandsdatei, a.zustand.spalten(), a.zustand.zeilen());
            !f.empty())
            return E::misslungen(f);
        // The sum is taken in unsigned long long so it cannot wrap: a state at step 4294967000
        // with 1000 more steps makes 4294968000, above hoechsteSchrittzahl, and is refused.
        if (a.zustand.schrittzahl + static_cast<unsigned long long>(o.schritte)
            > static_cast<unsigned long long>(hoechsteSchrittzahl))
            return E::misslungen("--steps: the state is at step " + std::to_string(a.zustand.schrittzahl)
                                 + "; " + std::to_string(o.schritte) + " further steps pass the step counter's "
                                 + std::to_string(hoechsteSchrittzahl));
    } else if (!o.anfangsdatei.empty()) {
        Ergebnis<Gitter> g = gitterdateiLesen(o.anfangsdatei, o.zelle);
        if (!g.gut())
            return E::misslungen(g.fehler);
        a.art = Art::gitter;
        a.gitter = std::move(g.wert);
        a.name = o.anfangsdatei;
        if (std::string f = ausdehnungsfehler(o, o.anfangsdatei, a.gitter.spalten, a.gitter.zeilen); !f.empty())
            return E::misslungen(f);
    } else {
        // Neither file: the reset pattern follows --start, and the name records which one.
        a.linie = o.linie;
        a.name = o.linie ? "line" : "healthy";
    }
    return e;
}

int Anfang::spalten(const Laufoptionen &o) const
{
    // A file's grid brings its own extent; only the reset pattern takes the command line's.
    return art == Art::zustand ? zustand.spalten() : art == Art::gitter ? gitter.spalten : o.spalten;
}

int Anfang::zeilen(const Laufoptionen &o) const
{
    return art == Art::zustand ? zustand.zeilen() : art == Art::gitter ? gitter.zeilen : o.zeilen;
}

std::unique_ptr<Fuchsmodell> modellAufsetzen(const Laufoptionen &o, const Anfang &a, std::int64_t saatzahl,
                                             bool neuerGenerator, const Korrekturmelder &melden)
{
    std::unique_ptr<Fuchsmodell> m;
    if (a.art == Anfang::Art::zustand) {
        m = modellAus(a.zustand);
        // Reset and seeded from -saatzahl as a fresh run would be, so each replicate of one saved
        // history draws its own future instead of repeating the saved generator's.
        if (neuerGenerator) {
            m->generator = Zufallszustand{};
            m->generator.saat = static_cast<std::int32_t>(-saatzahl);
        }
        // false: options not given leave the state's own values instead of the defaults.
        parameterAnwenden(*m, o, false, melden);
        wanderungPruefen(*m, melden);
        return m;
    }
    // The window's seed word is minus its seed number.
    m = std::make_unique<Fuchsmodell>(a.spalten(o), a.zeilen(o), static_cast<std::int32_t>(-saatzahl));
    parameterAnwenden(*m, o, true, melden);
    wanderungPruefen(*m, melden);
    // A grid file is copied into the cells; otherwise a.linie chooses between besetzen2 and
    // besetzen.
    if (a.art == Anfang::Art::gitter)
        gitterEinsetzen(*m, a.gitter);
    else if (a.linie)
        m->besetzen2();
    else
        m->besetzen();
    return m;
}

bilder::Laufangaben laufangaben(const Anfang &a, const Fuchsmodell &m)
{
    bilder::Laufangaben l = bilder::laufangabenVon(m);
    // Exactly one of history, start file or healthy flag is set, matching the start's kind.
    if (a.art == Anfang::Art::zustand)
        l.geschichte = bilder::Geschichte{a.zustand.saatzahl, a.zustand.schrittzahl};
    else if (a.art == Anfang::Art::gitter)
        l.startdatei = a.name;
    else
        l.gesund = !a.linie;
    return l;
}

bool zeileSchreiben(std::FILE *aus, const Fuchsmodell &m, const Fuchsmodell::Zaehlung &z)
{
    // True when fprintf wrote something; a failed write, such as EPIPE after the reader went away,
    // makes it negative and so false.
    return std::fprintf(aus, "%u,%d,%d,%d,%g\n", m.schrittzahl, z.gesund, z.infiziert, z.tot,
                        m.anteil(z.infiziert))
           > 0;
}

std::int64_t replikatsaat(std::int64_t erste, long long k)
{
    constexpr std::int64_t groesste = 2147483646;
    // Keeps seeds in 1 .. 2147483646: erste 2147483646 with k 1 gives (2147483646) % 2147483646 +
    // 1 = 1, and k 0 returns erste itself.
    return (erste - 1 + k) % groesste + 1;
}
