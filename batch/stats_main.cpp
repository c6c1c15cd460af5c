// tollwut-stats: the per-step statistics and the per-run summary of runs
// made anywhere (parallel, a cluster's job array, --runs-dir), exactly as
// tollwut-batch --replicates gives them for the same runs.

#include "ausgabedatei.h"
#include "ensemble.h"
#include "auswertung.h"
#include "laufdatei.h"
#include "laufzusammenfassung.h"
#include "optionen.h"
#include "studie.h"
#include "version.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using auswertung::fehler;

std::string hilfetext()
{
    return "Usage: tollwut-stats [OPTION]... RUN.csv...\n"
           "   or: tollwut-stats --study DIR [DIR]... [--plot FILE]\n"
           "Reads runs in tollwut-batch's CSV format and writes per-step statistics over\n"
           "them to standard output, as tollwut-batch --replicates does; runs may differ\n"
           "in length ('runs' counts those that reach the step; a run whose rows end\n"
           "with no infected territory counts as 0 infected after its end, and the\n"
           "healthy and dead means stay empty where a run's counts are not known).\n"
           "With --study, the final files of a study (stats.csv, summary.csv,\n"
           "points.csv, record.json) from its folder, or from the folders of its\n"
           "shards, into the first DIR: the plans must agree and every run be in\n"
           "exactly one of them.\n"
           "\n"
           + optionen::hilfezeilen(optionen::statistikoptionen())
           + "\n"
             "Exit status: 0 done, 1 an output could not be written, 2 bad command line\n"
             "or input file.\n";
}

// Rows of a file, for sizing the statistics before any run is kept: the
// runs are then read one at a time, so that memory holds one number per
// run and step and no more.
bool zeilenZaehlen(const std::string &pfad, std::size_t &zeilen)
{
    std::FILE *ein = std::fopen(pfad.c_str(), "rb");
    if (!ein)
        return false;
    zeilen = 0;
    char puffer[1 << 16];
    for (std::size_t n; (n = std::fread(puffer, 1, sizeof puffer, ein)) > 0;)
        for (std::size_t i = 0; i < n; ++i)
            zeilen += puffer[i] == '\n';
    const bool gut = !std::ferror(ein);
    std::fclose(ein);
    return gut;
}

// ", seeds A to B" when every file is named as --runs-dir names them.
std::string saatbereich(const std::vector<std::string> &dateien)
{
    long long kleinste = 0, groesste = 0;
    for (const std::string &pfad : dateien) {
        const std::string name = pfad.substr(pfad.rfind('/') == std::string::npos ? 0 : pfad.rfind('/') + 1);
        if (name.size() <= 9 || name.compare(0, 5, "seed-") != 0 || name.compare(name.size() - 4, 4, ".csv") != 0)
            return {};
        const std::string zahl = name.substr(5, name.size() - 9);
        if (zahl.size() > 10 || zahl.find_first_not_of("0123456789") != std::string::npos)
            return {};
        const long long s = std::stoll(zahl);
        kleinste = kleinste == 0 ? s : std::min(kleinste, s);
        groesste = std::max(groesste, s);
    }
    return ", seeds " + std::to_string(kleinste) + " to " + std::to_string(groesste);
}

} // namespace

