#include "gitterpruefung.h"
#include "leser.h"
#include "pruefhilfe.h"

#include <string_view>

namespace fuzz {

Befund gitterdatei(const std::uint8_t *daten, std::size_t groesse)
{
    const std::string name = "grid.txt";
    const std::string_view text(reinterpret_cast<const char *>(daten), groesse);
    Ergebnis<Gitter> e;
    {
        // A grid holds a byte per digit read; room for the rows the text
        // can still hold may be taken ahead.
        Speichermessung m;
        e = gitterAusText(text, name);
        speicherPruefen(m, 3 * groesse + 65536);
    }
    if (!e.gut()) {
        meldungPruefen(e.fehler, name);
        return {false, e.fehler};
    }

    const Gitter &g = e.wert;
    gitterPruefen(g);
    // The format leaves no choice but the last newline: what was read is
    // what the writer writes, and reads back the same.
    const std::string geschrieben = gitterText(g);
    FUZZ_PRUEFEN(geschrieben == text || geschrieben == std::string(text) + '\n');
    const Ergebnis<Gitter> wieder = gitterAusText(geschrieben, name);
    FUZZ_PRUEFEN(wieder.gut() && wieder.wert == g);
    return {true, {}};
}

} // namespace fuzz
