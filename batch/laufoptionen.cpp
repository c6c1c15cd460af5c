/*
 * Turns the runner's argument list into Laufoptionen. optionenLesen lets optionen::lesen parse the
 * words against the option table, returns early for --help or --version, has pruefen check the
 * combinations, and only then copies the values into the struct. The rule tables are read by
 * pruefen, whose first broken rule becomes the message. Along the way it collects the arguments
 * that define a study, so that the study can record them.
 */
#include "laufoptionen.h"

#include "optionen.h"

#include <algorithm>
#include <iterator>

namespace {

// Options that make sense only beside another one.
struct Bedingung
{
    // In bedingungen, option needs braucht; in ausschluesse, the two are the pair that may not
    // meet.
    const char *option, *braucht;
};
// The first of each pair is refused unless the second is also given, e.g. --fps without
// --animation.
const Bedingung bedingungen[] = {
    {"--checkpoint-every", "--save-state"}, {"--runs-dir", "--replicates"}, {"--runs-keep", "--runs-dir"},
    {"--plot-size", "--plot"},              {"--every", "--animation"}, {"--fps", "--animation"},
    {"--measures", "--replicates"},         {"--survival", "--replicates"},
};

// Pairs of which at most one may be given.
const Bedingung ausschluesse[] = {
    {"--start", "--initial"},       {"--load-state", "--start"},        {"--load-state", "--initial"},
    {"--long-range", "--no-long-range"}, {"--way", "--no-way"},        {"--periodic", "--no-periodic"},
    {"--vary", "--design"},         {"--plan", "--study"},              {"--plan", "--resume"},
    {"--study", "--resume"},
};

// Outputs that belong to one run, and what gives them for replicates.
struct Einzelausgabe
{
    // stattdessen completes the message after "belongs to a single run; ".
    const char *option, *stattdessen;
};
// Example: --replicates with --grid reports "--grid: belongs to a single run; with --replicates,
// --runs-dir DIR --runs-keep grid keeps each run's".
const Einzelausgabe einzellaufausgaben[] = {
    {"--grid", "with --replicates, --runs-dir DIR --runs-keep grid keeps each run's"},
    {"--image", "with --replicates, --runs-dir DIR --runs-keep image keeps each run's"},
    {"--save-state", "with --replicates, --runs-dir DIR --runs-keep state keeps each run's"},
    {"--animation", "replicate k is the single run with --seed S+k, which can make one"},
};

// What a study writes of its own: the outputs of single runs and of
// --replicates have no place in it.
const char *const studienfremd[] = {"--grid",   "--image",   "--save-state", "--animation", "--checkpoint-every",
                                    "--record", "--runs-dir", "--runs-keep", "--summary",  "--measures",
                                    "--survival"};

// With --resume everything comes from the study's own record.
const char *const beimFortsetzen[] = {"--resume", "--jobs", "--shard", "--help", "--version"};

// Returns the first broken rule's message, empty when the combination holds. The order matters:
// --resume is settled before studies and studies before replicates, so each later check only sees
// command lines the earlier ones let through.
std::string pruefen(const optionen::Ergebnis &e)
{
    for (const Bedingung &b : bedingungen)
        if (e.hat(b.option) && !e.hat(b.braucht))
            return std::string(b.option) + ": only with " + b.braucht;
    // The message names the second of the pair: --load-state with --start reports "--start: not
    // together with --load-state".
    for (const Bedingung &b : ausschluesse)
        if (e.hat(b.option) && e.hat(b.braucht))
            return std::string(b.braucht) + ": not together with " + b.option;
    if (e.hat("--shard")) {
        const std::vector<long long> s = e.liste("--shard");
        // Shard 3 of 2 is refused; 2 of 2 passes.
        if (s[0] > s[1])
            return "--shard: " + e.text("--shard") + " names shard " + std::to_string(s[0]) + " of only "
                   + std::to_string(s[1]);
    }
    if (e.hat("--resume")) {
        // Every name given must be in beimFortsetzen, so --resume with --seed is refused: the
        // study keeps its own options.
        for (const std::string &n : e.namen)
            if (std::find(std::begin(beimFortsetzen), std::end(beimFortsetzen), n) == std::end(beimFortsetzen))
                return n + ": not with --resume (the study keeps its own options; only --jobs and --shard may change)";
        return {};
    }
    // Any of the four marks a study; it then needs one of --vary or --design and one of --study or
    // --plan.
    const bool studie = e.hat("--vary") || e.hat("--design") || e.hat("--study") || e.hat("--plan");
    if (studie) {
        if (!e.hat("--vary") && !e.hat("--design"))
            return std::string(e.hat("--plan") ? "--plan" : "--study") + ": needs --vary or --design";
        if (!e.hat("--study") && !e.hat("--plan"))
            return std::string(e.hat("--vary") ? "--vary" : "--design") + ": only with --study or --plan";
        for (const char *o : studienfremd)
            if (e.hat(o))
                return std::string(o) + ": not with a study, which writes its own files";
        // Without --seed each shard would draw its own seed from entropy and so make a different
        // plan.
        if (e.hat("--shard") && !e.hat("--seed"))
            return "--shard: needs --seed, so that every shard makes the same plan";
        if (e.hat("--plan") && (e.hat("--shard") || e.hat("--plot")))
            return std::string(e.hat("--shard") ? "--shard" : "--plot") + ": not with --plan";
        return {};
    }
    // Past here the line is a single run or replicates, so study-only options are refused.
    if (e.hat("--shard"))
        return "--shard: only with --study or --resume";
    // --jobs is accepted for a study above, so it is refused here only without --replicates.
    if (e.hat("--jobs") && !e.hat("--replicates"))
        return "--jobs: only with --replicates, --study or --resume";
    // Replicates refuse the single run's outputs, each message saying what gives the same for
    // replicates.
    if (e.hat("--replicates"))
        for (const Einzelausgabe &a : einzellaufausgaben)
            if (e.hat(a.option))
                return std::string(a.option) + ": belongs to a single run; " + a.stattdessen;
    return {};
}

} // namespace

