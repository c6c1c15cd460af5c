/*
 * Parses the headless runner's arguments into a Laufoptionen that starts from its defaults, and
 * stops at the first bad argument with a message in Auswertung::fehler. Each argument is looked up
 * in a fixed table that gives its kind and, for numbers, the accepted range. The kind decides
 * whether it takes no value, a number, a start choice, a walk list or a file name. A value comes
 * after '=' in the same argument or as the next argument, unless that one starts with "--". Each
 * option may appear once, and the grid and image files must differ.
 */
#include "optionen.h"

#include <cerrno>
#include <cstdlib>
#include <set>

// The ranges printed here repeat those of optionstabelle below, so a change to one needs the same
// change to the other.
const char *const hilfetext =
    "Usage: tollwut-batch [OPTION]...\n"
    "Runs the rabies model without a window and writes one CSV row per step\n"
    "(step,healthy,infected,dead,infected_percent) to standard output.\n"
    "\n"
    "  --seed N            1..2147483646; default: the current calendar second\n"
    "  --steps N           number of steps, 0..4294967295 (default 100)\n"
    "  --start healthy|line  reset before step 1 (default line)\n"
    "  --columns N         grid columns, 4..4000 (default 250)\n"
    "  --rows N            grid rows, 1..4000 (default 100)\n"
    "  --p N, --q N, --b N infection, recovery, death in per mille, 0..1000\n"
    "                      (defaults 400, 150, 800; B and Q are corrected so\n"
    "                      that B + Q stays below 1000, as in the window)\n"
    "  --mig N             migrating foxes per territory, 0..25000 (default 8)\n"
    "  --maxdist N         migration distance, 1..1000 (default 60)\n"
    "  --period N          steps between long-range passes, 1..100 (default 6)\n"
    "  --no-long-range     no long-range passes\n"
    "  --no-way            walkers act only where they stop\n"
    "  --periodic          periodic boundary\n"
    "  --walk PV,PE,PL,PR,PG,PH,PD\n"
    "                      walk probabilities in per mille, each 0..1000\n"
    "                      (default 100,700,250,250,500,50,200)\n"
    "  --grid FILE         write the final grid as digits, one line per row\n"
    "  --image FILE        write the final grid as a PNG, 4x4 pixels per territory\n"
    "  --help              show this text\n"
    "\n"
    "The seed in use is reported on standard error as 'seed N'.\n"
    "Exit status: 0 done, 1 an output could not be written, 2 bad command line.\n";

