/*
 * Builds the one-row CSV summary of a run from its infected counts, entered one step at a time
 * through eintragen; zusammenfassen feeds a stored run through the same path. csvfeld quotes the
 * seed column for CSV.
 */
#include "laufzusammenfassung.h"

#include "messgroessen.h"

#include <utility>

namespace statistik {

Laufzusammenfassung::Laufzusammenfassung(std::string saat, std::int64_t ersterschritt, std::int32_t gebiete)
    : m_saat(std::move(saat))
    , m_ersterschritt(ersterschritt)
    , m_gebiete(gebiete)
{
}

void Laufzusammenfassung::eintragen(std::int32_t infiziert)
{
    const std::int64_t schritt = m_ersterschritt + m_schritte;
    // Only the first step without an infected territory is kept: counts 5, 0, 3 entered from step
    // 10 give extinction at step 11.
    if (infiziert == 0 && m_ausgestorbenbei < 0)
        m_ausgestorbenbei = schritt;
    // Strictly greater: on a tie the first step keeps the peak.
    if (infiziert > m_spitze) {
        m_spitze = infiziert;
        m_spitzenschritt = schritt;
    }
    m_zuletzt = infiziert;
    ++m_schritte;
}

std::string Laufzusammenfassung::kopf()
{
    return "seed,extinct_step,peak_infected_percent,peak_step,final_infected_percent," + messungenSpalten() + '\n';
}

std::string Laufzusammenfassung::zeile() const
{
    std::string zeile = csvfeld(m_saat) + ',';
    if (m_ausgestorbenbei >= 0)
        zeile += std::to_string(m_ausgestorbenbei);
    zeile += ',';
    // Peak, peak step and last share exist only once a step was entered, so the initial -1 values
    // never reach the row.
    if (m_schritte > 0)
        zeile += zahltext(anteil(m_spitze, m_gebiete)) + ',' + std::to_string(m_spitzenschritt) + ','
                 + zahltext(anteil(m_zuletzt, m_gebiete));
    else
        zeile += ",,";
    zeile += ',' + messzeile(m_messfelder) + '\n';
    return zeile;
}

Laufzusammenfassung zusammenfassen(std::string saat, const Lauf &lauf)
{
    Laufzusammenfassung z(std::move(saat), lauf.ersterschritt, lauf.gebiete);
    for (const Zaehlung &zaehlung : lauf.zaehlungen)
        z.eintragen(zaehlung.infiziert);
    return z;
}

std::string csvfeld(const std::string &text)
{
    // The text a"b,c, for example, is written as "a""b,c"; text without these bytes passes
    // unchanged.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string feld = "\"";
    for (const char c : text) {
        if (c == '"')
            feld += '"';
        feld += c;
    }
    feld += '"';
    return feld;
}

} // namespace statistik