Auswertung optionenLesen(const std::vector<std::string> &argumente)
{
    Auswertung a;
    const optionen::Ergebnis e = optionen::lesen(optionen::laeuferoptionen(), argumente);
    if (!e.fehler.empty()) {
        a.fehler = e.fehler;
        return a;
    }
    Laufoptionen &o = a.optionen;
    o.hilfe = e.hat("--help");
    o.version = e.hat("--version");
    // Help and version skip every combination check: --help together with --resume still prints
    // the help.
    if (o.hilfe || o.version)
        return a;
    if (std::string f = pruefen(e); !f.empty()) {
        a.fehler = f;
        return a;
    }

    // Leaves the field's default when the option is absent and casts the parsed number to the
    // field's own type, e.g. --jobs into int.
    const auto zahl = [&e](const char *name, auto &ziel) {
        if (e.hat(name))
            ziel = static_cast<std::decay_t<decltype(ziel)>>(e.zahl(name));
    };
    if (e.hat("--seed"))
        o.saat = e.zahl("--seed");
    zahl("--steps", o.schritte);
    // Only --start healthy clears linie.
    o.linie = e.text("--start") != "healthy";
    o.parameter = optionen::parameterLesen(e);
    o.anfangsdatei = e.text("--initial");
    zahl("--cell", o.zelle);
    o.zustandsdatei = e.text("--load-state");
    o.gitterdatei = e.text("--grid");
    o.bilddatei = e.text("--image");
    o.speicherdatei = e.text("--save-state");
    zahl("--checkpoint-every", o.sicherungsabstand);
    o.protokolldatei = e.text("--record");
    zahl("--replicates", o.replikate);
    zahl("--jobs", o.jobs);
    o.laufordner = e.text("--runs-dir");
    // Commas on both ends let each word match whole: "state,grid" becomes ",state,grid," and finds
    // ",state," and ",grid," but not ",image,".
    const std::string behalten = "," + e.text("--runs-keep") + ",";
    o.laufzustaende = behalten.find(",state,") != std::string::npos;
    o.laufgitter = behalten.find(",grid,") != std::string::npos;
    o.laufbilder = behalten.find(",image,") != std::string::npos;
    o.zusammenfassung = e.text("--summary");
    // Left unset without --front, so the method follows the start.
    if (e.hat("--front"))
        o.frontLinie = e.text("--front") == "line";
    o.kmJeGebiet = e.dezimal("--km-per-territory");
    o.tageJeSchritt = e.dezimal("--days-per-step");
    o.messdatei = e.text("--measures");
    o.ueberlebensdatei = e.text("--survival");
    o.plotdatei = e.text("--plot");
    if (e.hat("--plot-size")) {
        const std::vector<long long> g = e.liste("--plot-size");
        o.plotbreite = static_cast<int>(g[0]);
        o.plothoehe = static_cast<int>(g[1]);
    }
    o.animationsdatei = e.text("--animation");
    zahl("--every", o.jedes);
    zahl("--fps", o.bilderJeSekunde);
    o.stopBeiAussterben = e.hat("--stop-at-extinction");
    o.variationen = e.alle("--vary");
    o.design = e.text("--design");
    o.studienordner = e.text("--study");
    o.fortsetzen = e.text("--resume");
    o.plan = e.hat("--plan");
    if (e.hat("--shard")) {
        const std::vector<long long> s = e.liste("--shard");
        o.shard = static_cast<int>(s[0]);
        o.shards = static_cast<int>(s[1]);
    }
    // e.namen and e.werte run side by side: a switch adds only its name, any other option its name
    // and then its value, so the list can be parsed again. Where and how the study runs is left
    // out.
    for (std::size_t i = 0; i < e.namen.size(); ++i) {
        const std::string &n = e.namen[i];
        if (n == "--study" || n == "--resume" || n == "--jobs" || n == "--shard")
            continue;
        a.studienargumente.push_back(n);
        if (optionen::finden(n)->art != optionen::Art::schalter)
            a.studienargumente.push_back(e.werte[i]);
    }
    return a;
}

