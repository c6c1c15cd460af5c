// tollwut-stats: the per-step statistics and the per-run summary of runs
// made anywhere (parallel, a cluster's job array, --runs-dir), exactly as
// tollwut-batch --replicates gives them for the same runs.

#include "ausgabedatei.h"
#include "ensemble.h"
#include "auswertung.h"
#include "laufdatei.h"
#include "laufzusammenfassung.h"
#include "messgroessen.h"
#include "optionen.h"
#include "titel.h"
#include "studie.h"
#include "version.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using auswertung::fehler;

// Built at call time because it appends the option lines that are generated from
// statistikoptionen.
std::string hilfetext()
{
    return "Usage: tollwut-stats [OPTION]... RUN.csv...\n"
           "   or: tollwut-stats --study DIR [DIR]... [--plot FILE]\n"
           "Reads runs in tollwut-batch's CSV format and writes per-step statistics over\n"
           "them to standard output (or --output), as tollwut-batch --replicates does;\n"
           "runs may differ in length ('runs' counts those that reach the step; a run\n"
           "whose rows end with no infected territory counts as 0 infected after its\n"
           "end, and the healthy and dead means stay empty where a run's counts are not\n"
           "known). Files all named seed-<seed>.csv are taken in the order of their\n"
           "seeds. A run X.csv brings its measures in X.summary.csv beside it (as\n"
           "--runs-dir writes them); summaries given among the files are taken as such,\n"
           "by their header line. --measures needs every run's summary; the extinction\n"
           "steps come from the runs.\n"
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
    // Binary mode counts the bytes as stored. Only '\n' is counted, so a "\r\n" line still counts
    // once.
    std::FILE *ein = std::fopen(pfad.c_str(), "rb");
    if (!ein)
        return false;
    zeilen = 0;
    char puffer[1 << 16];
    for (std::size_t n; (n = std::fread(puffer, 1, sizeof puffer, ein)) > 0;)
        for (std::size_t i = 0; i < n; ++i)
            zeilen += puffer[i] == '\n';
    // A read error, not the end of the file, makes the count unusable; the caller then reports it.
    const bool gut = !std::ferror(ein);
    std::fclose(ein);
    return gut;
}

// The seed of a file named as --runs-dir names them, seed-<seed>.csv.
std::optional<std::int64_t> saatImNamen(const std::string &pfad)
{
    // Only the part after the last '/' is examined.
    const std::string name = pfad.substr(pfad.rfind('/') == std::string::npos ? 0 : pfad.rfind('/') + 1);
    // "seed-" and ".csv" take 9 characters, so at least one character must lie between them. For
    // "seed-42.csv" (11 characters), zahl is substr(5, 2), which is "42".
    if (name.size() <= 9 || name.compare(0, 5, "seed-") != 0 || name.compare(name.size() - 4, 4, ".csv") != 0)
        return std::nullopt;
    const std::string zahl = name.substr(5, name.size() - 9);
    // At most ten digits and no sign, so stoll cannot overflow: 9999999999 fits in int64.
    if (zahl.size() > 10 || zahl.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(zahl);
}

// The seeds of all files when every one is named seed-<seed>.csv, else none.
std::vector<std::int64_t> saatenDerNamen(const std::vector<std::string> &dateien)
{
    // A single file that does not fit the pattern empties the whole result, so seed ordering
    // applies only when every name fits.
    std::vector<std::int64_t> saaten;
    for (const std::string &pfad : dateien) {
        const std::optional<std::int64_t> s = saatImNamen(pfad);
        if (!s)
            return {};
        saaten.push_back(*s);
    }
    return saaten;
}

// A file named twice (also through another path or a link) would count as
// two runs; files with equal content are separate runs. An output must not
// replace a run it reads. Empty, or a message.
std::string dateienPruefen(const std::vector<std::string> &dateien, const std::vector<const Ausgabedatei *> &ausgaben)
{
    // Files are identified by device and inode, so a second path or a link to an already listed
    // file is caught, while copies with equal content are not.
    std::vector<std::pair<dev_t, ino_t>> gesehen;
    for (std::size_t k = 0; k < dateien.size(); ++k) {
        struct stat info {};
        if (stat(dateien[k].c_str(), &info) != 0)
            return dateien[k] + ": cannot read: " + std::strerror(errno);
        for (std::size_t j = 0; j < gesehen.size(); ++j)
            if (gesehen[j] == std::pair{info.st_dev, info.st_ino})
                return dateien[k] + ": the same file as " + dateien[j] + "; name each run once";
        gesehen.emplace_back(info.st_dev, info.st_ino);
        for (const Ausgabedatei *a : ausgaben) {
            struct stat ziel {};
            // Only regular run files are compared with the outputs. An output that does not exist
            // yet fails stat and so cannot clash.
            if (a->gesetzt() && S_ISREG(info.st_mode) && stat(a->pfad().c_str(), &ziel) == 0
                && ziel.st_dev == info.st_dev && ziel.st_ino == info.st_ino)
                return a->option() + ": '" + a->pfad() + "' is the run file " + dateien[k];
        }
    }
    return {};
}

// The first line of a file, without its line end.
bool ersteZeile(const std::string &pfad, std::string &zeile)
{
    // An empty file yields an empty line and true, because getline then sets failbit but not
    // badbit.
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein)
        return false;
    std::getline(ein, zeile);
    return !ein.bad();
}

