/*
 * Builds a run's model from its description and drives the step loop that every caller shares.
 * modellAufsetzen either restores a saved state and lays the given parameters over it, or builds a
 * fresh model from defaults and fills it with a grid or a pattern. Lauf::laufen hands the model's
 * column hook to the observers for its duration and puts the previous hook back at the end. Each
 * step advances the counter, tells the observers, steps the model and records the result, and the
 * loop ends on the step count, the stop flag, an observer's refusal or extinction.
 */
#include "lauf.h"

// A state or grid brings its own extent. Only a pattern takes the given value, or the default when
// none is given; zeilen chooses the same way.
int Anfang::spalten(const Parametereingabe &e) const
{
    return art == Art::zustand ? zustand.spalten()
           : art == Art::gitter ? gitter.spalten
                                : e.spalten.value_or(parameter::spalten.vorgabe);
}

int Anfang::zeilen(const Parametereingabe &e) const
{
    return art == Art::zustand ? zustand.zeilen()
           : art == Art::gitter ? gitter.zeilen
                                : e.zeilen.value_or(parameter::zeilen.vorgabe);
}

std::unique_ptr<Fuchsmodell> modellAufsetzen(const Laufbeschreibung &l, const Korrekturmelder &melden)
{
    const Anfang &a = *l.anfang;
    std::unique_ptr<Fuchsmodell> m;
    if (a.art == Anfang::Art::zustand) {
        m = modellAus(a.zustand);
        if (l.neuerGenerator) {
            m->generator = Zufallszustand{};
            // This is negated like the fresh model's seed word below, so seed number N gives the
            // word -N either way.
            m->generator.saat = static_cast<std::int32_t>(-l.saat);
        }
        // false: values that were not given keep what the state saved, instead of falling back to
        // defaults.
        parameterAnwenden(*m, l.parameter, false, melden);
        return m;
    }
    // The window's seed word is minus its seed number.
    m = std::make_unique<Fuchsmodell>(a.spalten(l.parameter), a.zeilen(l.parameter),
                                      static_cast<std::int32_t>(-l.saat));
    parameterAnwenden(*m, l.parameter, true, melden);
    // The model was built with the grid's own extent, so gitterEinsetzen's extent check cannot
    // refuse here.
    if (a.art == Anfang::Art::gitter)
        gitterEinsetzen(*m, a.gitter);
    else if (a.linie)
        m->besetzen2();
    else
        m->besetzen();
    return m;
}

std::int64_t replikatsaat(std::int64_t erste, long long k)
{
    constexpr std::int64_t groesste = 2147483646;
    // The seed wraps to 1 instead of passing 2147483646: erste 2147483646 with k 1 gives
    // 2147483646 % 2147483646 + 1 = 1.
    return (erste - 1 + k) % groesste + 1;
}

bool Lauf::festhaltenAlle()
{
    if (zaehlen)
        letzte = m.zaehlen();
    bool weiter = true;
    for (Laufbeobachter *b : beobachter)
        weiter = b->festhalten(m, letzte) && weiter;
    return weiter;
}

bool Lauf::anfangFesthalten() { return festhaltenAlle(); }

Laufende Lauf::laufen(std::uint64_t schritte, const std::atomic<int> *anhalten)
{
    // The observers' column hook only when one of them may use it: the pass
    // is a little faster without a callback.
    const Fuchsmodell::Spaltenrueckruf vorher = m.spaltenrueckruf;
    m.spaltenrueckruf = [this](const Fuchsmodell::Spaltenmeldung &meldung) {
        bool weiter = true;
        for (Laufbeobachter *b : beobachter)
            weiter = b->spalte(m, meldung) && weiter;
        return weiter;
    };
    Laufende e;
    while (e.schritte < schritte) {
        if (anhalten && anhalten->load()) {
            e.grund = Laufende::Grund::angehalten;
            break;
        }
        // The counter goes up first, so that schrittBeginnt and nahschritt's long-range period
        // test see the new step's number.
        ++m.schrittzahl;
        for (Laufbeobachter *b : beobachter)
            b->schrittBeginnt(m);
        m.nahschritt();
        ++e.schritte;
        if (!festhaltenAlle()) {
            e.grund = Laufende::Grund::beendet;
            break;
        }
        if (stopBeiAussterben && zaehlen && letzte.infiziert == 0) {
            // An extinction on the last requested step counts as fertig. With 10 steps asked,
            // extinction at step 7 gives ausgestorben, and extinction at step 10 gives fertig.
            e.grund = e.schritte < schritte ? Laufende::Grund::ausgestorben : Laufende::Grund::fertig;
            break;
        }
    }
    m.spaltenrueckruf = vorher;
    return e;
}
