/*
 * Splits the fuzz input into a command line for one of three programs and checks the generic
 * option parser's result by rules coded here independently of it. The first byte picks the program
 * and the remaining bytes, split at NUL bytes, become the arguments. For the runner,
 * laeuferPruefen also compares the typed runner options with the generic result. Every parsed
 * option must belong to the program, appear once unless it is marked repeatable, and carry a value
 * its kind allows. Written back as --name=value and parsed again, the options must give the same
 * result.
 */
#include "leser.h"

#include "laufoptionen.h"
#include "optionen.h"

#include <cstring>
#include <set>

namespace fuzz {

namespace {

using optionen::Art;

// One program's parser setup: its allowed option names and how arguments left over after the
// options are treated.
struct Programm
{
    const char *name;
    const std::vector<std::string> &erlaubt;
    optionen::Rest rest;
};

// Indexed by the first input byte modulo the entry count, so the order decides which byte reaches
// which program: a first byte of 4 gives 4 % 3 = 1, the windowed program.
const Programm programme[] = {
    {"tollwut-batch", optionen::laeuferoptionen(), optionen::Rest::keiner},
    {"tollwut", optionen::fensteroptionen(), optionen::Rest::durchlassen},
    {"tollwut-stats", optionen::statistikoptionen(), optionen::Rest::dateien},
};

// A whole number as the table allows it, read here without the parser's
// code: an optional sign, 1 to 24 digits, within [min, max].
bool zahlGueltig(const std::string &text, long long min, long long max, long long &wert)
{
    // k skips one leading sign, so "-" or "+" alone ends with k equal to the size and is refused,
    // as is the empty text.
    std::size_t k = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (k == text.size() || text.size() > 24)
        return false;
    const bool negativ = text[0] == '-';
    unsigned long long betrag = 0;
    for (; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
        // Checked before the multiplication: at most 10^18 before it, the value stays below 10^19
        // + 9, well inside unsigned long long.
        if (betrag > 1000000000000000000ULL) // beyond every table bound; no overflow below
            return false;
        betrag = betrag * 10 + static_cast<unsigned>(text[k] - '0');
    }
    // The 2^62 cap keeps both the cast and the negation below inside long long; "-42" gives betrag
    // 42 and wert -42.
    if (betrag > (1ULL << 62))
        return false;
    wert = negativ ? -static_cast<long long>(betrag) : static_cast<long long>(betrag);
    return wert >= min && wert <= max;
}

// Every value the parser took is one its option allows.
void wertPruefen(const optionen::Ergebnis &e, const std::string &name, const std::string &wert)
{
    const optionen::Option *o = optionen::finden(name);
    FUZZ_PRUEFEN(o != nullptr);
    switch (o->art) {
    case Art::schalter:
        FUZZ_PRUEFEN(wert.empty());
        break;
    case Art::zahl: {
        long long v = 0;
        FUZZ_PRUEFEN(zahlGueltig(wert, o->min, o->max, v));
        FUZZ_PRUEFEN(e.zahl(name) == v);
        break;
    }
    case Art::wort: {
        bool bekannt = false;
        // The allowed words are '|'-separated; for the last word strich is npos, and substr with
        // that length simply takes the rest of the text.
        const std::string woerter = o->woerter;
        for (std::size_t anfang = 0;;) {
            const std::size_t strich = woerter.find('|', anfang);
            bekannt = bekannt || woerter.substr(anfang, strich - anfang) == wert;
            if (strich == std::string::npos)
                break;
            anfang = strich + 1;
        }
        FUZZ_PRUEFEN(bekannt);
        break;
    }
    case Art::woerter: {
        // Wrapping the list in '|' makes a word match only whole; a piece holding '|' could
        // otherwise match across two entries, and an empty piece, as in "a,,b", is refused.
        const std::string woerter = "|" + std::string(o->woerter) + "|";
        for (std::size_t anfang = 0;;) {
            const std::size_t komma = wert.find(',', anfang);
            const std::string wort = wert.substr(anfang, komma - anfang);
            FUZZ_PRUEFEN(!wort.empty() && wort.find('|') == std::string::npos
                         && woerter.find("|" + wort + "|") != std::string::npos);
            if (komma == std::string::npos)
                break;
            anfang = komma + 1;
        }
        break;
    }
    case Art::liste: {
        const std::vector<long long> liste = e.liste(name);
        // The parsed list must have exactly anzahl numbers, and the text must match it piece by
        // piece.
        FUZZ_PRUEFEN(liste.size() == static_cast<std::size_t>(o->anzahl));
        std::size_t anfang = 0;
        for (int n = 0; n < o->anzahl; ++n) {
            const std::size_t trenner = wert.find(o->trenner, anfang);
            // A separator must follow every element but the last: with anzahl 2 the first search
            // must find one and the second must not, so one number or three numbers fail.
            FUZZ_PRUEFEN((trenner == std::string::npos) == (n == o->anzahl - 1));
            long long v = 0;
            FUZZ_PRUEFEN(zahlGueltig(wert.substr(anfang, trenner - anfang), o->min, o->max, v));
            FUZZ_PRUEFEN(liste[static_cast<std::size_t>(n)] == v);
            anfang = trenner + 1;
        }
        break;
    }
    case Art::dezimal: {
        // Digits with at most one point, read as a number above 0 within the bound.
        FUZZ_PRUEFEN(!wert.empty() && wert.find_first_not_of("0123456789.") == std::string::npos
                     && wert.find('.') == wert.rfind('.'));
        const double d = e.dezimal(name);
        FUZZ_PRUEFEN(d > 0 && d <= static_cast<double>(o->max));
        break;
    }
    case Art::text:
        FUZZ_PRUEFEN(!wert.empty());
        break;
    case Art::eingabe:
    case Art::ausgabe:
    case Art::ordner:
        // File-like values must be non-empty, not "-", and free of NUL bytes.
        FUZZ_PRUEFEN(!wert.empty() && wert != "-" && wert.find('\0') == std::string::npos);
        break;
    }
}

// The runner's typed options hold what the generic parser read, each
// within its option's range, and only in the combinations allowed.
void laeuferPruefen(const std::vector<std::string> &args, const optionen::Ergebnis &e)
{
    // The typed runner reader parses the same arguments on its own; when the generic parser
    // refuses them, both must give the same message.
    const Auswertung a = optionenLesen(args);
    if (!e.fehler.empty()) {
        FUZZ_PRUEFEN(a.fehler == e.fehler);
        return;
    }
    const Laufoptionen &o = a.optionen;
    // Help or version ends the reading early, so only those two flags are compared.
    if (o.hilfe || o.version) {
        FUZZ_PRUEFEN(a.fehler.empty() && o.hilfe == e.hat("--help") && o.version == e.hat("--version"));
        return;
    }
    // Only the typed reader refuses some combinations, so an error there with none from the
    // generic parser is accepted without further checks.
    if (!a.fehler.empty())
        return; // a combination refused; the message says which

    // Numbers: given ones as read, the others at their defaults.
    const auto zahl = [&e](const char *name, long long wert, long long sonst) {
        FUZZ_PRUEFEN(wert == (e.hat(name) ? e.zahl(name) : sonst));
        const optionen::Option *opt = optionen::finden(name);
        FUZZ_PRUEFEN(!e.hat(name) || (wert >= opt->min && wert <= opt->max));
    };
    // Optional fields are filled exactly when their option was given, and then hold its number.
    const auto wahl = [&e](const char *name, const auto &wert) {
        FUZZ_PRUEFEN(wert.has_value() == e.hat(name));
        if (wert)
            FUZZ_PRUEFEN(static_cast<long long>(*wert) == e.zahl(name));
    };
    wahl("--seed", o.saat);
    zahl("--steps", o.schritte, 100);
    FUZZ_PRUEFEN(o.schritte <= hoechsteSchrittzahl);
    const Parametereingabe &pe = o.parameter;
    wahl("--columns", pe.spalten);
    wahl("--rows", pe.zeilen);
    wahl("--p", pe.werte[0]);
    wahl("--q", pe.werte[1]);
    wahl("--b", pe.werte[2]);
    wahl("--mig", pe.werte[3]);
    wahl("--maxdist", pe.werte[4]);
    wahl("--period", pe.werte[5]);
    zahl("--cell", o.zelle, 4);
    zahl("--checkpoint-every", o.sicherungsabstand, 0);
    zahl("--replicates", o.replikate, 0);
    zahl("--jobs", o.jobs, 0);
    zahl("--every", o.jedes, 1);
    zahl("--fps", o.bilderJeSekunde, 20);
    // --walk fills the seven entries from index 9 on, all from its list or none.
    for (std::size_t k = 0; k < 7; ++k) {
        FUZZ_PRUEFEN(pe.werte[9 + k].has_value() == e.hat("--walk"));
        if (e.hat("--walk"))
            FUZZ_PRUEFEN(*pe.werte[9 + k] == e.liste("--walk")[k]);
    }
    // Without --plot-size the plot is 1200 by 600.
    const std::vector<long long> groesse =
        e.hat("--plot-size") ? e.liste("--plot-size") : std::vector<long long>{1200, 600};
    FUZZ_PRUEFEN(o.plotbreite == groesse[0] && o.plothoehe == groesse[1]);

    // An on/off pair: never both given; the value is 1 for the on form, 0 for the off form, and
    // empty when neither was given.
    const auto schalter = [&e](const char *an, const char *aus, const std::optional<int> &wert) {
        FUZZ_PRUEFEN(!(e.hat(an) && e.hat(aus)));
        FUZZ_PRUEFEN(wert.has_value() == (e.hat(an) || e.hat(aus)));
        FUZZ_PRUEFEN(!wert || *wert == e.hat(an));
    };
    schalter("--long-range", "--no-long-range", pe.werte[6]);
    schalter("--way", "--no-way", pe.werte[7]);
    schalter("--periodic", "--no-periodic", pe.werte[8]);
    // The line start is chosen exactly when the --start text is anything other than "healthy".
    FUZZ_PRUEFEN(o.linie == (e.text("--start") != "healthy"));

    const auto datei = [&e](const char *name, const std::string &wert) {
        FUZZ_PRUEFEN(wert == e.text(name));
    };
    datei("--initial", o.anfangsdatei);
    datei("--load-state", o.zustandsdatei);
    datei("--grid", o.gitterdatei);
    datei("--image", o.bilddatei);
    datei("--save-state", o.speicherdatei);
    datei("--record", o.protokolldatei);
    datei("--runs-dir", o.laufordner);
    datei("--summary", o.zusammenfassung);
    datei("--plot", o.plotdatei);
    datei("--animation", o.animationsdatei);

    // Options that only make sense beside another, and pairs that exclude each other.
    FUZZ_PRUEFEN(!e.hat("--checkpoint-every") || e.hat("--save-state"));
    FUZZ_PRUEFEN(!e.hat("--jobs") || e.hat("--replicates"));
    FUZZ_PRUEFEN(!e.hat("--runs-dir") || e.hat("--replicates"));
    FUZZ_PRUEFEN(!e.hat("--runs-keep") || e.hat("--runs-dir"));
    FUZZ_PRUEFEN(!e.hat("--plot-size") || e.hat("--plot"));
    FUZZ_PRUEFEN(!e.hat("--every") || e.hat("--animation"));
    FUZZ_PRUEFEN(!e.hat("--fps") || e.hat("--animation"));
    // Booleans add up to the number given, so at most one starting source is allowed.
    FUZZ_PRUEFEN(e.hat("--start") + e.hat("--initial") + e.hat("--load-state") <= 1);
    FUZZ_PRUEFEN(!e.hat("--replicates")
                 || !(e.hat("--grid") || e.hat("--image") || e.hat("--save-state") || e.hat("--animation")));
}

} // namespace

Befund befehlszeile(const std::uint8_t *daten, std::size_t groesse)
{
    // Empty input falls back to the first program.
    const Programm &programm = programme[groesse ? daten[0] % std::size(programme) : 0];
    std::vector<std::string> args;
    // With input bytes 0, 'a', 0, 'b' the arguments are "a" and "b"; a trailing NUL adds a final
    // empty argument, and a single byte gives none.
    if (groesse > 1) {
        const char *anfang = reinterpret_cast<const char *>(daten) + 1;
        const char *const ende = reinterpret_cast<const char *>(daten) + groesse;
        for (;;) {
            const auto *nul =
                static_cast<const char *>(std::memchr(anfang, '\0', static_cast<std::size_t>(ende - anfang)));
            args.emplace_back(anfang, nul ? nul : ende);
            if (!nul)
                break;
            anfang = nul + 1;
        }
    }

    const optionen::Ergebnis e = optionen::lesen(programm.erlaubt, args, programm.rest);
    // Runs before the error return, so refused command lines are compared with the typed reader
    // too.
    if (programm.rest == optionen::Rest::keiner)
        laeuferPruefen(args, e);
    if (!e.fehler.empty())
        return {false, e.fehler};

    // Only options of the program's list, each once, each value allowed.
    FUZZ_PRUEFEN(e.namen.size() == e.werte.size());
    std::set<std::string> gesehen;
    for (std::size_t i = 0; i < e.namen.size(); ++i) {
        // A name already seen passes only when its option is marked as repeatable.
        FUZZ_PRUEFEN(gesehen.insert(e.namen[i]).second || optionen::finden(e.namen[i])->mehrfach);
        bool erlaubt = false;
        for (const std::string &n : programm.erlaubt)
            erlaubt = erlaubt || n == e.namen[i];
        FUZZ_PRUEFEN(erlaubt);
        wertPruefen(e, e.namen[i], e.werte[i]);
    }
    for (const std::string &u : e.uebrige) {
        FUZZ_PRUEFEN(programm.rest != optionen::Rest::keiner);
        // Leftovers never look like long options, though "--" alone (size 2) may remain.
        FUZZ_PRUEFEN(u.size() <= 2 || u.compare(0, 2, "--") != 0);
        if (programm.rest == optionen::Rest::dateien)
            FUZZ_PRUEFEN(!u.empty() && u[0] != '-');
    }

    // Written back as --name=value, the command line reads the same.
    std::vector<std::string> wieder;
    // Switches carry no value, so they are written back as the bare name.
    for (std::size_t i = 0; i < e.namen.size(); ++i)
        wieder.push_back(optionen::finden(e.namen[i])->art == Art::schalter ? e.namen[i]
                                                                            : e.namen[i] + '=' + e.werte[i]);
    wieder.insert(wieder.end(), e.uebrige.begin(), e.uebrige.end());
    const optionen::Ergebnis w = optionen::lesen(programm.erlaubt, wieder, programm.rest);
    // The rewritten command line must parse without error into the same names, values and
    // leftovers.
    FUZZ_PRUEFEN(w.fehler.empty() && w.namen == e.namen && w.werte == e.werte && w.uebrige == e.uebrige);
    return {true, {}};
}

} // namespace fuzz
