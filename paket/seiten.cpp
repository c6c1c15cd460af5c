// Writes a program's manual page (roff) or its bash completion, both made
// from the option table, so that an option added there is documented and
// completed without another edit. Runs at build time:
//
//     tollwut-seiten man|completion PROGRAM OUTPUT [DATE]
//
// The prose of the pages is all here, in `programme` below.

#include "optionen.h"
#include "version.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Abschnitt
{
    // Written verbatim after ".SH", without roff(), so a title must already be valid roff; the
    // titles here are plain capitals.
    const char *titel;
    const char *roff; // "" leaves the section out
};

// Everything one program's page and completion script are made from; main picks the entry whose
// name equals the PROGRAM argument.
struct Programm
{
    // Also names the bash function (dashes become underscores) and is the command that complete
    // registers it for.
    const char *name;
    // Inserted as it stands, not through roff(), so it is roff text like aufruf.
    const char *kurz;   // NAME: what it does, in a few words
    const char *aufruf; // SYNOPSIS after the name, roff
    // Returns the program's option names in the order they are documented and completed; a name
    // that optionen::finden does not know is skipped in both outputs.
    const std::vector<std::string> &(*optionen)();
    // Arguments that are not options, for the completion: nullptr none,
    // "" any file, else their suffixes separated by '|'.
    const char *operanden;
    // Roff appended after the shared model paragraph under DESCRIPTION; each entry opens with its
    // own .PP, since the model paragraph does not end one.
    const char *beschreibung;
    // Raw roff; "" adds nothing, so the next section follows the option list directly.
    const char *nachOptionen; // after the option list, in OPTIONS
    // A section whose roff is "" is left out whole, title too; the rest appear in the vector's
    // order.
    std::vector<Abschnitt> abschnitte; // EXIT STATUS and the rest, in order
};

// The model in a paragraph, for every page. In the prose, the dashes of
// program and option names are minus signs (\-): a line never breaks there.
constexpr const char *modell =
    ".PP\n"
    "A landscape of fox territories, each healthy (green), infected (yellow) or\n"
    "dead (black: the foxes are gone), advances step by step.\n"
    "One step applies a local rule to every territory at once:\n"
    "a healthy territory with an infected one among its eight neighbours catches\n"
    "the infection with chance \\fIP\\fR;\n"
    "an infected one dies with chance \\fIB\\fR, recovers with chance \\fIQ\\fR\n"
    "and otherwise stays infected (\\fIB\\fR + \\fIQ\\fR stays below 1000 per mille);\n"
    "a dead one stays dead.\n"
    "Every \\fIperiod\\fR-th step a long-range pass follows: \\fImig\\fR foxes set\n"
    "out from every territory on a random walk, the longer the larger\n"
    "\\fImaxdist\\fR; infected walkers infect healthy territories they pass and\n"
    "the one where they stop, healthy walkers resettle a dead territory where they\n"
    "stop.\n"
    "All chances are in per mille.\n"
    "Every random number comes from one generator seeded from the run's seed\n"
    "number: the same seed and options give the same run, to the last digit, in\n"
    "the window and headless, on any machine.\n";

// Shared by tollwut-batch's ENSEMBLES and tollwut-stats's STATISTICS, so both pages describe the
// same columns in the same words.
constexpr const char *statistik =
    ".PP\n"
    "The statistics of every step over the runs, one CSV row a step\n"
    "(step, runs, then infected_mean, infected_sd, infected_min, infected_q05,\n"
    "infected_q25, infected_median, infected_q75, infected_q95, infected_max,\n"
    "healthy_mean, dead_mean, extinct_runs), are in percent of the territories,\n"
    "computed from whole counts, so that neither the order of the runs nor where\n"
    "they were made changes a digit: the sample standard deviation, quantiles\n"
    "interpolated linearly at position (runs\\ \\-\\ 1)\\ \\(mu\\ p, and extinct_runs the\n"
    "runs with no infected territory.\n"
    "The summary has one row per run:\n"
    "seed, extinct_step (the first step without an infected territory, empty if\n"
    "there is none), peak_infected_percent, peak_step and final_infected_percent.\n";

