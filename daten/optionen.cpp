/*
 * Parses the programs' command lines against one table of options and checks every value before
 * handing it back. The same table also produces help text, error messages and defaults. lesen()
 * walks the arguments and looks each name up with finden(). It reads each value with the helper
 * for its kind and stores the name and the raw text, in order, in an Ergebnis. Ergebnis's
 * accessors and parameterLesen() later parse those texts again without error handling of their
 * own, relying on lesen() having refused anything malformed. hilfe() and hilfezeilen() render
 * entries for --help, erwartet() words them for messages, and vorgabe() and dezimalvorgabe() parse
 * the defaults that help shows.
 */
#include "optionen.h"

#include "bildgrenzen.h"
#include "modellparameter.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <set>

namespace optionen {

namespace {

// A model parameter's default as the table shows it; the texts live as long
// as the program.
const char *vorgabetext(std::initializer_list<const Parameter *> parameter)
{
    // A deque never moves its elements when one is appended, so each c_str() handed out earlier
    // stays valid as long as the program runs; the table's vorgabe pointers depend on that.
    static std::deque<std::string> texte;
    std::string t;
    for (const Parameter *p : parameter)
        t += (t.empty() ? "" : ",") + std::to_string(p->vorgabe);
    return texte.emplace_back(std::move(t)).c_str();
}

// A model parameter's option: its range and default from the parameter table.
Option parameteroption(const char *name, const Parameter &p, const char *hilfe)
{
    // Each model parameter option is a whole number whose range and shown default come from the
    // same Parameter, so the check and the help use the model table's values.
    return {name, Art::zahl, "N", hilfe, vorgabetext({&p}), p.bereich.kleinster, p.bereich.groesster};
}

// Alias for the seven walk parameters, used for --walk's default below.
const auto &w = parameter::wanderung;

// Fields follow Option's order: name, kind, placeholder, help, default, then min, max, anzahl,
// trenner, woerter, endungen, stattStrich and mehrfach. Entries that stop early keep the struct's
// defaults. A prose default, like --jobs' or --front's, is only shown in help: vorgabe() cannot
// read it as a number and returns nothing for it.
const Option tabelle[] = {
    {"--seed", Art::zahl, "N", "seed number; the generator's seed word starts at -N", "",
     bereiche::saatzahl.kleinster, bereiche::saatzahl.groesster},
    {"--steps", Art::zahl, "N", "number of steps", "100", bereiche::schritt.kleinster, bereiche::schritt.groesster},
    {"--start", Art::wort, "WHICH", "reset before step 1: all healthy, or the first column infected",
     "line", 0, 0, 0, ',', "healthy|line"},
    {"--initial", Art::eingabe, "FILE",
     "start from the grid in FILE: a --grid text file, or an image in a lossless\n"
     "format (PNG, BMP, PPM, GIF, ...) of the three territory colours",
     ""},
    {"--cell", Art::zahl, "K", "pixels per territory of images read and written", "4", bereiche::zelle.kleinster,
     bereiche::zelle.groesster},
    {"--load-state", Art::eingabe, "FILE", "continue from a state saved with --save-state", ""},
    parameteroption("--columns", parameter::spalten, "grid columns"),
    parameteroption("--rows", parameter::zeilen, "grid rows"),
    parameteroption("--p", parameter::p,
                    "infection P per step, in per mille, for a healthy territory\n"
                    "with an infected neighbour"),
    parameteroption("--q", parameter::q, "recovery Q per step of an infected territory, in per mille"),
    parameteroption("--b", parameter::b,
                    "death B per step of an infected territory, in per mille; a B or Q that\n"
                    "makes B + Q reach 1000 becomes what the other leaves (truncated), as in\n"
                    "the window"),
    parameteroption("--mig", parameter::mig, "migrating foxes per territory and pass"),
    parameteroption("--maxdist", parameter::maxdist, "migration distance: how fast a walk's stop chance grows"),
    parameteroption("--period", parameter::periode, "steps between long-range passes"),
    {"--long-range", Art::schalter, "", "long-range passes (on in a fresh run)", ""},
    {"--no-long-range", Art::schalter, "", "no long-range passes", ""},
    {"--way", Art::schalter, "", "walkers act on every territory they pass (on in a fresh run)", ""},
    {"--no-way", Art::schalter, "", "walkers act only where they stop", ""},
    {"--periodic", Art::schalter, "", "periodic boundary: the grid wraps round its edges", ""},
    {"--no-periodic", Art::schalter, "", "closed boundary (a fresh run's)", ""},
    {"--walk", Art::liste, "PV,PE,PL,PR,PG,PH,PD",
     "walk probabilities in per mille, each 0..1000: PV infection on the way\n"
     "(passing an infected or healthy territory), PE infection where an infected\n"
     "walker stops, PL turn left, PR turn right (kept, but a walker turns right\n"
     "with the chance PG and PL leave; PL + PG above 1000 is warned of), PG go\n"
     "straight on, PH and PD the base chances of stopping on a living and on a\n"
     "dead territory",
     vorgabetext({&w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6]}), bereiche::promille.kleinster,
     bereiche::promille.groesster, 7, ','},
    {"--grid", Art::ausgabe, "FILE", "write the final grid as digits 0/1/2, one line per row", ""},
    {"--image", Art::ausgabe, "FILE",
     "write the final grid as an image; the format from the suffix (png, bmp,\n"
     "jpg, ppm, ...; PNG without one)",
     "", 0, 0, 0, ',', nullptr, bildgrenzen::schreibformate},
    {"--save-state", Art::ausgabe, "FILE", "write the complete state after the run", ""},
    {"--checkpoint-every", Art::zahl, "N", "with --save-state, also write it every N steps", "", 1,
     4294967295LL},
    {"--record", Art::ausgabe, "FILE", "write a JSON record of the run", ""},
    {"--replicates", Art::zahl, "N", "N runs with the seeds S, S+1, ..., S+N-1; standard output\n"
                                     "then holds per-step statistics over the runs", "", 1, 100000},
    {"--jobs", Art::zahl, "J", "threads for --replicates and studies", "the cores this process may use", 1, 1024},
    {"--runs-dir", Art::ordner, "DIR", "write each replicate's CSV as DIR/seed-<seed>.csv", ""},
    {"--runs-keep", Art::woerter, "WHAT",
     "also keep each replicate's final state, grid or image there, as\n"
     "DIR/seed-<seed>.state, .grid or .png (--cell pixels per territory)",
     "", 0, 0, 0, ',', "state|grid|image"},
    {"--summary", Art::ausgabe, "FILE",
     "one row per run: extinction, peak and final share, and the field measures\n"
     "(front speed, recurrence period, outbreaks, fade-out)",
     ""},
    {"--front", Art::wort, "WHICH",
     "how the front is measured: by columns from the infected first column, or\n"
     "by the radius of the infected area",
     "line for the line start, else area", 0, 0, 0, ',', "line|area"},
    {"--km-per-territory", Art::dezimal, "L",
     "assumed width of a territory in km (2: about 4 km^2), for speeds in km/year", "2", 0, 1000},
    {"--days-per-step", Art::dezimal, "D",
     "assumed days per step (7: a week, near the 3-10 days of the rabid phase),\n"
     "for periods in years",
     "7", 0, 100000},
    {"--measures", Art::ausgabe, "FILE",
     "write the measures over the runs: mean front speed with its 95 % confidence\n"
     "interval, stalled share, median period, persisting share, median extinction",
     ""},
    {"--survival", Art::ausgabe, "FILE",
     "write the Kaplan-Meier curve of extinction over the runs:\n"
     "step,at_risk,surviving",
     ""},
    {"--output", Art::ausgabe, "FILE", "write the statistics to FILE instead of standard output", "", 0, 0, 0, ',',
     nullptr, nullptr, "leave --output out for standard output"},
    {"--plot", Art::ausgabe, "FILE", "plot the course as .png or .svg", "", 0, 0, 0, ',', nullptr, "png|svg",
     "name a file ending in .png or .svg"},
    {"--plot-size", Art::liste, "WxH", "size of the plot in pixels, each 300..8000", "1200x600", 300, 8000,
     2, 'x'},
    {"--animation", Art::ausgabe, "FILE.gif", "write an animated GIF of the grid", "", 0, 0, 0, ',', nullptr, "gif",
     "name a file ending in .gif"},
    {"--every", Art::zahl, "K", "one animation frame every K steps", "1", 1, 1000000},
    {"--fps", Art::zahl, "F", "animation frames per second", "20", 1, 50},
    {"--stop-at-extinction", Art::schalter, "",
     "end a run after the first step without an infected territory (infection\n"
     "cannot come back); statistics count it as 0 infected from there on",
     ""},
    {"--vary", Art::text, "NAME=VALUES",
     "a study: vary the model parameter NAME (p, q, b, mig, maxdist, period,\n"
     "columns, rows, long_range, way, periodic, pv, pe, pl, pr, pg, ph, pd) over\n"
     "a list 300,350,400 or a range FIRST:LAST:STEP, or initial over start files\n"
     "A.png,B.png; repeat for a cross product, the last varying fastest",
     "", 0, 0, 0, ',', nullptr, nullptr, nullptr, true},
    {"--design", Art::eingabe, "FILE.csv",
     "a study of the points in FILE: a header of parameter names, one row per\n"
     "point (instead of --vary; initial files relative to FILE)",
     ""},
    {"--study", Art::ordner, "DIR",
     "a study's folder: study.json, design.csv, plan.csv, runs/, and once every\n"
     "run is done stats.csv, summary.csv, points.csv, record.json",
     ""},
    {"--resume", Art::ordner, "DIR", "go on with the study in DIR (only with --jobs and --shard)", ""},
    {"--shard", Art::liste, "K/N", "run only the study's runs with (run - 1) mod N = K - 1 (needs --seed)", "", 1,
     100000, 2, '/'},
    {"--plan", Art::schalter, "",
     "print the study's plan (as plan.csv) and the number of runs and steps; run\n"
     "nothing",
     ""},
    {"--help", Art::schalter, "", "show this text and end", ""},
    {"--version", Art::schalter, "", "show the program's version and end", ""},
};

// Whole decimal number within [min, max]; nothing but an optional sign and
// digits, so "12abc", " 12" and "1e3" are refused rather than half read.
bool zahlLesen(const std::string &text, long long min, long long max, long long &wert)
{
    // Skips one leading sign; "+" or "-" alone leaves nothing after it and is refused, as is the
    // empty text.
    const std::size_t anfang = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // Twenty-four characters is above any long long's 19 digits plus sign, so longer texts are
    // refused before parsing; shorter ones that are too large still fail through ERANGE.
    if (anfang == text.size() || text.size() > 24)
        return false;
    for (std::size_t k = anfang; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    // errno is cleared first because strtoll only sets it on overflow, and a stale ERANGE would
    // refuse a good number. "99999999999999999999" sets ERANGE and is refused, while "-5" within
    // [min, max] is stored.
    errno = 0;
    char *ende = nullptr;
    const long long v = std::strtoll(text.c_str(), &ende, 10);
    if (errno == ERANGE || *ende != '\0' || v < min || v > max)
        return false;
    wert = v;
    return true;
}

// A decimal number above 0 and at most max: digits with at most one point,
// read in the C locale whatever the program's.
bool dezimalLesen(const std::string &text, long long max, double &wert)
{
    // Only digits and one point may appear, so signs, exponents, spaces, "nan" and "inf" never
    // reach from_chars; a lone "." has no digits and is refused here.
    if (text.empty() || text.size() > 24 || text.find_first_not_of("0123456789.") != std::string::npos
        || text.find('.') != text.rfind('.') || text == ".")
        return false;
    double v = 0;
    // from_chars ignores the locale, so "1.5" reads as one and a half even where the locale writes
    // a decimal comma. !(v > 0) refuses "0" and "0.000"; "1000.5" is above a max of 1000 and
    // refused.
    const auto e = std::from_chars(text.data(), text.data() + text.size(), v);
    if (e.ec != std::errc() || e.ptr != text.data() + text.size() || !(v > 0) || v > static_cast<double>(max))
        return false;
    wert = v;
    return true;
}

bool listeLesen(const Option &o, const std::string &text, std::vector<long long> &werte)
{
    werte.clear();
    std::size_t anfang = 0;
    for (int n = 0; n < o.anzahl; ++n) {
        const std::size_t trenner = text.find(o.trenner, anfang);
        const bool letzter = n == o.anzahl - 1;
        // Every part but the last must end in a separator, and the last must not. With anzahl 2
        // and 'x', "1200x600" splits into 1200 and 600. "1200" lacks its second part, and in
        // "1x2x3" the last part still contains an 'x'.
        if (letzter != (trenner == std::string::npos))
            return false; // fewer or more parts
        long long v = 0;
        if (!zahlLesen(text.substr(anfang, letzter ? std::string::npos : trenner - anfang), o.min, o.max, v))
            return false;
        werte.push_back(v);
        // After the last part trenner is npos and npos + 1 wraps to 0, but the loop ends there, so
        // that anfang is not used.
        anfang = trenner + 1;
    }
    return true;
}

// Both the list and the word are framed by '|', so only a whole entry matches. With
// "healthy|line", "line" is found as "|line|", while "lin" is not, "healthy|line" is refused for
// its '|', and the empty word is refused.
bool wortErlaubt(const Option &o, const std::string &w)
{
    const std::string woerter = std::string("|") + o.woerter + "|";
    return !w.empty() && w.find('|') == std::string::npos && woerter.find("|" + w + "|") != std::string::npos;
}

// Needs more than the two dashes, so "--" alone and single-dash arguments such as "-5" or Qt's
// "-platform" are non-options; a negative number can therefore follow an option as its value.
bool istOption(const std::string &a) { return a.size() > 2 && a.compare(0, 2, "--") == 0; }

} // namespace

// lesen() treats any table option missing from a program's list as unknown; the lists' order is
// also the order of that program's --help.
const std::vector<std::string> &fensteroptionen()
{
    static const std::vector<std::string> namen = {"--seed", "--initial", "--cell", "--load-state", "--help",
                                                   "--version"};
    return namen;
}

const std::vector<std::string> &laeuferoptionen()
{
    static const std::vector<std::string> namen = {
        "--seed", "--steps", "--start", "--initial", "--load-state", "--cell", "--columns", "--rows",
        "--p", "--q", "--b", "--mig", "--maxdist", "--period", "--long-range", "--no-long-range",
        "--way", "--no-way", "--periodic", "--no-periodic", "--walk", "--grid", "--image",
        "--save-state", "--checkpoint-every", "--record", "--replicates", "--jobs", "--runs-dir", "--runs-keep",
        "--summary", "--front", "--km-per-territory", "--days-per-step", "--measures", "--survival", "--plot",
        "--plot-size", "--animation", "--every", "--fps", "--stop-at-extinction", "--vary", "--design", "--study",
        "--resume", "--shard", "--plan", "--help", "--version"};
    return namen;
}

const std::vector<std::string> &statistikoptionen()
{
    static const std::vector<std::string> namen = {"--study", "--output", "--summary", "--measures", "--survival",
                                                   "--km-per-territory", "--days-per-step", "--plot", "--plot-size", "--help",
                                                   "--version"};
    return namen;
}

// Sets only what the command line names; parameters not given are left as the returned
// Parametereingabe holds them by default.
Parametereingabe parameterLesen(const Ergebnis &e)
{
    Parametereingabe p;
    if (e.hat("--columns"))
        p.spalten = static_cast<int>(e.zahl("--columns"));
    if (e.hat("--rows"))
        p.zeilen = static_cast<int>(e.zahl("--rows"));
    // Numbers by their key ("--p", "--period"), switches as --key and
    // --no-key ("--long-range"), the walk's letters from one list.
    for (const Parameterfeld &f : parameterfelder()) {
        // Keys use '_' where options use '-', so "long_range" becomes "--long-range". A key with
        // no option of that name in the table gives nullptr from finden() and is skipped.
        std::string name = std::string("--") + f.parameter->schluessel;
        std::replace(name.begin(), name.end(), '_', '-');
        const Option *o = finden(name);
        if (o && o->art == Art::zahl && e.hat(name))
            p.setzen(f.parameter->schluessel, static_cast<int>(e.zahl(name)));
        else if (o && o->art == Art::schalter) {
            // --key and --no-key are different names to lesen(), so both may be given; --no-key is
            // applied second and wins.
            if (e.hat(name))
                p.setzen(f.parameter->schluessel, 1);
            if (e.hat("--no-" + name.substr(2)))
                p.setzen(f.parameter->schluessel, 0);
        }
    }
    if (e.hat("--walk")) {
        const std::vector<long long> werte = e.liste("--walk");
        // lesen() accepted --walk only with exactly seven numbers, so werte[k] is in range; the
        // k-th number goes to the k-th entry of parameter::wanderung.
        for (std::size_t k = 0; k < 7; ++k)
            p.setzen(parameter::wanderung[k].schluessel, static_cast<int>(werte[k]));
    }
    return p;
}

// Linear search by exact name, dashes included.
const Option *finden(const std::string &name)
{
    for (const Option &o : tabelle)
        if (name == o.name)
            return &o;
    return nullptr;
}

std::string erwartet(const Option &o)
{
    switch (o.art) {
    case Art::zahl:
        return "a whole number from " + std::to_string(o.min) + " to " + std::to_string(o.max);
    case Art::wort:
    case Art::woerter: {
        // The '|' list is rewritten as quoted alternatives: "healthy|line" gives "'healthy' or
        // 'line'", and woerter adds "one or more of" and the comma rule.
        std::string w = o.woerter, text = o.art == Art::woerter ? "one or more of '" : "'";
        for (char c : w)
            text += c == '|' ? std::string("' or '") : std::string(1, c);
        return text + (o.art == Art::woerter ? "' separated by ','" : "'");
    }
    case Art::liste:
        // Only the counts 2 and 7 have words, and the placeholder closes the text: --plot-size
        // reads "two whole numbers from 300 to 8000 separated by 'x' (WxH)".
        return std::string(o.anzahl == 2 ? "two" : o.anzahl == 7 ? "seven" : "several") + " whole numbers from " + std::to_string(o.min) + " to "
               + std::to_string(o.max) + " separated by '" + o.trenner + "' (" + o.wert + ")";
    case Art::dezimal:
        return "a number above 0 and at most " + std::to_string(o.max) + " (like 1.5)";
    case Art::eingabe:
    case Art::ausgabe:
        return "a file name";
    case Art::ordner:
        return "a folder name";
    case Art::text:
        // For free text the placeholder is the only hint, as in "a value NAME=VALUES"; the program
        // checks the text itself.
        return std::string("a value ") + o.wert;
    case Art::schalter:
        break;
    }
    return "no value";
}

// Stops at the first error and returns what was read so far with fehler set, so callers check
// fehler before using namen or werte.
Ergebnis lesen(const std::vector<std::string> &erlaubt, const std::vector<std::string> &args, Rest rest)
{
    Ergebnis e;
    // Names already seen, used to refuse repeats of options that are not mehrfach.
    std::set<std::string> gesehen;
    // Returns a copy of e with the message set, so each check can end the parse at once.
    const auto fehler = [&e](std::string text) {
        e.fehler = std::move(text);
        return e;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        if (!istOption(name)) {
            // durchlassen keeps every non-option, Qt's single-dash ones too; dateien keeps only
            // plain names and refuses "-", the empty text and dash-led ones.
            if (rest == Rest::durchlassen || (rest == Rest::dateien && name != "-" && !name.empty()
                                              && name[0] != '-')) {
                e.uebrige.push_back(name);
                continue;
            }
            // istOption() does not count a bare "--" as an option, so dateien mode skips it here.
            if (rest == Rest::dateien && name == "--")
                continue;
            return fehler("'" + name + "': unexpected argument; options start with -- (see --help)");
        }
        bool mitGleich = false;
        std::string wert;
        // --name=value splits at the first '=', so the value may itself hold '=', as in
        // --vary=p=300:500:50. "--seed=" gives an empty value that the kind's check then judges.
        if (const auto gleich = name.find('='); gleich != std::string::npos) {
            wert = name.substr(gleich + 1);
            name.resize(gleich);
            mitGleich = true;
        }
        const Option *o = nullptr;
        // A name in the table but not in erlaubt stays nullptr and is reported as unknown, so each
        // program accepts only its own options.
        for (const std::string &n : erlaubt)
            if (n == name)
                o = finden(name);
        if (!o)
            return fehler(name + ": unknown option (see --help)");
        // Repeats are caught before any value is read, so "--steps 5 --steps 6" fails even though
        // both values are good.
        if (!gesehen.insert(name).second && !o->mehrfach)
            return fehler(name + ": given more than once");

        if (o->art == Art::schalter) {
            if (mitGleich)
                return fehler(name + ": takes no value");
        } else if (!mitGleich) {
            // A following option is not taken as the value: "--grid --periodic"
            // must not create a file called "--periodic".
            if (i + 1 >= args.size() || istOption(args[i + 1]))
                return fehler(name + ": missing value, expected " + erwartet(*o));
            // Takes the next argument as the value; the loop's ++i then steps past it.
            wert = args[++i];
        }

        // Built once for every kind below. The raw text is what gets stored, not the parsed
        // number; the accessors parse it again later.
        const std::string falsch = name + ": '" + wert + "' is not " + erwartet(*o);
        long long zahl = 0;
        std::vector<long long> liste;
        switch (o->art) {
        case Art::zahl:
            if (!zahlLesen(wert, o->min, o->max, zahl))
                return fehler(falsch);
            break;
        case Art::wort:
            if (!wortErlaubt(*o, wert))
                return fehler(falsch);
            break;
        case Art::woerter:
            // Each comma-separated part must be an allowed word: "state,grid" passes, while
            // "state," and "state,,grid" fail on an empty part. With komma at npos, substr takes
            // the rest of the text.
            for (std::size_t anfang = 0;;) {
                const std::size_t komma = wert.find(',', anfang);
                if (!wortErlaubt(*o, wert.substr(anfang, komma - anfang)))
                    return fehler(falsch);
                if (komma == std::string::npos)
                    break;
                anfang = komma + 1;
            }
            break;
        case Art::liste:
            if (!listeLesen(*o, wert, liste))
                return fehler(falsch);
            break;
        case Art::dezimal: {
            double d = 0;
            if (!dezimalLesen(wert, o->max, d))
                return fehler(falsch);
            break;
        }
        case Art::eingabe:
        case Art::ausgabe:
        case Art::ordner:
            // File and folder values must be non-empty, free of NUL and not "-". For "-" the
            // message names what to give instead: the option's stattStrich, or /dev/stdout for
            // outputs without one.
            if (wert.empty())
                return fehler(name + ": empty " + (o->art == Art::ordner ? "folder" : "file") + " name");
            if (wert.find('\0') != std::string::npos)
                return fehler(name + ": a file name cannot hold a NUL character");
            if (wert == "-")
                return fehler(name + (o->art == Art::eingabe ? ": '-' is no file here; name the file"
                                      : o->stattStrich       ? ": '-' is no file here; " + std::string(o->stattStrich)
                                                       : ": '-' is no file here; name /dev/stdout for standard output"));
            break;
        case Art::text:
            if (wert.empty())
                return fehler(name + ": empty value, expected " + erwartet(*o));
            break;
        case Art::schalter:
            break;
        }
        // Switches store an empty value; callers ask hat() about them.
        e.namen.push_back(name);
        e.werte.push_back(wert);
    }
    return e;
}

bool Ergebnis::hat(const std::string &name) const
{
    for (const std::string &n : namen)
        if (n == name)
            return true;
    return false;
}

// The first value wins. A name not given returns a static empty string that lives for the whole
// program, so the returned reference can be kept.
const std::string &Ergebnis::text(const std::string &name) const
{
    static const std::string leer;
    for (std::size_t i = 0; i < namen.size(); ++i)
        if (namen[i] == name)
            return werte[i];
    return leer;
}

// For mehrfach options such as --vary, every value in command-line order.
std::vector<std::string> Ergebnis::alle(const std::string &name) const
{
    std::vector<std::string> w;
    for (std::size_t i = 0; i < namen.size(); ++i)
        if (namen[i] == name)
            w.push_back(werte[i]);
    return w;
}

// Has no error checks and relies on lesen() having accepted the text as a zahl. A name not given
// reads as "" and yields 0.
long long Ergebnis::zahl(const std::string &name) const
{
    return std::strtoll(text(name).c_str(), nullptr, 10);
}

// Splits the checked text again with the table's anzahl and trenner; gives an empty vector for a
// name not in the table.
std::vector<long long> Ergebnis::liste(const std::string &name) const
{
    std::vector<long long> werte;
    if (const Option *o = finden(name))
        listeLesen(*o, text(name), werte);
    return werte;
}

// Falls back to the table's default when the option is not given: an unset --km-per-territory
// gives 2.0 from its "2". A name not in the table gives 0.
double Ergebnis::dezimal(const std::string &name) const
{
    if (!hat(name))
        return dezimalvorgabe(name);
    double d = 0;
    if (const Option *o = finden(name))
        dezimalLesen(text(name), o->max, d);
    return d;
}

// Gives 0 when the name is not in the table or its default text is not a valid decimal.
double dezimalvorgabe(const std::string &name)
{
    double d = 0;
    if (const Option *o = finden(name))
        dezimalLesen(o->vorgabe, o->max, d);
    return d;
}

// A list parses its default with listeLesen, so "1200x600" gives {1200, 600}. Other options parse
// it as one whole number in range, so --cell's "4" gives {4}. An empty or prose default, like
// --seed's or --jobs', gives an empty vector.
std::vector<long long> vorgabe(const std::string &name)
{
    std::vector<long long> werte;
    const Option *o = finden(name);
    long long v = 0;
    if (o && o->art == Art::liste)
        listeLesen(*o, o->vorgabe, werte);
    else if (o && zahlLesen(o->vorgabe, o->min, o->max, v))
        werte.push_back(v);
    return werte;
}

std::string hilfe(const Option &o)
{
    // Newlines in the table only shape the source text; they become spaces so hilfezeilen() can
    // wrap the words itself.
    std::string worte = o.hilfe;
    for (char &c : worte)
        if (c == '\n')
            c = ' ';
    std::string zusatz;
    // Only single whole numbers show their range here; lists, decimals and words carry theirs in
    // the help text. --fps gives "animation frames per second (1..50, default 20)".
    if (o.art == Art::zahl)
        zusatz = std::to_string(o.min) + ".." + std::to_string(o.max);
    if (*o.vorgabe)
        zusatz += std::string(zusatz.empty() ? "" : ", ") + "default " + o.vorgabe;
    if (!zusatz.empty())
        worte += " (" + zusatz + ")";
    return worte;
}

std::string hilfezeilen(const std::vector<std::string> &erlaubt)
{
    // Help text starts at column 24, and a head must leave at least two spaces before it to share
    // its line.
    constexpr std::size_t spalte = 24;
    const std::string einzug(spalte, ' ');
    std::string text;
    for (const std::string &name : erlaubt) {
        const Option *o = finden(name);
        if (!o)
            continue;
        std::string kopf = std::string("  ") + o->name;
        if (o->art != Art::schalter)
            kopf += std::string(" ") + o->wert;
        const std::string worte = hilfe(*o);
        // Words wrapped to 80 columns; long heads get the help on the next line.
        text += kopf.size() + 2 <= spalte ? kopf + std::string(spalte - kopf.size(), ' ') : kopf + "\n" + einzug;
        std::size_t zeile = 0;
        for (std::size_t anfang = 0; anfang < worte.size();) {
            std::size_t ende = worte.find(' ', anfang);
            if (ende == std::string::npos)
                ende = worte.size();
            const std::string wort = worte.substr(anfang, ende - anfang);
            // zeile counts the characters after the indent. A word moves to a new line when it
            // would pass column 80, but never the first word of a line, so a word longer than 56
            // characters runs past column 80.
            if (zeile > 0 && spalte + zeile + 1 + wort.size() > 80) {
                text += "\n" + einzug;
                zeile = 0;
            }
            text += (zeile > 0 ? " " : "") + wort;
            zeile += (zeile > 0 ? 1 : 0) + wort.size();
            anfang = ende + 1;
        }
        text += '\n';
    }
    return text;
}

} // namespace optionen
