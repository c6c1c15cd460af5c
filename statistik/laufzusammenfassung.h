#pragma once

#include "laufzaehlung.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace statistik {

// The summary of one run, kept while the run goes on so that its rows
// need not be stored: when the infection died out, its peak and its end.
class Laufzusammenfassung
{
public:
    // `saat` is the first CSV column as given (a seed, or a file name).
    Laufzusammenfassung(std::string saat, std::int64_t ersterschritt, std::int32_t gebiete);

    // The infected count after the next step, starting with ersterschritt.
    void eintragen(std::int32_t infiziert);

    const std::string &saat() const { return m_saat; }
    std::int64_t schritte() const { return m_schritte; } // entered so far
    // -1 while every step so far has an infected territory.
    std::int64_t ausgestorbenbei() const { return m_ausgestorbenbei; }
    std::int32_t spitze() const { return m_spitze; }
    std::int64_t spitzenschritt() const { return m_spitzenschritt; }
    std::int32_t zuletzt() const { return m_zuletzt; }
    // The last step entered (ersterschritt - 1 before the first).
    std::int64_t letzterschritt() const { return m_ersterschritt + m_schritte - 1; }
    // The run's field measures (messgroessen.h), empty until given.
    void messfelderSetzen(std::vector<std::string> felder) { m_messfelder = std::move(felder); }
    const std::vector<std::string> &messfelder() const { return m_messfelder; }

    // "seed,extinct_step,peak_infected_percent,peak_step,final_infected_percent,"
    // then the measure columns of messungenSpalten(), and '\n'.
    static std::string kopf();
    // The row, '\n' at its end. The seed is quoted if it needs to be; fields
    // without a value (extinction that never came; all but the seed before
    // the first step) are empty.
    std::string zeile() const;

private:
    std::string m_saat;
    std::int64_t m_ersterschritt;
    std::int32_t m_gebiete;
    std::int64_t m_schritte = 0;
    std::int64_t m_ausgestorbenbei = -1;
    std::int32_t m_spitze = -1;
    std::int64_t m_spitzenschritt = -1;
    std::int32_t m_zuletzt = -1;
    std::vector<std::string> m_messfelder;
};

// The summary of a whole run.
Laufzusammenfassung zusammenfassen(std::string saat, const Lauf &lauf);

// A CSV field: as it is, or in double quotes with quotes doubled if it holds
// a comma, a quote or a line end.
std::string csvfeld(const std::string &text);

} // namespace statistik
