/*
 * Feeds plan.csv to a Planleser line by line and checks each accepted row: run numbers count up
 * from 1, and the row written by planzeileText reads back the same through a second reader primed
 * with plankopf's header. A refusal must carry a proper message. Once ende succeeds, the rows must
 * be a nonzero multiple of the replicates.
 */
#include "leser.h"
#include "pruefhilfe.h"

#include "studienplan.h"

#include <string_view>

namespace fuzz
{

Befund plan(const std::uint8_t *daten, std::size_t groesse)
{
    const std::string name = "plan.csv";
    const std::string_view text(reinterpret_cast<const char *>(daten), groesse);
    // Line by line, as tollwut-stats reads it: one row held at a time.
    Planleser leser(name), wieder(name);
    std::string geschrieben = plankopf();
    // The header goes in without its final line feed, just as the loop below hands over lines
    // split at '\n'.
    FUZZ_PRUEFEN(wieder.lesen(std::string_view(geschrieben).substr(0, geschrieben.size() - 1)));
    long long zeilen = 0;
    bool gut = true;
    {
        Speichermessung m;
        for (std::size_t anfang = 0; anfang < text.size() && gut;) {
            std::size_t ende = text.find('\n', anfang);
            if (ende == std::string_view::npos)
                ende = text.size();
            gut = leser.lesen(text.substr(anfang, ende - anfang));
            // Past a final '\n', anfang equals the size, so no empty last line is read.
            anfang = ende + 1;
            if (gut && leser.istZeile()) {
                // A row written again reads back as the same run.
                const Planzeile &z = leser.zeile();
                FUZZ_PRUEFEN(z.lauf == ++zeilen && z.punkt >= 1 && z.replikat >= 0);
                const std::string zeile = planzeileText(z);
                FUZZ_PRUEFEN(wieder.lesen(std::string_view(zeile).substr(0, zeile.size() - 1)));
                FUZZ_PRUEFEN(planzeileText(wieder.zeile()) == zeile);
            }
        }
        if (gut)
            gut = leser.ende();
        speicherPruefen(m, 65536 + 4 * groesse);
    }
    if (!gut) {
        meldungPruefen(leser.fehler(), name);
        return {false, leser.fehler()};
    }
    FUZZ_PRUEFEN(zeilen > 0 && leser.replikate() > 0 && zeilen % leser.replikate() == 0);
    FUZZ_PRUEFEN(wieder.ende() && wieder.replikate() == leser.replikate());
    return {true, {}};
}

} // namespace fuzz
