#include "laufoptionen.h"

#include "optionen.h"

namespace {

// Options that make sense only beside another one.
struct Bedingung
{
    const char *option, *braucht;
};
const Bedingung bedingungen[] = {
    {"--checkpoint-every", "--save-state"}, {"--jobs", "--replicates"}, {"--runs-dir", "--replicates"},
    {"--runs-keep", "--runs-dir"},
    {"--plot-size", "--plot"},              {"--every", "--animation"}, {"--fps", "--animation"},
    {"--measures", "--replicates"},         {"--survival", "--replicates"},
};

// Pairs of which at most one may be given.
const Bedingung ausschluesse[] = {
    {"--start", "--initial"},       {"--load-state", "--start"},        {"--load-state", "--initial"},
    {"--long-range", "--no-long-range"}, {"--way", "--no-way"},        {"--periodic", "--no-periodic"},
};

// Outputs that belong to one run, and what gives them for replicates.
struct Einzelausgabe
{
    const char *option, *stattdessen;
};
const Einzelausgabe einzellaufausgaben[] = {
    {"--grid", "with --replicates, --runs-dir DIR --runs-keep grid keeps each run's"},
    {"--image", "with --replicates, --runs-dir DIR --runs-keep image keeps each run's"},
    {"--save-state", "with --replicates, --runs-dir DIR --runs-keep state keeps each run's"},
    {"--animation", "replicate k is the single run with --seed S+k, which can make one"},
};

std::string pruefen(const optionen::Ergebnis &e)
{
    for (const Bedingung &b : bedingungen)
        if (e.hat(b.option) && !e.hat(b.braucht))
            return std::string(b.option) + ": only with " + b.braucht;
    for (const Bedingung &b : ausschluesse)
        if (e.hat(b.option) && e.hat(b.braucht))
            return std::string(b.braucht) + ": not together with " + b.option;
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
    if (o.hilfe || o.version)
        return a;
    if (std::string f = pruefen(e); !f.empty()) {
        a.fehler = f;
        return a;
    }

    const auto zahl = [&e](const char *name, auto &ziel) {
        if (e.hat(name))
            ziel = static_cast<std::decay_t<decltype(ziel)>>(e.zahl(name));
    };
    if (e.hat("--seed"))
        o.saat = e.zahl("--seed");
    zahl("--steps", o.schritte);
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
    const std::string behalten = "," + e.text("--runs-keep") + ",";
    o.laufzustaende = behalten.find(",state,") != std::string::npos;
    o.laufgitter = behalten.find(",grid,") != std::string::npos;
    o.laufbilder = behalten.find(",image,") != std::string::npos;
    o.zusammenfassung = e.text("--summary");
    if (e.hat("--front"))
        o.frontLinie = e.text("--front") == "line";
    o.kmJeGebiet = e.hat("--km-per-territory") ? e.dezimal("--km-per-territory")
                                                : optionen::dezimalvorgabe("--km-per-territory");
    o.tageJeSchritt = e.hat("--days-per-step") ? e.dezimal("--days-per-step")
                                                : optionen::dezimalvorgabe("--days-per-step");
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
    return a;
}

std::string hilfetext()
{
    return "Usage: tollwut-batch [OPTION]...\n"
           "Runs the rabies model without a window and writes one CSV row per step\n"
           "(step,healthy,infected,dead,infected_percent) to standard output; with\n"
           "--replicates, per-step statistics over the runs instead.\n"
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
             "Exit status: 0 done, 1 an output could not be written, 2 bad command line\n"
             "or input file; 130 or 143 after SIGINT or SIGTERM with --save-state.\n";
}