// Where the summary of run X.csv lies: X.summary.csv (X.summary.csv for a
// name without .csv too).
std::string summenpfad(const std::string &lauf)
{
    // Both "run.csv" and "run" map to "run.summary.csv".
    const bool csv = lauf.size() >= 4 && lauf.compare(lauf.size() - 4, 4, ".csv") == 0;
    return (csv ? lauf.substr(0, lauf.size() - 4) : lauf) + ".summary.csv";
}

} // namespace

int main(int argc, char **argv)
{
    auswertung::programm = "tollwut-stats";
    // With SIGPIPE ignored, writing to a closed pipe fails with an error that gets reported,
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    const optionen::Ergebnis e =
        optionen::lesen(optionen::statistikoptionen(), std::vector<std::string>(argv + 1, argv + argc), optionen::Rest::dateien);
    // Errors on the command line exit with status 2.
    if (!e.fehler.empty())
        return fehler(2, e.fehler);
    if (e.hat("--help") || e.hat("--version")) {
        std::fputs(e.hat("--help") ? hilfetext().c_str() : "tollwut-stats " TOLLWUT_VERSION "\n", stdout);
        // A failed flush of the help or version text exits with status 1.
        return std::fflush(stdout) == 0 ? 0 : fehler(1, std::string("standard output: ") + std::strerror(errno));
    }
    // Study mode: the --study folder comes first, the remaining arguments are further folders, and
    // no run files are read.
    if (e.hat("--study")) {
        if (e.hat("--summary"))
            return fehler(2, "--summary: not with --study (the study's summary.csv is written)");
        if (e.hat("--plot-size") && !e.hat("--plot"))
            return fehler(2, "--plot-size: only with --plot");
        // An unusable plot format is a command-line error (status 2), while a plot file that fails
        // its check is an output error (status 1). Both are checked before the study is combined.
        Ausgabedatei plot("--plot", e.text("--plot"));
        if (std::string f = auswertung::plotformatPruefen(plot); !f.empty())
            return fehler(2, f);
        if (plot.gesetzt())
            if (std::string f = plot.pruefen(); !f.empty())
                return fehler(1, f);
        std::vector<std::string> ordner{e.text("--study")};
        ordner.insert(ordner.end(), e.uebrige.begin(), e.uebrige.end());
        const Studienauswertung s = studieAuswerten(ordner);
        // The status from studieAuswerten is passed through as the exit status.
        if (s.status != 0)
            return fehler(s.status, s.fehler);
        if (plot.gesetzt()) {
            // Without --plot-size, the defaults from the option table are used; element 0 is the
            // width and element 1 the height.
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

    Ausgabedatei ausgabe("--output", e.text("--output"));
    Ausgabedatei zusammenfassung("--summary", e.text("--summary"));
    Ausgabedatei plot("--plot", e.text("--plot"));
    Ausgabedatei messungen("--measures", e.text("--measures"));
    Ausgabedatei ueberleben("--survival", e.text("--survival"));
    if (std::string f = auswertung::plotformatPruefen(plot); !f.empty())
        return fehler(2, f);
    int status = 0;
    // ausgabenPruefen chooses the exit status along with its message.
    if (std::string f = ausgabenPruefen({&ausgabe, &zusammenfassung, &plot, &messungen, &ueberleben}, status);
        !f.empty())
        return fehler(status, f);
    // Used below to convert the speed and period of each summary into this program's units.
    const statistik::Skala skala{e.dezimal("--km-per-territory"), e.dezimal("--days-per-step")};

    // Runs and summaries, told apart by their first line; each run takes
    // the summary beside it, given or not.
    std::vector<std::string> laeufe;
    std::vector<std::string> gegebeneSummen;
    for (const std::string &datei : e.uebrige) {
        std::string erste;
        if (!ersteZeile(datei, erste))
            return fehler(2, datei + ": cannot read: " + std::strerror(errno));
        (statistik::istSummenkopf(erste) ? gegebeneSummen : laeufe).push_back(datei);
    }
    if (laeufe.empty())
        return fehler(2, "no run files given, only summaries (see --help)");
    // Runs named by their seeds are taken in the seeds' order (a shell
    // lists seed-10 before seed-2); others in the order given.
    std::vector<std::int64_t> saaten = saatenDerNamen(laeufe);
    if (!saaten.empty()) {
        // An index permutation is sorted so that each seed stays paired with its file while the
        // comparison looks up saaten.
        std::vector<std::size_t> folge(laeufe.size());
        for (std::size_t k = 0; k < folge.size(); ++k)
            folge[k] = k;
        std::stable_sort(folge.begin(), folge.end(), [&](std::size_t a, std::size_t b) { return saaten[a] < saaten[b]; });
        std::vector<std::string> geordnet;
        for (std::size_t k : folge)
            geordnet.push_back(laeufe[k]);
        laeufe = std::move(geordnet);
    }
    // Only the runs are checked; the given summaries were already read and are matched to runs
    // further down.
    if (std::string f = dateienPruefen(laeufe, {&ausgabe, &zusammenfassung, &plot, &messungen, &ueberleben});
        !f.empty())
        return fehler(2, f);
    // A summary is looked for beside every run, whether it was listed or not. A missing one is an
    // error only with --measures; otherwise that run has no measures.
    std::vector<std::optional<statistik::Summenlesung>> summen(laeufe.size());
    for (std::size_t k = 0; k < laeufe.size(); ++k) {
        const std::string pfad = summenpfad(laeufe[k]);
        std::ifstream ein(pfad, std::ios::binary);
        if (!ein) {
            if (messungen.gesetzt())
                return fehler(2, "--measures: no summary " + pfad + " beside the run " + laeufe[k]);
            continue;
        }
        const std::string text((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
        statistik::Summenlesung s = statistik::summeLesen(text, pfad);
        if (!s.fehler.empty())
            return fehler(2, s.fehler);
        summen[k] = std::move(s);
    }
    // A listed summary must equal, as text, the summary path of some run. It was already read
    // through that run, so it is not read again here.
    for (const std::string &s : gegebeneSummen) {
        bool gepaart = false;
        for (const std::string &l : laeufe)
            gepaart = gepaart || summenpfad(l) == s;
        if (!gepaart)
            return fehler(2, s + ": a run summary, but its run is not among the files");
    }

    std::size_t laenge = 0;
    for (const std::string &datei : laeufe) {
        std::size_t zeilen = 0;
        if (!zeilenZaehlen(datei, zeilen))
            return fehler(2, datei + ": cannot read: " + std::strerror(errno));
        // The header and a last line without its newline: at most one row more.
        laenge = std::max(laenge, zeilen + 1);
    }

    std::unique_ptr<statistik::Ensemble> ensemble;
    // The summary text starts with the header and gains one line per run, in run order.
    std::string zeilen = statistik::Laufzusammenfassung::kopf();
    std::vector<statistik::Laufmessung> laufmessungen;
    for (std::size_t k = 0; k < laeufe.size(); ++k) {
        const std::string &datei = laeufe[k];
        std::ifstream ein(datei, std::ios::binary);
        const statistik::Leseergebnis l = statistik::laufLesen(ein, datei);
        if (!l.gelesen())
            return fehler(2, l.fehler);
        // The first run fixes the first step and the territory count, and the memory check runs
        // before any allocation. Each later run must match both values.
        if (!ensemble) {
            const std::uint64_t bedarf = statistik::speicherbedarf(laeufe.size(), laenge);
            if (std::string f = auswertung::speicherPruefen(bedarf); !f.empty())
                return fehler(2, f);
            ensemble = std::make_unique<statistik::Ensemble>(laeufe.size(), laenge, l.lauf.ersterschritt,
                                                             l.lauf.gebiete);
        } else if (l.lauf.ersterschritt != ensemble->ersterschritt()) {
            return fehler(2, datei + ": line 2: the first step is " + std::to_string(l.lauf.ersterschritt) + ", not "
                                 + std::to_string(ensemble->ersterschritt()) + " as in " + laeufe[0]);
        } else if (l.lauf.gebiete != ensemble->gebiete()) {
            return fehler(2, datei + ": line 2: " + std::to_string(l.lauf.gebiete) + " territories, not "
                                 + std::to_string(ensemble->gebiete()) + " as in " + laeufe[0]);
        }
        // Row k of the ensemble keeps the order of laeufe.
        ensemble->eintragen(k, l.lauf);
        statistik::Laufzusammenfassung z = statistik::zusammenfassen(datei, l.lauf);
        statistik::Laufmessung m;
        if (summen[k]) {
            // The scaled fields in this program's scale.
            std::vector<std::string> felder = summen[k]->felder;
            // Fields 2 (speed, in km per year) and 6 (period, in years) are recomputed with this
            // program's scale, and are left empty when the summary lacks the value.
            felder[2] = summen[k]->geschwindigkeit ? statistik::zahltext(skala.kmJeJahr(*summen[k]->geschwindigkeit)) : "";
            felder[6] = summen[k]->periode ? statistik::zahltext(skala.jahre(*summen[k]->periode)) : "";
            z.messfelderSetzen(std::move(felder));
            m.geschwindigkeit = summen[k]->geschwindigkeit;
            m.periode = summen[k]->periode;
        }
        // A negative extinction step leaves m.ausgestorben unset.
        if (z.ausgestorbenbei() >= 0)
            m.ausgestorben = z.ausgestorbenbei();
        m.letzterSchritt = z.letzterschritt();
        laufmessungen.push_back(m);
        zeilen += z.zeile();
    }

    // The statistics go to standard output unless --output is set. A failure here returns at once,
    // before any other output is written.
    if (!ausgabe.gesetzt()) {
        if (!auswertung::statistikSchreiben(stdout, *ensemble))
            return auswertung::ausgabefehler(errno);
    } else if (std::string f = ausgabe.schreiben([&](const std::string &pfad) {
                   std::FILE *aus = std::fopen(pfad.c_str(), "wb");
                   if (!aus)
                       return false;
                   const bool gut = auswertung::statistikSchreiben(aus, *ensemble);
                   return dateiSchliessen(aus, gut);
               });
               !f.empty()) {
        return fehler(1, f);
    }
    // From here on, a failed output sets status 1 but does not stop the remaining outputs from
    // being written.
    if (zusammenfassung.gesetzt())
        if (std::string f = zusammenfassung.schreiben([&](const std::string &pfad) {
                return textDateiSchreiben(pfad, zeilen);
            });
            !f.empty())
            status = fehler(1, f);
    if (messungen.gesetzt())
        if (std::string f = messungen.schreiben([&](const std::string &pfad) {
                return textDateiSchreiben(
                    pfad, statistik::ensemblemessungKopf()
                              + statistik::ensemblemessungZeile(
                                  statistik::ensembleMessen(laufmessungen, ensemble->ersterschritt()), skala));
            });
            !f.empty())
            status = fehler(1, f);
    if (ueberleben.gesetzt())
        if (std::string f = ueberleben.schreiben([&](const std::string &pfad) {
                return textDateiSchreiben(
                    pfad, statistik::ueberlebenText(statistik::kaplanMeier(laufmessungen, ensemble->ersterschritt())));
            });
            !f.empty())
            status = fehler(1, f);
    if (plot.gesetzt()) {
        const std::vector<long long> groesse = e.hat("--plot-size") ? e.liste("--plot-size")
                                                                    : optionen::vorgabe("--plot-size");
        // saaten is empty unless every run name is seed-<seed>.csv.
        const std::string titel = bilder::ensembletitel(laeufe.size(), saaten, std::nullopt);
        if (std::string f = auswertung::ensembleplotSchreiben(plot, *ensemble, titel, static_cast<int>(groesse[0]),
                                                           static_cast<int>(groesse[1]));
            !f.empty())
            status = fehler(1, f);
    }
    return status;
}