namespace {

// schalter takes no value, zahl a range-checked whole number, start the word healthy or line,
// datei a non-empty file name, and wanderung seven per-mille numbers.
enum class Art { schalter, zahl, start, datei, wanderung };

struct Optionsart
{
    const char *name;
    Art art;
    // Read only for Art::zahl; the other kinds leave both at 0.
    long long min = 0, max = 0;
};

// Names must match exactly. A number option added here also needs its branch in zahlSetzen, or it
// is accepted and then has no effect.
const Optionsart optionstabelle[] = {
    {"--help", Art::schalter},         {"--no-long-range", Art::schalter},
    {"--no-way", Art::schalter},       {"--periodic", Art::schalter},
    {"--seed", Art::zahl, 1, 2147483646}, {"--steps", Art::zahl, 0, hoechsteSchrittzahl},
    {"--columns", Art::zahl, 4, 4000}, {"--rows", Art::zahl, 1, 4000},
    {"--p", Art::zahl, 0, 1000},       {"--q", Art::zahl, 0, 1000},
    {"--b", Art::zahl, 0, 1000},       {"--mig", Art::zahl, 0, 25000},
    {"--maxdist", Art::zahl, 1, 1000}, {"--period", Art::zahl, 1, 100},
    {"--start", Art::start},           {"--walk", Art::wanderung},
    {"--grid", Art::datei},            {"--image", Art::datei},
};

// What the option accepts, for the error messages.
std::string erwartet(const Optionsart &o)
{
    switch (o.art) {
    case Art::zahl:
        return "a whole number from " + std::to_string(o.min) + " to " + std::to_string(o.max);
    case Art::start:
        return "'healthy' or 'line'";
    case Art::wanderung:
        return "seven whole numbers from 0 to 1000 separated by commas";
    case Art::datei:
        return "a file name";
    case Art::schalter:
        break;
    }
    return "no value";
}

// Whole decimal number within [min, max]; nothing but an optional sign and
// digits, so "12abc", " 12" and "1e3" are refused rather than half read.
bool zahlLesen(const std::string &text, long long min, long long max, long long &wert)
{
    // A lone sign or an empty text leaves no digits and is refused: for "-", anfang is 1, which
    // equals the size.
    const std::size_t anfang = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (anfang == text.size())
        return false;
    for (std::size_t k = anfang; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    // errno is cleared so that ERANGE can only come from this strtoll call, for example from
    // twenty digits. Signs are accepted, so "+5" reads as 5, while "-5" fails a minimum of 0.
    errno = 0;
    char *ende = nullptr;
    const long long v = std::strtoll(text.c_str(), &ende, 10);
    if (errno == ERANGE || *ende != '\0' || v < min || v > max)
        return false;
    wert = v;
    return true;
}

// The text must hold exactly seven comma-separated parts, each 0..1000. The output array is
// written only after all seven parse, so a bad text leaves the defaults in place.
bool wanderungLesen(const std::string &text, int (&wanderung)[7])
{
    long long teile[7];
    std::size_t anfang = 0;
    for (int n = 0; n < 7; ++n) {
        const std::size_t komma = text.find(',', anfang);
        const bool letzter = n == 6;
        // The first six parts must end at a comma and the seventh must not. With "1,2,3,4,5,6" the
        // sixth part finds no comma and is refused; with eight parts the seventh finds one.
        if (letzter != (komma == std::string::npos))
            return false; // fewer or more than seven parts
        // An empty part, as in "1,,3,...", yields "", which zahlLesen refuses.
        const std::string teil = text.substr(anfang, letzter ? std::string::npos : komma - anfang);
        if (!zahlLesen(teil, 0, 1000, teile[n]))
            return false;
        anfang = komma + 1;
    }
    for (int n = 0; n < 7; ++n)
        wanderung[n] = static_cast<int>(teile[n]);
    return true;
}

// --steps needs the full long long, because its maximum is above the range of int. The other
// ranges in the table fit in int, so the cast keeps their values.
void zahlSetzen(Laufoptionen &o, const std::string &name, long long v)
{
    const int i = static_cast<int>(v);
    if (name == "--seed") o.saat = v;
    else if (name == "--steps") o.schritte = v;
    else if (name == "--columns") o.spalten = i;
    else if (name == "--rows") o.zeilen = i;
    else if (name == "--p") o.p = i;
    else if (name == "--q") o.q = i;
    else if (name == "--b") o.b = i;
    else if (name == "--mig") o.mig = i;
    else if (name == "--maxdist") o.maxdist = i;
    else if (name == "--period") o.periode = i;
}

} // namespace

Auswertung optionenLesen(const std::vector<std::string> &argumente)
{
    Auswertung a;
    Laufoptionen &o = a.optionen;
    std::set<std::string> gesehen;

    for (std::size_t i = 0; i < argumente.size(); ++i) {
        std::string name = argumente[i];
        std::optional<std::string> wert;
        // Only arguments starting with "--" are split, at the first '='. So "--grid=a=b" names the
        // file "a=b", and "--grid=" gives an empty value.
        if (const auto gleich = name.find('='); name.rfind("--", 0) == 0 && gleich != std::string::npos) {
            wert = name.substr(gleich + 1);
            name = name.substr(0, gleich);
        }

        const Optionsart *art = nullptr;
        for (const Optionsart &kandidat : optionstabelle)
            if (name == kandidat.name)
                art = &kandidat;
        if (!art) {
            // The message tells a misspelled option from a stray word that is not an option.
            a.fehler = name.rfind("--", 0) == 0
                           ? name + ": unknown option (see --help)"
                           : "'" + name + "': unexpected argument; options start with -- (see --help)";
            return a;
        }
        // Checked after the '=' split, so "--p 1 --p=2" is refused as a repeat too.
        if (!gesehen.insert(name).second) {
            a.fehler = name + ": given more than once";
            return a;
        }

        if (art->art == Art::schalter) {
            // A switch written as, for example, "--periodic=1" is refused.
            if (wert) {
                a.fehler = name + ": takes no value";
                return a;
            }
            if (name == "--help") o.hilfe = true;
            else if (name == "--no-long-range") o.fern = false;
            else if (name == "--no-way") o.weg = false;
            else if (name == "--periodic") o.periodisch = true;
            continue;
        }

        if (!wert) {
            // A following option is not taken as the value: "--grid --periodic"
            // must not create a file called "--periodic".
            if (i + 1 >= argumente.size() || argumente[i + 1].rfind("--", 0) == 0) {
                a.fehler = name + ": missing value, expected " + erwartet(*art);
                return a;
            }
            // The pre-increment consumes the value, so the loop does not read it again as a name.
            wert = argumente[++i];
        }
        const std::string &w = *wert;
        // Built once here and used by every value kind below.
        const std::string falsch = name + ": '" + w + "' is not " + erwartet(*art);

        switch (art->art) {
        case Art::zahl: {
            long long v = 0;
            if (!zahlLesen(w, art->min, art->max, v)) {
                a.fehler = falsch;
                return a;
            }
            zahlSetzen(o, name, v);
            break;
        }
        case Art::start:
            if (w != "line" && w != "healthy") {
                a.fehler = falsch;
                return a;
            }
            // "healthy" sets linie to false; "line" sets it to true.
            o.linie = w == "line";
            break;
        case Art::wanderung:
            if (!wanderungLesen(w, o.wanderung)) {
                a.fehler = falsch;
                return a;
            }
            break;
        case Art::datei:
            // This happens only through "--grid=" or an empty separate argument.
            if (w.empty()) {
                a.fehler = name + ": empty file name";
                return a;
            }
            (name == "--grid" ? o.gitterdatei : o.bilddatei) = w;
            break;
        case Art::schalter:
            break;
        }
    }
    // The file names are compared as text. When neither file is set, the first test lets it pass.
    if (!o.gitterdatei.empty() && o.gitterdatei == o.bilddatei)
        a.fehler = "--image: the same file as --grid";
    return a;
}
