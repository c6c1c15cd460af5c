#include "gitterpruefung.h"
#include "leser.h"
#include "pruefhilfe.h"

#include "fuchsmodell.h"
#include "zustandsdatei.h"

#include <string_view>

namespace fuzz {

Befund zustand(const std::uint8_t *daten, std::size_t groesse)
{
    const std::string name = "state.txt";
    const std::string_view text(reinterpret_cast<const char *>(daten), groesse);
    Ergebnis<Modellzustand> e;
    {
        // Two grids of a byte per digit read, and never more than the text
        // can still hold, whatever extent the header promises.
        Speichermessung m;
        e = zustandAusText(text, name);
        speicherPruefen(m, 3 * groesse + 65536);
    }
    if (!e.gut()) {
        meldungPruefen(e.fehler, name);
        return {false, e.fehler};
    }

    // What the model relies on: two grids of one allowed extent, parameters
    // in their ranges with B + Q at most 1000 per mille, a seed number a run
    // can start from, a generator state a run can reach.
    const Modellzustand &z = e.wert;
    gitterPruefen(z.gitterA);
    gitterPruefen(z.gitterB);
    FUZZ_PRUEFEN(z.gitterB.spalten == z.gitterA.spalten && z.gitterB.zeilen == z.gitterA.zeilen);
    FUZZ_PRUEFEN(parameterPruefen(z.parameter).empty());
    FUZZ_PRUEFEN(bereiche::saatzahl.enthaelt(z.saatzahl));
    FUZZ_PRUEFEN(z.generator.gueltig());
    // Not yet set up, the generator holds the seed word a run starts from:
    // -N for a seed number N (or 0). Below that, -2147483647 would set the
    // table up from the modulus itself, all zeros, and draw an exact 0.
    FUZZ_PRUEFEN(z.generator.saat >= -bereiche::saatzahl.groesster);

    // Every field has one way to be written: what was read is what the
    // writer writes (but for the last newline), and reads back the same.
    const std::string geschrieben = zustandText(z);
    FUZZ_PRUEFEN(geschrieben == text || geschrieben == std::string(text) + '\n');
    const Ergebnis<Modellzustand> wieder = zustandAusText(geschrieben, name);
    FUZZ_PRUEFEN(wieder.gut() && wieder.wert == z);

    // A model built from it is the saved one in every field.
    const std::unique_ptr<Fuchsmodell> modell = modellAus(z);
    const Ergebnis<Modellzustand> zurueck = zustandVon(*modell, z.saatzahl);
    FUZZ_PRUEFEN(zurueck.gut() && zurueck.wert == z);
    return {true, {}};
}

} // namespace fuzz
