#include "titel.h"

#include "fuchsmodell.h"

namespace bilder
{

Laufangaben laufangabenVon(const Fuchsmodell &m)
{
    Laufangaben a;
    if (const Ergebnis<Modellparameter> p = parameterVon(m); p.gut())
        a.parameter = p.wert;
    a.spalten = m.spalten;
    a.zeilen = m.zeilen;
    return a;
}

std::string einstellungen(const Laufangaben &a)
{
    std::string t;
    if (!a.startdatei.empty())
        t += ", start " + a.startdatei;
    else if (a.gesund)
        t += ", start healthy";
    if (a.parameter) {
        const Modellparameter &p = *a.parameter;
        const Modellparameter v;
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
    if (a.spalten > 0 && a.zeilen > 0 && (a.spalten != 250 || a.zeilen != 100))
        t += ", " + std::to_string(a.spalten) + " x " + std::to_string(a.zeilen);
    return t;
}

std::string lauftitel(std::int64_t saat, const Laufangaben &a)
{
    std::string t = "seed " + std::to_string(saat);
    if (a.geschichte)
        t += " (continued from step " + std::to_string(a.geschichte->schritt) + ")";
    return t + einstellungen(a);
}

} // namespace bilder