std::string hilfetext()
{
    return "Usage: tollwut-batch [OPTION]...\n"
           "Runs the rabies model without a window and writes one CSV row per step\n"
           "(step,healthy,infected,dead,infected_percent) to standard output; with\n"
           "--replicates, per-step statistics over the runs instead; with --vary or\n"
           "--design and --study, a study: every point with the replicates' seeds.\n"
           "\n"
           + optionen::hilfezeilen(optionen::laeuferoptionen())
           + "\n"
             "The front moves to the right from the infected first column (both ways\n"
             "round a periodic grid); its speed is the least-squares slope of the column\n"
             "against the step it was reached, from 10 % to 90 % of the way; a front that\n"
             "never gets there is stalled. km/year and years rest on two assumptions,\n"
             "--km-per-territory (default 2 km) and --days-per-step (default 7 days).\n"
             "Without --seed the seed number is drawn from the system's entropy; the seed\n"
             "in use is reported on standard error as 'seed N'. With --load-state, --seed S\n"
             "gives the saved history's future of seed S (its generator freshly seeded from\n"
             "-S, as replicate k of --replicates with --seed S gets S + k); without, the\n"
             "saved generator goes on.\n"
             "A study's runs are numbered (point - 1) * R + k + 1; replicate k of every\n"
             "point runs with seed S + k. SIGINT or SIGTERM end a study after the runs in\n"
             "flight; --resume DIR goes on with it. Once every run is done (of all\n"
             "shards), tollwut-stats --study DIR... writes the final files.\n"
             "Exit status: 0 done, 1 an output could not be written, 2 bad command line\n"
             "or input file; 130 or 143 after SIGINT or SIGTERM with --save-state or a\n"
             "study.\n";
}