// Searched linearly by main; the loop there does not stop at a match, so with two equal names the
// later entry would be used.
const std::vector<Programm> programme = {
    {"tollwut",
     "watch, steer and paint rabies spreading among foxes",
     "[\\fIOPTION\\fR]... [\\fIQT-OPTION\\fR]...",
     optionen::fensteroptionen,
     nullptr,
     ".PP\n"
     "\\fBtollwut\\fR shows the rabies model in a window, on a grid of 250 x 100\n"
     "territories.\n"
     "\\fBInfected Line\\fR (Alt+I) infects the left column, \\fBGlobal Health\\fR\n"
     "(Alt+G) makes every territory healthy; \\fBStart\\fR (Alt+S) runs step after\n"
     "step until \\fBStop\\fR (Alt+O), and \\fBQuit\\fR (Alt+Q) ends the program.\n"
     "The boxes set \\fIP\\fR, \\fIQ\\fR, \\fIB\\fR and the long-range passes.\n"
     "The mouse paints at any time: the left button infects, the right kills, the\n"
     "middle heals.\n"
     "Ctrl+S saves the model's state to a file and Ctrl+O opens one;\n"
     "\\fBtollwut\\-batch \\-\\-load\\-state\\fR continues a saved state exactly as the\n"
     "window would have gone on.\n"
     "The seed in use is reported on standard error as \\(lqseed \\fIN\\fR\\(rq;\n"
     "every third step writes a tab-separated line (step, \\fIP\\fR, \\fIQ\\fR,\n"
     "\\fIB\\fR and two fields that are always 0) to standard output.\n",
     ".PP\n"
     "Without \\fB\\-\\-seed\\fR the seed number is the calendar second of the\n"
     "start; a state loaded brings its own generator and seed number.\n"
     "Qt's own options (\\fB\\-platform\\fR, \\fB\\-display\\fR, ...) go on to Qt.\n",
     {{"EXIT STATUS",
       ".TP\n0\ndone: the window closed, or the help or version shown\n"
       ".TP\n2\na bad command line or input file\n"},
      {"ENVIRONMENT",
       ".TP\n\\fBDISPLAY\\fR, \\fBWAYLAND_DISPLAY\\fR, \\fBQT_QPA_PLATFORM\\fR\n"
       "where the window appears, as for every Qt program\n"},
      {"FILES",
       ".TP\n\\fIshare/applications/tollwut.desktop\\fR\n"
       "the menu entry, under the installation's prefix (\\fI/usr\\fR for the package)\n"
       ".TP\n\\fIshare/icons/hicolor/scalable/apps/tollwut.svg\\fR\n"
       "its icon\n"},
      {"EXAMPLES",
       ".PP\nA run from seed 42, and one from a landscape painted in an editor:\n"
       ".PP\n.RS 4\n.nf\n"
       "tollwut \\-\\-seed 42\n"
       "tollwut \\-\\-initial belt.png \\-\\-cell 4\n"
       ".fi\n.RE\n"},
      {"SEE ALSO", "\\fBtollwut\\-batch\\fR(1), \\fBtollwut\\-stats\\fR(1)\n"}}},

    {"tollwut-batch",
     "run the rabies model without a window: runs, ensembles, pictures",
     "[\\fIOPTION\\fR]...",
     optionen::laeuferoptionen,
     nullptr,
     ".PP\n"
     "\\fBtollwut\\-batch\\fR runs the window's model with nobody touching it, exactly\n"
     "and fast, and writes one CSV row for the start and one after each step to\n"
     "standard output:\n"
     ".PP\n.RS 4\n.nf\n"
     "step,healthy,infected,dead,infected_percent\n"
     "0,24900,100,0,0.4\n"
     ".fi\n.RE\n"
     ".PP\n"
     "Without \\fB\\-\\-seed\\fR the seed number is drawn from the system's entropy;\n"
     "the seed in use is reported on standard error as \\(lqseed \\fIN\\fR\\(rq.\n"
     "On a terminal a progress line shows the steps done, the steps per second\n"
     "and the time left.\n"
     "Every output file is checked before the run starts and written at its end\n"
     "through a temporary file beside it and a rename, so that an existing file is\n"
     "replaced whole or left as it was; devices such as \\fI/dev/stdout\\fR are\n"
     "written in place, and \\(lq\\-\\(rq is refused.\n"
     ".PP\n"
     "\\fB\\-\\-load\\-state\\fR continues a saved state exactly: options given with it\n"
     "act on top of the saved values.\n"
     "SIGINT or SIGTERM end a run with \\fB\\-\\-save\\-state\\fR after the step in\n"
     "progress with every output written.\n"
     ".PP\n"
     "\\fB\\-\\-replicates\\fR \\fIN\\fR runs the seeds \\fIS\\fR, \\fIS\\fR+1, ...,\n"
     "\\fIS\\fR+\\fIN\\fR\\-1 on \\fB\\-\\-jobs\\fR threads; replicate \\fIk\\fR is\n"
     "exactly the single run with the seed \\fIS\\fR+\\fIk\\fR, and the output is the\n"
     "same for any number of threads.\n",
     "",
     {{"ENSEMBLES", statistik},
      {"STATE FILE",
       ".PP\n"
       "A state file is text: one field a line, its name, one blank and its value,\n"
       "in this order, then both grids.\n"
       "Chances are whole per mille, so that a state read back gives the model the\n"
       "same numbers bit for bit.\n"
       ".TP\n\\fBtollwut-state 1\\fR\nthe format and its version\n"
       ".TP\n\\fBcolumns\\fR, \\fBrows\\fR\nthe extent, 4..4000 and 1..4000\n"
       ".TP\n\\fBstep\\fR\nsteps taken, 0..4294967295\n"
       ".TP\n\\fBcurrent\\fR\n\\fBa\\fR or \\fBb\\fR: the grid the next step reads\n"
       ".TP\n\\fBseed\\fR\nthe seed number the history started from\n"
       ".TP\n\\fBp\\fR, \\fBq\\fR, \\fBb\\fR\n\\fIP\\fR, \\fIQ\\fR, \\fIB\\fR in per mille"
       " (\\fIB\\fR + \\fIQ\\fR below 1000)\n"
       ".TP\n\\fBmig\\fR, \\fBmaxdist\\fR, \\fBperiod\\fR\nas the options\n"
       ".TP\n\\fBlong_range\\fR, \\fBway\\fR, \\fBperiodic\\fR\n0 or 1\n"
       ".TP\n\\fBwalk\\fR\n\\fIPV\\fR,\\fIPE\\fR,\\fIPL\\fR,\\fIPR\\fR,\\fIPG\\fR,\\fIPH\\fR,\\fIPD\\fR"
       " in per mille\n"
       ".TP\n\\fBgenerator_seed\\fR, \\fBgenerator_last\\fR\n"
       "the generator's seed word and the table value drawn last\n"
       ".TP\n\\fBgenerator_table\\fR\n"
       "the 32 table entries; before the first draw all 0, else each\n"
       "1..2147483646\n"
       ".TP\n\\fBgrid_a\\fR, \\fBgrid_b\\fR\n"
       "each followed by \\fIrows\\fR lines of \\fIcolumns\\fR digits 0/1/2 (healthy,\n"
       "infected, dead)\n"},
      {"EXIT STATUS",
       ".TP\n0\ndone\n"
       ".TP\n1\nan output could not be written (also a closed standard output)\n"
       ".TP\n2\na bad command line or input file; the message names the option, or\n"
       "the file and line, and nothing is written\n"
       ".TP\n130, 143\nafter SIGINT or SIGTERM with \\fB\\-\\-save\\-state\\fR\n"},
      {"FILES",
       ".TP\n\\fIDIR\\fR\\fB/seed-\\fR\\fISEED\\fR\\fB.csv\\fR\n"
       "each replicate's rows, with \\fB\\-\\-runs\\-dir\\fR \\fIDIR\\fR\n"},
      {"EXAMPLES",
       ".PP\nA run, with its final grid as text and picture and a plot of its course:\n"
       ".PP\n.RS 4\n.nf\n"
       "tollwut-batch \\-\\-seed 42 \\-\\-steps 300 > run.csv\n"
       "tollwut-batch \\-\\-seed 42 \\-\\-steps 300 \\-\\-grid end.grid \\e\n"
       "    \\-\\-image end.png \\-\\-plot course.svg > run.csv\n"
       ".fi\n.RE\n"
       ".PP\nOne history branched into two interventions:\n"
       ".PP\n.RS 4\n.nf\n"
       "tollwut-batch \\-\\-seed 7 \\-\\-steps 300 \\-\\-save\\-state history.state \\e\n"
       "    > history.csv\n"
       "tollwut-batch \\-\\-load\\-state history.state \\-\\-steps 500 \\-\\-p 250 \\e\n"
       "    > culled.csv\n"
       "tollwut-batch \\-\\-load\\-state history.state \\-\\-steps 500 \\-\\-mig 2 \\e\n"
       "    > fenced.csv\n"
       ".fi\n.RE\n"
       ".PP\nA hundred runs on every core, and an animation of the front:\n"
       ".PP\n.RS 4\n.nf\n"
       "tollwut-batch \\-\\-replicates 100 \\-\\-steps 500 \\-\\-runs\\-dir runs \\e\n"
       "    \\-\\-summary summary.csv > stats.csv\n"
       "tollwut-batch \\-\\-seed 7 \\-\\-steps 400 \\-\\-every 4 \\e\n"
       "    \\-\\-animation front.gif \\-\\-plot course.svg > run.csv\n"
       ".fi\n.RE\n"},
      {"SEE ALSO", "\\fBtollwut\\fR(1), \\fBtollwut\\-stats\\fR(1), \\fBparallel\\fR(1)\n"}}},

    {"tollwut-stats",
     "statistics over runs of the rabies model made anywhere",
     "[\\fIOPTION\\fR]... \\fIRUN.csv\\fR...",
     optionen::statistikoptionen,
     "csv",
     ".PP\n"
     "\\fBtollwut\\-stats\\fR reads runs in the CSV format of \\fBtollwut\\-batch\\fR,\n"
     "one file a run (made by GNU parallel, a cluster's job array or\n"
     "\\fB\\-\\-runs\\-dir\\fR), and writes the per-step statistics over them to\n"
     "standard output, exactly as \\fBtollwut\\-batch \\-\\-replicates\\fR gives them\n"
     "for the same runs.\n"
     "Runs may differ in length: \\fIruns\\fR counts those that reach the step, and\n"
     "the summary's seed column holds the file name.\n"
     "It keeps one number per run and step and reads one file at a time.\n",
     "",
     {{"STATISTICS", statistik},
      {"EXIT STATUS",
       ".TP\n0\ndone\n"
       ".TP\n1\nan output could not be written\n"
       ".TP\n2\na bad command line or input file\n"},
      {"EXAMPLES",
       ".PP\nA hundred runs spread over the cores by GNU parallel, then their\n"
       "statistics, summary and plot:\n"
       ".PP\n.RS 4\n.nf\n"
       "mkdir \\-p runs\n"
       "parallel \\-\\-will\\-cite tollwut-batch \\-\\-seed {} \\-\\-steps 500 \\e\n"
       "    \\(aq>\\(aq runs/seed-{}.csv ::: $(seq 1 100)\n"
       "tollwut-stats runs/*.csv \\-\\-summary summary.csv > stats.csv\n"
       "tollwut-stats runs/*.csv \\-\\-plot ensemble.png\n"
       ".fi\n.RE\n"},
      {"SEE ALSO", "\\fBtollwut\\fR(1), \\fBtollwut\\-batch\\fR(1), \\fBparallel\\fR(1)\n"}}},
};

