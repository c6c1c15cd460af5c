#include "fuchsmodell.h"
#include "wanderung.h"

#include "zufall.h"

#include <algorithm>
#include <type_traits>

namespace {

// Calls f with b as a compile-time constant, std::true_type or
// std::false_type: a run-time choice made once per column, so that the
// loop inside f holds no test for it.
template <typename F>
void alsKonstante(bool b, F &&f)
{
    if (b)
        f(std::true_type{});
    else
        f(std::false_type{});
}

} // namespace

void Fuchsmodell::fernschritt()
{
    // The write grid is deliberately not filled from the read grid first:
    // territories no walker writes keep what they had before the local step.
    int **const lesen = aktuell();
    int **const schreiben = anderes();
    aistaktuell = !aistaktuell;

    const int viertel = spalten / 4;
    int fortschritt = 1;
    for (int x = 0; x < spalten; ++x, fortschritt += 100) {
        if (spaltenrueckruf) {
            const Spaltenmeldung meldung{x, viertel > 0 && x % viertel == 0, fortschritt / spalten};
            if (!spaltenrueckruf(meldung))
                return;
        }
        // The callback may have changed any parameter (and drawn): read them
        // afresh for this column, and hand the seed back before the next one.
        const Wanderparameter w = wanderparameter();
        const int anzahl = mig;
        Zufallsquelle z = Zufallsquelle::aus(generator);
        // Once the table is set up (always, but for the very first draws of a
        // process) the walks draw without testing for it.
        const bool mitPruefung = !z.bereit();
        // The boundary and whether walkers affect what they pass as
        // compile-time choices per column, so that their tests leave the step
        // loop (flags read from memory at every step).
        const auto spalte = [&](auto pruefen, auto ringsum, auto wegmit) {
            for (int y = 0; y < zeilen; ++y)
                for (int k = 0; k < anzahl; ++k)
                    z = wanderung<decltype(pruefen)::value, decltype(ringsum)::value,
                                  decltype(wegmit)::value>(lesen, schreiben, x, y, w, z);
        };
        alsKonstante(mitPruefung, [&](auto pruefen) {
            alsKonstante(periodisch, [&](auto ringsum) {
                alsKonstante(w.wegmit, [&](auto wegmit) { spalte(pruefen, ringsum, wegmit); });
            });
        });
        z.ablegen(generator);
    }
}

Fuchsmodell::Wanderparameter Fuchsmodell::wanderparameter()
{
    // Each test "draw < value" of a walk as a bound on the table entry
    // behind the draw (see schwelleZu), narrowed to float where the walk
    // narrows it: integer comparisons instead of scaling every draw.
    // Recomputed only when the probabilities change: the bisections cost
    // a few per cent of a pass when done for every column.
    Wanderparameter &w = wandergrenzen;
    if (pgerade != wandergrenzenFuer.gerade || plinks != wandergrenzenFuer.links
        || pvorbei != wandergrenzenFuer.vorbei || pend != wandergrenzenFuer.ende) {
        wandergrenzenFuer = {pgerade, plinks, pvorbei, pend};
        const double gerade = pgerade, geradeOderLinks = pgerade + plinks, vorbei = pvorbei,
                     ende = pend;
        // A direction component is -1 - trunc(-3 r), that is floor(3 r) - 1,
        // which grows with r: -1 below the first bound, 0 below the second.
        w.richtungNull = schwelleZu([](double r) { return -1 - static_cast<int>(-3.0 * r) < 0; });
        w.richtungEins = schwelleZu([](double r) { return -1 - static_cast<int>(-3.0 * r) < 1; });
        w.gerade = schwelleZu([gerade](double r) { return static_cast<float>(r) < gerade; });
        // Not below w.gerade (only a negative plinks could put it there), so
        // that the walk can add the two tests: a draw past it is past w.gerade too.
        w.geradeOderLinks = std::max(w.gerade, schwelleZu([geradeOderLinks](double r) {
                                         return static_cast<float>(r) < geradeOderLinks;
                                     }));
        w.pvorbei = schwelleZu([vorbei](double r) { return r < vorbei; });
        w.pend = schwelleZu([ende](double r) { return r < ende; });
        w.sicher = schwelleZu([](double r) { return r < 1.0; });
    }
    w.pendeH = pendeH;
    w.pendeE = pendeE;

    // The stop test u < m of step n as a bound per step and kind of target,
    // recomputed only when its parameters change (a few hundred bisections).
    if (maxdist != grenzenFuer.maxdist || pendeH != grenzenFuer.pendeH
        || pendeE != grenzenFuer.pendeE) {
        grenzenFuer = {pendeH, pendeE, maxdist};
        stopplaenge = 0;
        gesaettigt = false;
        // Only where m grows with n, so that a bound once at its top stays there.
        const int grenzen = maxdist >= 1 ? static_cast<int>(stoppgrenzen.size() / 2) : 0;
        for (int n = 0; n < grenzen && !gesaettigt; ++n) {
            const double strecke = static_cast<double>(n) / maxdist;
            const double mH = strecke * 0.35 + pendeH, mE = strecke * 0.8 + pendeE;
            stoppgrenzen[2 * n] = schwelleZu([mH](double r) { return static_cast<float>(r) < mH; });
            stoppgrenzen[2 * n + 1] =
                schwelleZu([mE](double r) { return static_cast<float>(r) < mE; });
            stopplaenge = n + 1;
            gesaettigt = stoppgrenzen[2 * n] == INT32_MAX && stoppgrenzen[2 * n + 1] == INT32_MAX;
        }
    }
    w.stoppgrenzen = stoppgrenzen.data();
    w.stopplaenge = stopplaenge;
    w.gesaettigt = gesaettigt;
    w.maxdist = maxdist;
    w.wegmit = wegmitmodellierensoll;
    return w;
}
