#include "optionen.h"

#include <cerrno>
#include <cstdlib>
#include <set>

const char *const hilfetext =
    "Usage: tollwut-batch [OPTION]...\n"
    "Runs the rabies model without a window and writes one CSV row per step\n"
    "(step,healthy,infected,dead,infected_percent) to standard output.\n"
    "\n"
    "  --seed N            1..2147483646; default: the current calendar second\n"
    "  --steps N           number of steps, 0..2147483647 (default 100)\n"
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
    "The seed in use is reported on standard error as 'seed N'.\n";

namespace {

// Whole decimal number within [min, max]; no sign games, no trailing text.
bool zahlLesen(const std::string &text, long long min, long long max, long long &wert)
{
    if (text.empty() || text.size() > 20)
        return false;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    errno = 0;
    char *ende = nullptr;
    const long long v = std::strtoll(text.c_str(), &ende, 10);
    if (errno == ERANGE || *ende != '\0' || v < min || v > max)
        return false;
    wert = v;
    return true;
}

std::string bereichsfehler(const std::string &option, const std::string &wert, long long min,
                           long long max)
{
    return option + ": '" + wert + "' is not a whole number from " + std::to_string(min) + " to "
           + std::to_string(max);
}

} // namespace

Auswertung optionenLesen(const std::vector<std::string> &argumente)
{
    Auswertung a;
    Laufoptionen &o = a.optionen;
    std::set<std::string> gesehen;

    struct Zahloption
    {
        const char *name;
        long long min, max;
    };

    for (std::size_t i = 0; i < argumente.size(); ++i) {
        std::string name = argumente[i];
        std::optional<std::string> wert;
        if (const auto gleich = name.find('='); name.rfind("--", 0) == 0 && gleich != std::string::npos) {
            wert = name.substr(gleich + 1);
            name = name.substr(0, gleich);
        }
        if (!gesehen.insert(name).second) {
            a.fehler = name + ": given more than once";
            return a;
        }

        // Switches take no value.
        bool *schalter = nullptr;
        bool schalterwert = true;
        if (name == "--help")
            schalter = &o.hilfe;
        else if (name == "--no-long-range")
            schalter = &o.fern, schalterwert = false;
        else if (name == "--no-way")
            schalter = &o.weg, schalterwert = false;
        else if (name == "--periodic")
            schalter = &o.periodisch;
        if (schalter) {
            if (wert) {
                a.fehler = name + ": takes no value";
                return a;
            }
            *schalter = schalterwert;
            continue;
        }

        static const char *const mitWert[] = {"--seed", "--steps", "--start", "--columns", "--rows",
                                              "--p", "--q", "--b", "--mig", "--maxdist", "--period",
                                              "--walk", "--grid", "--image"};
        bool bekannt = false;
        for (const char *n : mitWert)
            bekannt = bekannt || name == n;
        if (!bekannt) {
            a.fehler = name + ": unknown option (see --help)";
            return a;
        }
        if (!wert) {
            if (i + 1 >= argumente.size()) {
                a.fehler = name + ": missing value";
                return a;
            }
            wert = argumente[++i];
        }
        const std::string &w = *wert;

        if (name == "--start") {
            if (w == "line")
                o.linie = true;
            else if (w == "healthy")
                o.linie = false;
            else {
                a.fehler = "--start: '" + w + "' is neither 'healthy' nor 'line'";
                return a;
            }
            continue;
        }
        if (name == "--grid" || name == "--image") {
            if (w.empty()) {
                a.fehler = name + ": empty file name";
                return a;
            }
            (name == "--grid" ? o.gitterdatei : o.bilddatei) = w;
            continue;
        }
        if (name == "--walk") {
            long long teile[7];
            std::size_t anfang = 0;
            int n = 0;
            bool gut = true;
            while (gut) {
                const std::size_t komma = w.find(',', anfang);
                const std::string teil = w.substr(anfang, komma == std::string::npos ? std::string::npos : komma - anfang);
                gut = n < 7 && zahlLesen(teil, 0, 1000, teile[n]);
                ++n;
                if (komma == std::string::npos)
                    break;
                anfang = komma + 1;
            }
            if (!gut || n != 7) {
                a.fehler = "--walk: '" + w + "' is not seven whole numbers from 0 to 1000 separated by commas";
                return a;
            }
            for (int k = 0; k < 7; ++k)
                o.wanderung[k] = static_cast<int>(teile[k]);
            continue;
        }

        static const Zahloption zahlen[] = {
            {"--seed", 1, 2147483646}, {"--steps", 0, 2147483647}, {"--columns", 4, 4000},
            {"--rows", 1, 4000},       {"--p", 0, 1000},           {"--q", 0, 1000},
            {"--b", 0, 1000},          {"--mig", 0, 25000},        {"--maxdist", 1, 1000},
            {"--period", 1, 100}};
        for (const Zahloption &z : zahlen) {
            if (name != z.name)
                continue;
            long long v = 0;
            if (!zahlLesen(w, z.min, z.max, v)) {
                a.fehler = bereichsfehler(name, w, z.min, z.max);
                return a;
            }
            if (name == "--seed") o.saat = v;
            else if (name == "--steps") o.schritte = v;
            else if (name == "--columns") o.spalten = static_cast<int>(v);
            else if (name == "--rows") o.zeilen = static_cast<int>(v);
            else if (name == "--p") o.p = static_cast<int>(v);
            else if (name == "--q") o.q = static_cast<int>(v);
            else if (name == "--b") o.b = static_cast<int>(v);
            else if (name == "--mig") o.mig = static_cast<int>(v);
            else if (name == "--maxdist") o.maxdist = static_cast<int>(v);
            else if (name == "--period") o.periode = static_cast<int>(v);
        }
    }
    if (!o.gitterdatei.empty() && o.gitterdatei == o.bilddatei)
        a.fehler = "--image: the same file as --grid";
    return a;
}