// Plain text into roff: backslashes kept, dashes of option-like words made
// minus signs (so a copied option works), a control character at the start
// of a line escaped.
std::string roff(const std::string &text)
{
    // Built character by character; a backslash grows to two characters, a dash in an option-like
    // word to two.
    std::string aus;
    // Set at each word start by whether the word's first character is '-', cleared at a blank: in
    // "--load-state" all three dashes become "\-", while the dash of "per-step" stays a hyphen
    // because that word began with 'p'.
    bool strichwort = false; // in a word that began with a dash
    // Only the text's first character is tested as a line start; a '.' or '\'' after a newline
    // inside the text is copied as it stands.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A word starts at the text's beginning, after a blank or after '(', so "(--jobs" still
        // counts as an option-like word; after a quote or a slash it does not.
        const bool wortanfang = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(';
        // Trace of "--seed 4": i = 0 starts a word with '-', so strichwort is true and "\-" is
        // written; i = 1 is no word start and keeps it, another "\-"; "seed" is copied; the blank
        // clears it; "4" starts a word without a dash.
        if (wortanfang)
            strichwort = c == '-';
        // The blank itself falls through to the plain copy below.
        if (c == ' ')
            strichwort = false;
        // Tested first: a backslash in the table's text becomes "\e", roff's printable backslash,
        // so it is shown rather than starting an escape sequence.
        if (c == '\\')
            aus += "\\e";
        else if (c == '-' && strichwort)
            aus += "\\-";
        else if ((c == '.' || c == '\'') && i == 0)
            aus += std::string("\\&") + c;
        else
            aus += c;
    }
    return aus;
}

