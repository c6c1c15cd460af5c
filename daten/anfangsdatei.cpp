/*
 * Builds the run's start from the options: a state file takes precedence over a grid file, and
 * with neither the reset pattern is chosen. A file that cannot be read returns its message at
 * once.
 */
#include "anfangsdatei.h"

#include "bilddatei.h"

Ergebnis<Anfang> anfangLesen(const std::string &zustandsdatei, const std::string &gitterdatei, int zelle,
                             bool linie)
{
    using E = Ergebnis<Anfang>;
    E e;
    Anfang &a = e.wert;
    if (!zustandsdatei.empty()) {
        Ergebnis<Modellzustand> z = zustandsdateiLesen(zustandsdatei);
        if (!z.gut())
            return E::misslungen(z.fehler);
        a.art = Anfang::Art::zustand;
        a.zustand = std::move(z.wert);
        a.name = zustandsdatei;
    } else if (!gitterdatei.empty()) {
        Ergebnis<Gitter> g = gitterdateiLesen(gitterdatei, zelle);
        if (!g.gut())
            return E::misslungen(g.fehler);
        a.art = Anfang::Art::gitter;
        a.gitter = std::move(g.wert);
        a.name = gitterdatei;
    } else {
        // art is not set here, so the pattern relies on Anfang's default.
        a.linie = linie;
        a.name = linie ? "line" : "healthy";
    }
    return e;
}