int main(int argc, char **argv)
{
    auswertung::programm = "tollwut-stats";
    std::signal(SIGPIPE, SIG_IGN);
    const optionen::Ergebnis e =
        optionen::lesen(optionen::statistikoptionen(), std::vector<std::string>(argv + 1, argv + argc), optionen::Rest::dateien);
    if (!e.fehler.empty())
        return fehler(2, e.fehler);
    if (e.hat("--help") || e.hat("--version")) {
        std::fputs(e.hat("--help") ? hilfetext().c_str() : "tollwut-stats " TOLLWUT_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : fehler(1, std::string("standard output: ") + std::strerror(errno));
    }
    if (e.hat("--study")) {
        if (e.hat("--summary"))
            return fehler(2, "--summary: not with --study (the study's summary.csv is written)");
        if (e.hat("--plot-size") && !e.hat("--plot"))
            return fehler(2, "--plot-size: only with --plot");
        Ausgabedatei plot("--plot", e.text("--plot"));
        if (std::string f = auswertung::plotformatPruefen(plot); !f.empty())
            return fehler(2, f);
        if (plot.gesetzt())
            if (std::string f = plot.pruefen(); !f.empty())
                return fehler(1, f);
        std::vector<std::string> ordner{e.text("--study")};
        ordner.insert(ordner.end(), e.uebrige.begin(), e.uebrige.end());
        const Studienauswertung s = studieAuswerten(ordner);
        if (s.status != 0)
            return fehler(s.status, s.fehler);
        if (plot.gesetzt()) {
            const std::vector<long long> groesse = e.hat("--plot-size") ? e.liste("--plot-size")
                                                                        : optionen::vorgabe("--plot-size");
            if (std::string f = auswertung::studienplotSchreiben(plot, s, static_cast<int>(groesse[0]),
                                                     static_cast<int>(groesse[1]));
                !f.empty())
                return fehler(1, f);
        }
        return 0;
    }
    if (e.uebrige.empty())
        return fehler(2, "no run files given (see --help)");
    if (e.hat("--plot-size") && !e.hat("--plot"))
        return fehler(2, "--plot-size: only with --plot");

    Ausgabedatei zusammenfassung("--summary", e.text("--summary"));
    Ausgabedatei plot("--plot", e.text("--plot"));
    if (std::string f = auswertung::plotformatPruefen(plot); !f.empty())
        return fehler(2, f);
    for (Ausgabedatei *a : {&zusammenfassung, &plot})
        if (a->gesetzt())
            if (std::string f = a->pruefen(); !f.empty())
                return fehler(1, f);
    if (zusammenfassung.gleich(plot))
        return fehler(2, "--plot: the same file as --summary");

    std::size_t laenge = 0;
    for (const std::string &datei : e.uebrige) {
        std::size_t zeilen = 0;
        if (!zeilenZaehlen(datei, zeilen))
            return fehler(2, datei + ": cannot read: " + std::strerror(errno));
        // The header and a last line without its newline: at most one row more.
        laenge = std::max(laenge, zeilen + 1);
    }

    std::unique_ptr<statistik::Ensemble> ensemble;
    std::string zeilen = statistik::Laufzusammenfassung::kopf();
    for (std::size_t k = 0; k < e.uebrige.size(); ++k) {
        const std::string &datei = e.uebrige[k];
        std::ifstream ein(datei, std::ios::binary);
        const statistik::Leseergebnis l = statistik::laufLesen(ein, datei);
        if (!l.gelesen())
            return fehler(2, l.fehler);
        if (!ensemble) {
            const std::uint64_t bedarf = statistik::speicherbedarf(e.uebrige.size(), laenge);
            if (std::string f = auswertung::speicherPruefen(bedarf); !f.empty())
                return fehler(2, f);
            ensemble = std::make_unique<statistik::Ensemble>(e.uebrige.size(), laenge, l.lauf.ersterschritt,
                                                             l.lauf.gebiete);
        } else if (l.lauf.ersterschritt != ensemble->ersterschritt()) {
            return fehler(2, datei + ": line 2: the first step is " + std::to_string(l.lauf.ersterschritt) + ", not "
                                 + std::to_string(ensemble->ersterschritt()) + " as in " + e.uebrige[0]);
        } else if (l.lauf.gebiete != ensemble->gebiete()) {
            return fehler(2, datei + ": line 2: " + std::to_string(l.lauf.gebiete) + " territories, not "
                                 + std::to_string(ensemble->gebiete()) + " as in " + e.uebrige[0]);
        }
        ensemble->eintragen(k, l.lauf);
        zeilen += statistik::zusammenfassen(datei, l.lauf).zeile();
    }

    if (!auswertung::statistikSchreiben(stdout, *ensemble))
        return fehler(1, std::string("standard output: ") + std::strerror(errno));
    int status = 0;
    if (zusammenfassung.gesetzt())
        if (std::string f = zusammenfassung.schreiben([&](const std::string &pfad) {
                return auswertung::textSchreiben(pfad, zeilen);
            });
            !f.empty())
            status = fehler(1, f);
    if (plot.gesetzt()) {
        const std::vector<long long> groesse = e.hat("--plot-size") ? e.liste("--plot-size")
                                                                    : optionen::vorgabe("--plot-size");
        const std::string titel = std::to_string(e.uebrige.size()) + " runs" + saatbereich(e.uebrige);
        if (std::string f = auswertung::ensembleplotSchreiben(plot, *ensemble, titel, static_cast<int>(groesse[0]),
                                                           static_cast<int>(groesse[1]));
            !f.empty())
            status = fehler(1, f);
    }
    return status;
}