// ASCII letters only, byte by byte and independent of the locale; other bytes, dashes too, pass
// unchanged. Used for the .TH title: "tollwut-batch" gives "TOLLWUT-BATCH".
std::string gross(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Assembles the page in a fixed order: a roff comment, .TH, adjustment, NAME, SYNOPSIS,
// DESCRIPTION (the shared model paragraph, then the program's own), OPTIONS from the table,
// nachOptionen, then the remaining sections. datum may be empty; .TH then carries an empty quoted
// date.
std::string handbuchseite(const Programm &p, const std::string &datum)
{
    std::string s = ".\\\" Made from the option table at build time; edit paket/seiten.cpp instead.\n";
    // TOLLWUT_VERSION joins the neighbouring literals at compile time, so it must expand to a
    // string literal.
    s += ".TH " + roff(gross(p.name)) + " 1 \"" + datum + "\" \"tollwut " TOLLWUT_VERSION
         "\" \"User Commands\"\n";
    // Ragged right and no hyphenation: option names stay whole.
    s += ".ad l\n.nh\n";
    // roff() leaves the dash of "tollwut-batch" a hyphen: it is not the first character of its
    // word.
    s += ".SH NAME\n" + roff(p.name) + " \\- " + p.kurz + "\n";
    s += ".SH SYNOPSIS\n\\fB" + roff(p.name) + "\\fR " + p.aufruf + "\n";
    // The same model paragraph opens every page's description, ahead of the program's prose.
    s += ".SH DESCRIPTION\n" + std::string(modell) + p.beschreibung;
    s += ".SH OPTIONS\n";
    // Each option appears as a tagged paragraph in the order the program's list gives, not the
    // table's.
    for (const std::string &name : p.optionen()) {
        const optionen::Option *o = optionen::finden(name);
        if (!o)
            continue;
        // Option name in bold; every kind except a switch also shows o->wert in italics after it.
        s += ".TP\n\\fB" + roff(o->name) + "\\fR";
        if (o->art != optionen::Art::schalter)
            s += " \\fI" + roff(o->wert) + "\\fR";
        // The help text goes through roff() too, so option names it mentions get minus signs.
        s += "\n" + roff(optionen::hilfe(*o)) + "\n";
    }
    s += p.nachOptionen;
    // Tests only the first character: an empty string means the section is left out.
    for (const Abschnitt &a : p.abschnitte)
        if (*a.roff)
            s += ".SH " + std::string(a.titel) + "\n" + a.roff;
    return s;
}

// Turns a '|'-separated list into the blank-separated word list compgen -W expects: "a|b|c" gives
// "a b c".
std::string worte(const char *liste)
{
    std::string w = liste;
    for (char &c : w)
        if (c == '|')
            c = ' ';
    return w;
}

// Builds a bash function that decides from the word before the cursor: an option taking a value
// returns from its case branch with that value's candidates (or none); otherwise it offers option
// names, and for a program with operands, files.
std::string vervollstaendigung(const Programm &p)
{
    using optionen::Art;
    // "tollwut-batch" gives "_tollwut_batch"; a dash is not allowed in a bash function name.
    std::string funktion = "_";
    for (const char *c = p.name; *c; ++c)
        funktion += *c == '-' ? '_' : *c;

    // alle is blank-separated for compgen -W; ohneWert and beliebig are '|'-joined because each
    // becomes one case pattern; faelle collects the case branches.
    std::string alle, ohneWert, beliebig, faelle;
    // The separator goes in only before the second and later names, so one option gives "--a" and
    // two give "--a|--b", a pattern matching either.
    const auto dazu = [](std::string &liste, const char *name) {
        liste += (liste.empty() ? "" : "|") + std::string(name);
    };
    for (const std::string &name : p.optionen()) {
        const optionen::Option *o = optionen::finden(name);
        if (!o)
            continue;
        alle += (alle.empty() ? "" : " ") + name;
        switch (o->art) {
        // A switch takes no value, so it gets no branch: the word after it is completed as any
        // other word.
        case Art::schalter:
            break;
        // Values that cannot be listed share one branch that returns with nothing offered, so no
        // option names or files are proposed where a number or text is due.
        case Art::zahl:
        case Art::dezimal:
        case Art::text:
        case Art::liste:
            dazu(ohneWert, o->name);
            break;
        // A fixed set of words gets a branch of its own offering exactly those words.
        case Art::wort:
        case Art::woerter: // the first of a comma list; the words are the same
            faelle += "        " + name + ")\n            COMPREPLY=($(compgen -W '" + worte(o->woerter)
                      + "' -- \"$cur\"))\n            return\n            ;;\n";
            break;
        // With endungen, _filedir gets an extglob such as '@(png|gif)' and offers only such files;
        // without, the option joins the shared any-file branch.
        case Art::eingabe:
        case Art::ausgabe:
            if (o->endungen)
                faelle += "        " + name + ")\n            _filedir '@(" + o->endungen
                          + ")'\n            return\n            ;;\n";
            else
                dazu(beliebig, o->name);
            break;
        case Art::ordner:
            faelle += "        " + name + ")\n            _filedir -d\n            return\n            ;;\n";
            break;
        }
    }
    // The shared branches are appended after the per-option ones; each option is in at most one
    // pattern, so the order does not change which branch runs.
    if (!beliebig.empty())
        faelle += "        " + beliebig + ")\n            _filedir\n            return\n            ;;\n";
    if (!ohneWert.empty())
        faelle += "        " + ohneWert + ")\n            # a number or numbers: nothing to offer\n"
                                           "            return\n            ;;\n";

    // _init_completion -s splits "--opt=value" so that prev is the option; when no branch
    // returned, $split stops completion of that value with nothing offered.
    std::string s = "# bash completion for " + std::string(p.name) +
                    "; made from the option table at build time.\n"
                    "# _init_completion sets words and cword; compgen's words hold no blanks.\n"
                    "# shellcheck shell=bash disable=SC2034,SC2207\n\n" +
                    funktion +
                    "()\n{\n"
                    "    local cur prev words cword split\n"
                    "    _init_completion -s || return\n\n"
                    "    case $prev in\n" +
                    faelle +
                    "    esac\n"
                    "    $split && return\n\n";
    // Reached only when no case branch returned.
    const std::string optionenAnbieten = "COMPREPLY=($(compgen -W '" + alle + "' -- \"$cur\"))\n";
    // Without operands option names are offered for every word; with them only for a word starting
    // with '-', and any other word gets files: "" any file, "csv" only *.csv.
    if (!p.operanden) {
        s += "    " + optionenAnbieten;
    } else {
        s += "    if [[ $cur == -* ]]; then\n        " + optionenAnbieten + "        return\n    fi\n";
        s += *p.operanden ? "    _filedir '@(" + std::string(p.operanden) + ")'\n"
                          : std::string("    _filedir\n");
    }
    // "&&" runs complete only when the function definition succeeded.
    s += "} &&\n    complete -F " + funktion + " " + p.name + "\n";
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // The arguments without the program's own name: mode, program, output, optional date.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Anything after the fourth argument is ignored; status 2 is what the programs give for a bad
    // command line.
    if (args.size() < 3 || (args[0] != "man" && args[0] != "completion")) {
        std::fputs("Usage: tollwut-seiten man|completion PROGRAM OUTPUT [DATE]\n", stderr);
        return 2;
    }
    const Programm *p = nullptr;
    for (const Programm &q : programme)
        if (args[1] == q.name)
            p = &q;
    if (!p) {
        std::fprintf(stderr, "tollwut-seiten: no program '%s'\n", args[1].c_str());
        return 2;
    }
    // Only the requested text is built; a missing DATE gives an empty date in .TH.
    const std::string text =
        args[0] == "man" ? handbuchseite(*p, args.size() > 3 ? args[3] : "") : vervollstaendigung(*p);
    // Binary, so each "\n" is written as one byte on any platform; trunc replaces an existing
    // file.
    std::ofstream aus(args[2], std::ios::binary | std::ios::trunc);
    aus << text;
    // Closing flushes; the one test after it catches a file that did not open as well as a failed
    // write or flush, and gives status 1, as the programs do for an output they could not write.
    aus.close();
    if (!aus) {
        std::fprintf(stderr, "tollwut-seiten: cannot write '%s'\n", args[2].c_str());
        return 1;
    }
    return 0;
}
