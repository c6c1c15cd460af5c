#pragma once

#include "modellparameter.h"

#include <string>
#include <vector>

// The command-line options of all three programs in one table: each option's
// name, what it accepts, its default and its help line. Parsing, --help and
// the error messages come from it, so that an option the window and the
// runner both take is read, checked and explained alike in both.
namespace optionen {

enum class Art {
    schalter, // no value
    zahl,     // a whole number within [min, max]
    wort,     // one of a few words
    woerter,  // one or more of a few words, separated by commas
    liste,    // anzahl whole numbers within [min, max], separated by trenner
    eingabe,  // a file to read
    ausgabe,  // a file to write ("-" is refused: /dev/stdout names standard output)
    ordner,   // a folder to write into
    dezimal,  // a decimal number above 0 and at most max ("2", "1.5")
    text,     // any non-empty text the program reads itself ("p=300:500:50")
};

struct Option
{
    const char *name; // with its dashes: "--seed"
    Art art;
    const char *wert;    // the value's placeholder in the help: "N", "FILE"
    const char *hilfe;   // help line, wrapped to 80 columns by hilfezeilen()
    const char *vorgabe; // shown as "(default ...)"; empty when there is none
    long long min = 0, max = 0;
    int anzahl = 0;      // liste: how many numbers
    char trenner = ',';  // liste: between them
    const char *woerter = nullptr; // wort, woerter: the words, separated by '|'
    // eingabe, ausgabe: the suffixes a shell's completion offers, separated
    // by '|'; nullptr for any file.
    const char *endungen = nullptr;
    // ausgabe: what to name instead of "-", where /dev/stdout would not do.
    const char *stattStrich = nullptr;
    bool mehrfach = false; // may be given more than once (--vary)
};

// What a program does with arguments that are not options.
enum class Rest {
    keiner,      // an error
    dateien,     // collected as file names (tollwut-stats)
    durchlassen, // left for the toolkit (the window: Qt's own -platform, -display, ...)
};

struct Ergebnis
{
    std::vector<std::string> namen;  // the options given, in their order
    std::vector<std::string> werte;  // their values as given ("" for switches)
    std::vector<std::string> uebrige; // see Rest
    std::string fehler;              // empty when the command line is sound; else names the option

    bool hat(const std::string &name) const;
    const std::string &text(const std::string &name) const;
    // Every value of an option that may be given more than once, in order.
    std::vector<std::string> alle(const std::string &name) const;
    // Only for options that hat() and whose value the parser checked.
    long long zahl(const std::string &name) const;
    std::vector<long long> liste(const std::string &name) const;
    // The value given, else the table's default.
    double dezimal(const std::string &name) const;
};

// The options each program takes, in the order of its help: the window,
// tollwut-batch and tollwut-stats.
const std::vector<std::string> &fensteroptionen();
const std::vector<std::string> &laeuferoptionen();
const std::vector<std::string> &statistikoptionen();

// Reads args (without the program name) against the options named in
// erlaubt, each of which must be in the table. Every value is checked
// against its option's range before anything is returned; an option given
// twice is an error.
Ergebnis lesen(const std::vector<std::string> &erlaubt, const std::vector<std::string> &args,
               Rest rest = Rest::keiner);

// The option lines of a help text for the options named in erlaubt, in that order.
std::string hilfezeilen(const std::vector<std::string> &erlaubt);

// An option's help in one line, with its range and default as --help shows
// them: "grid rows (1..4000, default 100)". For the manual pages too.
std::string hilfe(const Option &o);

// The model's parameters and extent as given by the options of a parsed
// command line (--p, --long-range/--no-long-range, --walk, --columns, ...).
Parametereingabe parameterLesen(const Ergebnis &e);

// The table entry of an option (nullptr if there is none).
const Option *finden(const std::string &name);

// The default of a numeric option as numbers (one, or a list's), from the
// same table entry that --help shows.
std::vector<long long> vorgabe(const std::string &name);

// The default of a decimal option (dezimal) from its table entry.
double dezimalvorgabe(const std::string &name);

// "a whole number from 1 to 16" and the like, for messages of the programs.
std::string erwartet(const Option &o);

} // namespace optionen
