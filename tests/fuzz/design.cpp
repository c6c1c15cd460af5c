#include "leser.h"
#include "pruefhilfe.h"

#include "studienplan.h"

#include <cstdlib>
#include <set>
#include <string_view>

namespace fuzz
{

Befund design(const std::uint8_t *daten, std::size_t groesse)
{
    const std::string name = "design.csv";
    const std::string_view text(reinterpret_cast<const char *>(daten), groesse);
    Ergebnis<Studienpunkte> e;
    {
        // Each point keeps its values as short texts and once more in the
        // set that finds a repeated row: a bounded number of bytes per byte.
        Speichermessung m;
        e = designLesen(text, name, "");
        speicherPruefen(m, 256 * groesse + 65536);
    }
    if (!e.gut()) {
        meldungPruefen(e.fehler, name);
        return {false, e.fehler};
    }

    // Known keys, each once; every point a value for each, no point twice.
    const Studienpunkte &p = e.wert;
    FUZZ_PRUEFEN(!p.schluessel.empty() && p.anzahl() > 0 && p.anfang.size() == p.anzahl());
    std::set<std::string> schluessel(p.schluessel.begin(), p.schluessel.end());
    FUZZ_PRUEFEN(schluessel.size() == p.schluessel.size());
    for (const std::string &s : p.schluessel)
        FUZZ_PRUEFEN(variierbar(s));
    const std::set<std::vector<std::string>> punkte(p.werte.begin(), p.werte.end());
    FUZZ_PRUEFEN(punkte.size() == p.anzahl());
    for (std::size_t i = 0; i < p.anzahl(); ++i) {
        FUZZ_PRUEFEN(p.werte[i].size() == p.schluessel.size());
        FUZZ_PRUEFEN(p.anfang[i] < static_cast<int>(p.anfangspfade.size()));
        FUZZ_PRUEFEN((p.anfang[i] >= 0) == schluessel.count(anfangsschluessel));
        // Numbers in plain decimal within their key's range.
        for (std::size_t k = 0; k < p.schluessel.size(); ++k) {
            if (p.schluessel[k] == anfangsschluessel)
                continue;
            const long long v = std::atoll(p.werte[i][k].c_str());
            FUZZ_PRUEFEN(std::to_string(v) == p.werte[i][k]);
            const Parameterfeld *f = parameterfeld(p.schluessel[k]);
            const Bereich b = f                              ? f->parameter->bereich
                              : p.schluessel[k] == "columns" ? parameter::spalten.bereich
                                                             : parameter::zeilen.bereich;
            FUZZ_PRUEFEN(b.enthaelt(v));
        }
    }

    // Written as the study folder's design.csv, it reads back the same.
    const Ergebnis<Studienpunkte> wieder = designLesen(designText(p), name, "");
    FUZZ_PRUEFEN(wieder.gut() && wieder.wert.schluessel == p.schluessel && wieder.wert.werte == p.werte &&
                 wieder.wert.anfang == p.anfang && wieder.wert.anfangspfade == p.anfangspfade);
    return {true, {}};
}

} // namespace fuzz
