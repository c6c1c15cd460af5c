#include "laufdatei.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <utility>

namespace statistik {

std::string laufzeile(std::uint64_t schritt, const Zaehlung &z, std::int64_t gebiete)
{
    // The share column is derived from the counts and gebiete and written with six significant
    // digits by zahltext; the reader below checks it but never uses it.
    return std::to_string(schritt) + ',' + std::to_string(z.gesund) + ',' + std::to_string(z.infiziert) + ','
           + std::to_string(z.tot) + ',' + zahltext(anteil(z.infiziert, gebiete)) + '\n';
}


namespace {

// The header without its line end.
constexpr std::string_view kopfzeile(laufkopf, std::char_traits<char>::length(laufkopf) - 1);
// Indexed by field position, so the names in messages line up with felder[0..4] in
// Laufleser::zeile.
constexpr const char *feldnamen[] = {"step", "healthy", "infected", "dead", "infected_percent"};
// Counts and the territory total are limited to what fits the int32 fields of Zaehlung and Lauf.
constexpr std::int64_t hoechstgebiete = std::numeric_limits<std::int32_t>::max();

// A field quoted for a message: short, and with control bytes, quotes and
// non-ASCII written as escapes, so a message stays one readable line.
std::string zitat(std::string_view feld)
{
    // Only the first 24 bytes are shown; a 30-byte field, for example, gives its first 24 bytes,
    // then ... and the closing quote.
    constexpr std::size_t hoechstens = 24;
    std::string text = "\"";
    for (std::size_t i = 0; i < feld.size() && i < hoechstens; ++i) {
        const auto c = static_cast<unsigned char>(feld[i]);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escape[5];
            // Five bytes hold the backslash, x, two hex digits and the terminating NUL, so a tab
            // byte becomes \x09.
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    if (feld.size() > hoechstens)
        text += "...";
    return text + '"';
}

// keineZahl covers empty fields, a leading plus, spaces and any other non-digit text.
enum class Zahlfehler { keiner, keineZahl, negativ, zuGross };

// A whole number >= 0 written as decimal digits only, at most `grenze`.
Zahlfehler ganzzahl(std::string_view feld, std::int64_t grenze, std::int64_t &wert)
{
    // Only digits pass here, so a sign, spaces or a decimal point are refused before from_chars,
    // which would otherwise stop early on them.
    const bool ziffern = !feld.empty() && feld.find_first_not_of("0123456789") == std::string_view::npos;
    if (!ziffern) {
        const std::string_view rest = feld.substr(feld.empty() ? 0 : 1);
        // A minus followed by digits only is reported as negative, e.g. -5; a lone - or -5x is
        // just not a number.
        const bool negativ = !feld.empty() && feld[0] == '-' && !rest.empty()
                             && rest.find_first_not_of("0123456789") == std::string_view::npos;
        return negativ ? Zahlfehler::negativ : Zahlfehler::keineZahl;
    }
    std::uint64_t u = 0;
    // Digit strings too long for 64 bits fail with an out-of-range code and are reported as too
    // large, as is any value above grenze; leading zeros are accepted, so 007 gives 7.
    const auto [ende, fehler] = std::from_chars(feld.data(), feld.data() + feld.size(), u);
    if (fehler != std::errc() || ende != feld.data() + feld.size() || u > static_cast<std::uint64_t>(grenze))
        return Zahlfehler::zuGross;
    wert = static_cast<std::int64_t>(u);
    return Zahlfehler::keiner;
}

// Takes the lines one at a time, so the text and the stream reader share
// every rule and every message.
class Laufleser
{
public:
    explicit Laufleser(const std::string &name)
        : m_name(name)
    {
    }

    // False once the file is found wrong; the message is then set.
    bool zeile(std::string_view zeile);
    Leseergebnis ende(bool lesefehler);

private:
    bool fehler(const std::string &text)
    {
        m_ergebnis.fehler = m_name + ": line " + std::to_string(m_zeilennummer) + ": " + text;
        return false;
    }
    bool zahlfehler(Zahlfehler f, int feld, std::string_view text, std::int64_t grenze);

    // A reference: the name passed to the constructor must outlive the reader.
    const std::string &m_name;
    std::uint64_t m_zeilennummer = 0;
    // Compared only from the second row on; the first row sets the run's start instead.
    std::int64_t m_letzterschritt = 0;
    Leseergebnis m_ergebnis;
};

bool Laufleser::zahlfehler(Zahlfehler f, int feld, std::string_view text, std::int64_t grenze)
{
    const std::string wo = std::string(feldnamen[feld]) + ": ";
    switch (f) {
    case Zahlfehler::negativ:
        return fehler(wo + "negative number " + zitat(text) + ", expected a whole number >= 0");
    case Zahlfehler::zuGross:
        return fehler(wo + zitat(text) + " is out of range, expected at most " + std::to_string(grenze));
    default:
        return fehler(wo + "expected a whole number >= 0, found " + zitat(text));
    }
}

bool Laufleser::zeile(std::string_view zeile)
{
    ++m_zeilennummer;
    // Checked first, so a file with CRLF line ends already fails on its header line.
    if (zeile.find('\r') != std::string_view::npos)
        return fehler("carriage return in the line (lines must end in a bare line feed)");
    if (m_zeilennummer == 1) {
        if (zeile != kopfzeile)
            return fehler("expected the header " + std::string(kopfzeile) + ", found " + zitat(zeile));
        return true;
    }
    if (zeile.empty())
        return fehler("empty line, expected a row");

    std::string_view felder[5];
    std::size_t anzahl = 0;
    // Counts every comma-separated field but keeps only the first five, so a line with too many
    // fields still reports its true count (1,2,3,4,5,6 gives 6); a line without commas is one
    // field.
    for (std::size_t anfang = 0;; ++anzahl) {
        const std::size_t komma = zeile.find(',', anfang);
        if (anzahl < 5)
            felder[anzahl] = zeile.substr(anfang, komma == std::string_view::npos ? komma : komma - anfang);
        if (komma == std::string_view::npos) {
            ++anzahl;
            break;
        }
        anfang = komma + 1;
    }
    if (anzahl != 5)
        return fehler("expected 5 fields (" + std::string(kopfzeile) + "), found " + std::to_string(anzahl));

    std::int64_t schritt = 0;
    constexpr std::int64_t hoechstschritt = std::numeric_limits<std::int64_t>::max();
    if (const Zahlfehler f = ganzzahl(felder[0], hoechstschritt, schritt); f != Zahlfehler::keiner)
        return zahlfehler(f, 0, felder[0], hoechstschritt);
    Lauf &lauf = m_ergebnis.lauf;
    const bool ersteszeile = lauf.zaehlungen.empty();
    if (ersteszeile) {
        lauf.ersterschritt = schritt;
    } else if (m_letzterschritt == hoechstschritt) {
        return fehler("step " + std::to_string(schritt) + " after the last representable step");
    } else if (schritt != m_letzterschritt + 1) {
        return fehler("step " + std::to_string(schritt) + ", expected step " + std::to_string(m_letzterschritt + 1));
    }

    std::int64_t zahlen[3];
    for (int i = 0; i < 3; ++i)
        if (const Zahlfehler f = ganzzahl(felder[1 + i], hoechstgebiete, zahlen[i]); f != Zahlfehler::keiner)
            return zahlfehler(f, 1 + i, felder[1 + i], hoechstgebiete);
    // Each count is at most 2^31 - 1, so the sum of three fits int64 before it is compared with
    // the limit.
    const std::int64_t gebiete = zahlen[0] + zahlen[1] + zahlen[2];
    if (gebiete == 0)
        return fehler("no territories (all counts 0)");
    if (gebiete > hoechstgebiete)
        return fehler(std::to_string(gebiete) + " territories, expected at most " + std::to_string(hoechstgebiete));
    if (ersteszeile)
        lauf.gebiete = static_cast<std::int32_t>(gebiete);
    else if (gebiete != lauf.gebiete)
        return fehler("counts add up to " + std::to_string(gebiete) + " territories, expected "
                      + std::to_string(lauf.gebiete) + " as in line 2");

    // Checked so that a damaged row shows, but not used.
    double prozent = 0;
    const std::string_view p = felder[4];
    const auto [ende, fehlercode] = std::from_chars(p.data(), p.data() + p.size(), prozent);
    // from_chars refuses a leading plus or spaces; isfinite also refuses the inf and nan spellings
    // it accepts.
    if (p.empty() || fehlercode != std::errc() || ende != p.data() + p.size() || !std::isfinite(prozent))
        return fehler(std::string(feldnamen[4]) + ": expected a number, found " + zitat(p));

    // The step and the counts are stored together only after every check of the row has passed.
    m_letzterschritt = schritt;
    lauf.zaehlungen.push_back({static_cast<std::int32_t>(zahlen[0]), static_cast<std::int32_t>(zahlen[1]),
                               static_cast<std::int32_t>(zahlen[2])});
    return true;
}

Leseergebnis Laufleser::ende(bool lesefehler)
{
    // A message already set by zeile takes precedence; the later cases apply only when every line
    // passed.
    if (!m_ergebnis.fehler.empty()) {
        // No half-read run beside the message.
    } else if (lesefehler) {
        // A read error is reported for the line after the last one read.
        ++m_zeilennummer;
        fehler("read error");
    } else if (m_zeilennummer == 0) {
        m_zeilennummer = 1;
        fehler("empty file, expected the header " + std::string(kopfzeile));
    } else if (m_ergebnis.lauf.zaehlungen.empty()) {
        m_zeilennummer = 2;
        fehler("no rows after the header");
    }
    // Rows collected before an error are dropped, so a caller gets either a whole run or none.
    if (!m_ergebnis.fehler.empty())
        m_ergebnis.lauf = Lauf();
    return std::move(m_ergebnis);
}

} // namespace

Leseergebnis laufLesen(std::string_view text, const std::string &name)
{
    Laufleser leser(name);
    std::size_t anfang = 0;
    // A text ending in '\n' stops here without an empty last line, while an empty line inside the
    // text reaches zeile and is refused.
    while (anfang < text.size()) {
        const std::size_t ende = text.find('\n', anfang);
        if (!leser.zeile(text.substr(anfang, ende == std::string_view::npos ? ende : ende - anfang)))
            return leser.ende(false);
        if (ende == std::string_view::npos)
            break;
        anfang = ende + 1;
    }
    return leser.ende(false);
}

Leseergebnis laufLesen(std::istream &ein, const std::string &name)
{
    Laufleser leser(name);
    std::string zeile;
    // getline drops the '\n' but keeps a '\r', which zeile then refuses.
    while (std::getline(ein, zeile))
        if (!leser.zeile(zeile))
            return leser.ende(false);
    // Only bad() counts as a read error; the eof and fail bits set when getline runs out of lines
    // mark the normal end.
    return leser.ende(ein.bad());
}

} // namespace statistik
