#include "leser.h"
#include "pruefhilfe.h"

#include "laufzaehlung.h"
#include "laufdatei.h"

#include <limits>
#include <sstream>
#include <string_view>

namespace fuzz {

namespace {

const std::string dateiname = "lauf.csv";

bool gleich(const statistik::Lauf &a, const statistik::Lauf &b)
{
    if (a.ersterschritt != b.ersterschritt || a.gebiete != b.gebiete
        || a.zaehlungen.size() != b.zaehlungen.size())
        return false;
    for (std::size_t i = 0; i < a.zaehlungen.size(); ++i) {
        const statistik::Zaehlung &x = a.zaehlungen[i], &y = b.zaehlungen[i];
        if (x.gesund != y.gesund || x.infiziert != y.infiziert || x.tot != y.tot)
            return false;
    }
    return true;
}

// The run as tollwut-batch prints it.
std::string geschrieben(const statistik::Lauf &lauf)
{
    std::string text = "step,healthy,infected,dead,infected_percent\n";
    for (std::size_t i = 0; i < lauf.zaehlungen.size(); ++i) {
        const statistik::Zaehlung &z = lauf.zaehlungen[i];
        const std::int64_t schritt = lauf.ersterschritt + static_cast<std::int64_t>(i);
        text += std::to_string(schritt) + ',' + std::to_string(z.gesund) + ',' + std::to_string(z.infiziert)
                + ',' + std::to_string(z.tot) + ','
                + statistik::zahltext(statistik::anteil(z.infiziert, lauf.gebiete)) + '\n';
    }
    return text;
}

} // namespace

Befund laufdatei(const std::uint8_t *daten, std::size_t groesse)
{
    const std::string_view text(reinterpret_cast<const char *>(daten), groesse);
    // Three numbers a row, and a row takes ten bytes at least.
    const std::size_t erlaubt = 4 * groesse + 65536;
    statistik::Leseergebnis e, s;
    {
        Speichermessung m;
        e = statistik::laufLesen(text, dateiname);
        speicherPruefen(m, erlaubt);
    }

    // The stream reader, which tollwut-stats uses, must agree in
    // everything, the message included.
    std::istringstream strom{std::string(text)};
    {
        Speichermessung m;
        s = statistik::laufLesen(strom, dateiname);
        speicherPruefen(m, erlaubt);
    }
    FUZZ_PRUEFEN(s.fehler == e.fehler);
    FUZZ_PRUEFEN(gleich(s.lauf, e.lauf));

    if (!e.gelesen()) {
        // "lauf.csv: line N: text", and no half-read run beside it.
        meldungPruefen(e.fehler, dateiname);
        FUZZ_PRUEFEN(e.fehler.compare(dateiname.size() + 2, 5, "line ") == 0);
        FUZZ_PRUEFEN(e.lauf.zaehlungen.empty() && e.lauf.gebiete == 0 && e.lauf.ersterschritt == 0);
        return {false, e.fehler};
    }

    // What the statistics rely on: at least one row, every row's counts add
    // up to the same 1 .. 2^31 - 1 territories, and the steps fit.
    const statistik::Lauf &lauf = e.lauf;
    FUZZ_PRUEFEN(!lauf.zaehlungen.empty());
    FUZZ_PRUEFEN(lauf.gebiete >= 1);
    FUZZ_PRUEFEN(lauf.ersterschritt >= 0);
    FUZZ_PRUEFEN(static_cast<std::uint64_t>(lauf.ersterschritt) + (lauf.zaehlungen.size() - 1)
                 <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    for (const statistik::Zaehlung &z : lauf.zaehlungen) {
        FUZZ_PRUEFEN(z.gesund >= 0 && z.infiziert >= 0 && z.tot >= 0);
        FUZZ_PRUEFEN(std::int64_t{z.gesund} + z.infiziert + z.tot == lauf.gebiete);
    }
    // A row holds at least "0,0,0,1,0" and its line feed but the last.
    FUZZ_PRUEFEN(lauf.zaehlungen.size() * 10 <= groesse + 10);

    // Written as the runner writes it, the run reads back unchanged.
    const statistik::Leseergebnis wieder = statistik::laufLesen(geschrieben(lauf), dateiname);
    FUZZ_PRUEFEN(wieder.gelesen());
    FUZZ_PRUEFEN(gleich(wieder.lauf, lauf));
    return {true, {}};
}

} // namespace fuzz
