/*
 * Runs and evaluates a study: points with a number of replicate runs each, defined in a folder by
 * plan.csv, design.csv and study.json. Their SHA-256 sums let a later session or another shard
 * check that it describes the same study. studieLaufen writes or checks these files, removes this
 * shard's leftover temporary files, and runs on worker threads every run of its shard that has no
 * CSV yet. Once the runs of all shards exist, it calls studieAuswerten, which reads the folders,
 * gathers each point's CSVs and summaries, and writes stats.csv, summary.csv, points.csv and
 * record.json into the first folder.
 */
#include "studie.h"

#include "ausgabedatei.h"
#include "laufdatei.h"
#include "pruefsumme.h"
#include "replikate.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// Written into study.json as "format"; studieAuswerten refuses any folder whose study.json has
// another value.
constexpr int studienformat = 1;

bool vorhanden(const std::string &pfad)
{
    struct stat info {
    };
    // True for anything stat can see, whatever its type; a failed stat counts as absent.
    return stat(pfad.c_str(), &info) == 0;
}

bool textLesen(const std::string &pfad, std::string &text)
{
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein)
        return false;
    std::ostringstream s;
    s << ein.rdbuf();
    text = s.str();
    // An empty file reads as true with empty text; only a stream error while reading makes it
    // false.
    return !ein.bad();
}

// A file through a temporary file beside it; a message naming it on failure.
std::string dateiSchreiben(const std::string &pfad, const std::string &text)
{
    // "--study" is the option that Ausgabedatei names in its messages.
    Ausgabedatei d("--study", pfad);
    if (std::string f = d.pruefen(); !f.empty())
        return f;
    return d.schreiben([&text](const std::string &arbeitspfad) { return textDateiSchreiben(arbeitspfad, text); });
}

std::string jsonText(const std::string &text)
{
    std::string j = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            j += '\\';
            j += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            j += escape;
        } else {
            j += c;
        }
    }
    return j + '"';
}

std::string jsonListe(const std::vector<std::string> &texte)
{
    std::string j = "[";
    for (std::size_t k = 0; k < texte.size(); ++k)
        j += (k ? ", " : "") + jsonText(texte[k]);
    return j + "]";
}

// A line "  "key": value" of study.json: the key of each line, for
// comparing two of them; empty for the braces.
std::string zeilenschluessel(const std::string &zeile)
{
    // The key is the text between the first two quotes, so the line '  "seed": 7,' gives seed. A
    // line with fewer than two quotes, such as a brace, gives an empty key.
    const std::size_t anfang = zeile.find('"');
    const std::size_t ende = anfang == std::string::npos ? anfang : zeile.find('"', anfang + 1);
    return ende == std::string::npos ? std::string() : zeile.substr(anfang + 1, ende - anfang - 1);
}

std::vector<std::string> zeilen(const std::string &text)
{
    std::vector<std::string> z;
    std::istringstream ein(text);
    for (std::string zeile; std::getline(ein, zeile);)
        z.push_back(zeile);
    return z;
}

// The value of a key of study.json as written there ("600", "\"abc\"").
std::string kopfwert(const std::string &text, const std::string &schluessel)
{
    for (const std::string &zeile : zeilen(text))
        if (zeilenschluessel(zeile) == schluessel) {
            // Everything after the first colon, with leading spaces and one trailing comma
            // removed. '  "steps": 600,' gives 600, and string values keep their quotes.
            std::string wert = zeile.substr(zeile.find(':') + 1);
            wert.erase(0, wert.find_first_not_of(' '));
            if (!wert.empty() && wert.back() == ',')
                wert.pop_back();
            return wert;
        }
    // An empty result when no line has the key.
    return {};
}

// Lines that only record who made the study: they may differ between a
// study's shards and sessions.
bool nurBericht(const std::string &schluessel)
{
    return schluessel == "program" || schluessel == "version" || schluessel == "arguments" ||
           schluessel == "directory";
}

// Empty when both define the same study; else the first key that differs.
std::string kopfVergleichen(const std::string &a, const std::string &b)
{
    // Lines are compared in order after the report-only ones are dropped, so both texts must come
    // from kopfText with its fixed key order.
    std::vector<std::string> x, y;
    for (const std::string &z : zeilen(a))
        if (!nurBericht(zeilenschluessel(z)))
            x.push_back(z);
    for (const std::string &z : zeilen(b))
        if (!nurBericht(zeilenschluessel(z)))
            y.push_back(z);
    for (std::size_t k = 0; k < std::max(x.size(), y.size()); ++k) {
        const std::string &zx = k < x.size() ? x[k] : std::string(),
                          &zy = k < y.size() ? y[k] : std::string();
        if (zx != zy)
            return zeilenschluessel(zx.empty() ? zy : zx);
    }
    return {};
}

std::string kopfUnterschied(const std::string &datei, const std::string &schluessel)
{
    if (schluessel == "plan_sha256")
        return datei + ": the plan differs (another parameter, point, seed or start)";
    if (schluessel == "start_sha256")
        return datei + ": a start file differs from the one the study was made with";
    if (schluessel == "format")
        return datei + ": another format of study (this program reads format " +
               std::to_string(studienformat) + ")";
    return datei + ": \"" + schluessel +
           "\" differs from this study's (--resume goes on with the study there)";
}

std::string jetztUtc()
{
    // gmtime_r is the POSIX re-entrant form, so worker threads cannot disturb the result; the text
    // is UTC in ISO 8601 with a trailing Z.
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// record.json: study.json with when and how long.
std::string berichtText(const std::string &kopf, const std::string &begonnen, double sekunden)
{
    // Cuts the header at its last closing brace and drops the line ends before it, then appends
    // the two keys and closes the object again. This depends on kopf ending in its brace, as
    // kopfText writes it.
    std::string text = kopf.substr(0, kopf.rfind('}'));
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    char zahl[32];
    std::snprintf(zahl, sizeof zahl, "%.3f", sekunden);
    return text + ",\n  \"started\": " + jsonText(begonnen) + ",\n  \"seconds\": " + zahl + "\n}\n";
}

struct Wirksam {
    std::string start;
    int spalten = 0, zeilen = 0;
    Modellparameter parameter;
};

const Anfang &anfangVon(const Studienauftrag &a, std::size_t punkt)
{
    // A point without an entry in punkte.anfang, or with a negative one, uses the study's main
    // start; any other entry is an index into a.anfaenge.
    const int i = punkt < a.punkte.anfang.size() ? a.punkte.anfang[punkt] : -1;
    return i < 0 ? *a.anfang : *a.anfaenge[static_cast<std::size_t>(i)];
}

// The point's parameters as its runs use them: set through the model's own
// setters on a small model, corrections and all.
Wirksam wirksam(const Studienauftrag &a, std::size_t punkt)
{
    const Anfang &anfang = anfangVon(a, punkt);
    const Parametereingabe e = a.punkte.eingabe(punkt, a.parameter);
    // A small probe model, used only to run the model's own setters on the point's parameters.
    Fuchsmodell probe(4, 1, -1);
    const bool frisch = anfang.art != Anfang::Art::zustand;
    // A saved state's parameters are set first and the point's inputs are applied on top of them;
    // a fresh start gets the inputs alone, with frisch set.
    if (!frisch)
        parameterSetzen(probe, anfang.zustand.parameter);
    parameterAnwenden(probe, e, frisch);
    Wirksam w;
    // A start with a name, or any start that is not a pattern, gives that name. An unnamed pattern
    // start gives "line" or "healthy", depending on anfang.linie.
    w.start = !anfang.name.empty() || anfang.art != Anfang::Art::muster ? anfang.name
              : anfang.linie                                            ? "line"
                                                                        : "healthy";
    w.spalten = anfang.spalten(e);
    w.zeilen = anfang.zeilen(e);
    // Read back from the probe, so plan.csv shows the values after the model's own corrections,
    // not the raw inputs.
    w.parameter = parameterVon(probe).wert;
    return w;
}

std::string punktordner(const std::string &ordner, long long punkt)
{
    return ordner + "/runs/point-" + std::to_string(punkt);
}

// Every start file the study reads, with the SHA-256 of its bytes.
Ergebnis<std::string> startsummen(const Studienauftrag &a)
{
    std::vector<std::string> pfade;
    // A pattern start has no file; the main start of any other kind and every varied start path
    // are hashed.
    if (a.anfang->art != Anfang::Art::muster)
        pfade.push_back(a.anfang->name);
    for (const std::string &p : a.punkte.anfangspfade)
        pfade.push_back(p);
    std::string j = "{";
    for (std::size_t k = 0; k < pfade.size(); ++k) {
        std::string hex;
        if (!dateiSha256(pfade[k], hex))
            return Ergebnis<std::string>::misslungen(pfade[k] + ": cannot read: " + std::strerror(errno));
        j += (k ? ", " : "") + jsonText(pfade[k]) + ": " + jsonText(hex);
    }
    Ergebnis<std::string> e;
    // A JSON object that maps each path to its hex sum; {} when the study reads no start files.
    e.wert = j + "}";
    return e;
}

std::string kopfText(const Studienauftrag &a, const std::string &plansumme, const std::string &designsumme,
                     const std::string &startsummen)
{
    // Computed in long long, so the runs count is points times replicates without int overflow.
    const long long laeufe = static_cast<long long>(a.punkte.anzahl()) * a.replikate;
    // One key per line in a fixed order, which kopfVergleichen and kopfwert rely on. program,
    // version, arguments and directory are report lines that nurBericht leaves out of comparisons.
    return "{\n  \"format\": " + std::to_string(studienformat) + ",\n  \"program\": " + jsonText(a.programm) +
           ",\n  \"version\": " + jsonText(a.version) + ",\n  \"arguments\": " + jsonListe(a.argumente) +
           ",\n  \"directory\": " + jsonText(a.arbeitsordner) + ",\n  \"seed\": " + std::to_string(a.saat) +
           ",\n  \"replicates\": " + std::to_string(a.replikate) +
           ",\n  \"steps\": " + std::to_string(a.schritte) +
           ",\n  \"stop_at_extinction\": " + (a.stopBeiAussterben ? "true" : "false") +
           ",\n  \"points\": " + std::to_string(a.punkte.anzahl()) +
           ",\n  \"runs\": " + std::to_string(laeufe) + ",\n  \"varied\": " + jsonListe(a.punkte.schluessel) +
           ",\n  \"plan_sha256\": " + jsonText(plansumme) +
           ",\n  \"design_sha256\": " + jsonText(designsumme) + ",\n  \"start_sha256\": " + startsummen +
           "\n}\n";
}

// The median of the steps at which runs died out; runs that did not count
// as later than any; empty when the median falls on one of those.
std::string ausgestorbenMedian(const Punktdaten &d)
{
    std::vector<std::int64_t> schritte;
    for (const statistik::Laufzusammenfassung &l : d.laeufe)
        schritte.push_back(l.ausgestorbenbei() < 0 ? INT64_MAX : l.ausgestorbenbei());
    if (schritte.empty())
        return {};
    std::sort(schritte.begin(), schritte.end());
    // lo and hi are the two middle indices and are equal for odd n: with 5 runs both are 2, with 4
    // runs they are 1 and 2.
    const std::size_t n = schritte.size(), lo = (n - 1) / 2, hi = n / 2;
    // If the upper middle run did not die out, the median is unknown and the field stays empty.
    // Steps 10, 20 and two survivors sort as 10, 20, MAX, MAX; hi is 2, a survivor, so the field
    // is empty.
    if (schritte[hi] == INT64_MAX)
        return {};
    // Half of two whole numbers is exact in a double.
    return statistik::zahltext((static_cast<double>(schritte[lo]) + static_cast<double>(schritte[hi])) / 2);
}

// The share of runs still infected at the last step, from 0 to 1, as the
// ensemble measures give shares.
double persistenzanteil(const Punktdaten &d)
{
    const std::size_t laenge = d.ensemble.laenge();
    // No recorded steps gives 0.
    if (laenge == 0)
        return 0;
    const statistik::Schrittstatistik s = d.ensemble.statistik(laenge - 1);
    // From the last step's counts: the runs not extinct there over all runs. For example, 10 runs
    // with 3 extinct give 0.7.
    return static_cast<double>(s.laeufe - s.ausgestorben) / static_cast<double>(s.laeufe);
}

// The same in percent, for the plot.
double persistenzVon(const Punktdaten &d) { return 100 * persistenzanteil(d); }

double spitzenmittelVon(const Punktdaten &d)
{
    std::int64_t summe = 0;
    for (const statistik::Laufzusammenfassung &l : d.laeufe)
        summe += std::max(l.spitze(), 0);
    // Runs times territories, so the result is the mean peak as a percentage of the grid. Peaks 20
    // and 30 over 2 runs of 100 territories give 100*50/200 = 25.
    const std::int64_t nenner = static_cast<std::int64_t>(d.laeufe.size()) * d.ensemble.gebiete();
    return nenner ? static_cast<double>(100 * summe) / static_cast<double>(nenner) : 0;
}

// Removes the temporary files ("seed-<s>.csv.XXXXXX", "seed-<s>.summary.csv.XXXXXX")
// of this shard's runs: no other session writes them. Other shards' are
// left alone, since they may be running on another machine.
void verwaisteEntfernen(const Studienauftrag &a)
{
    const std::string laeufe = a.ordner + "/runs";
    DIR *oben = opendir(laeufe.c_str());
    if (!oben)
        return;
    while (const dirent *punkteintrag = readdir(oben)) {
        const std::string punktname = punkteintrag->d_name;
        long long punkt = 0;
        // Only folders named point-<n> with a nonzero n; atoll reads the digits after "point-" and
        // stops at the first non-digit.
        if (punktname.compare(0, 6, "point-") != 0 || !(punkt = std::atoll(punktname.c_str() + 6)))
            continue;
        const std::string ordner = laeufe + "/" + punktname;
        DIR *d = opendir(ordner.c_str());
        if (!d)
            continue;
        while (const dirent *eintrag = readdir(d)) {
            const std::string name = eintrag->d_name;
            const std::size_t csv = name.find(".csv.");
            // Keeps names that start with seed- and whose first ".csv." is followed by exactly six
            // characters, the temporary suffix; this covers both the run CSV and the summary
            // temporaries.
            if (name.compare(0, 5, "seed-") != 0 || csv == std::string::npos || name.size() != csv + 11)
                continue;
            const long long saat = std::atoll(name.c_str() + 5);
            // k is the seed's distance from the study's first seed modulo 2147483646; adding the
            // modulus before the second % keeps it non-negative. Seed 105 with first seed 100
            // gives k 5.
            const long long k = ((saat - a.saat) % 2147483646 + 2147483646) % 2147483646;
            // The same run numbering as studieLaufen, counted from 0 here: with 10 replicates,
            // point 2 and k 5 give run 15.
            const long long lauf = (punkt - 1) * a.replikate + k;
            // Only this shard's runs are removed: shard s of N owns the runs whose number modulo N
            // is s-1.
            if (saat >= 1 && k < a.replikate && lauf % a.shards == a.shard - 1)
                unlink((ordner + "/" + name).c_str());
        }
        closedir(d);
    }
    closedir(oben);
}

} // namespace

const std::vector<Punktspalte> &punktspalten()
{
    // Built once and shared by all callers; its order is the column order of points.csv, both in
    // the header and in every row.
    static const std::vector<Punktspalte> spalten = {
        {"persisting_share", [](const Punktdaten &d) { return statistik::zahltext(persistenzanteil(d)); }},
        {"extinct_step_median", ausgestorbenMedian},
        {"peak_mean", [](const Punktdaten &d) { return statistik::zahltext(spitzenmittelVon(d)); }},
        // The field measures over the point's runs, in the model's units (a
        // run's km/year and years are in summary.csv).
        {"front_speed_mean", [](const Punktdaten &d) { return statistik::messwertText(d.messung.mittel); }},
        {"front_speed_ci_low", [](const Punktdaten &d) { return statistik::messwertText(d.messung.untereGrenze); }},
        {"front_speed_ci_high", [](const Punktdaten &d) { return statistik::messwertText(d.messung.obereGrenze); }},
        {"stalled_share", [](const Punktdaten &d) { return statistik::zahltext(d.messung.stockend); }},
        {"period_steps_median",
         [](const Punktdaten &d) { return statistik::messwertText(d.messung.periodenmedian); }},
        {"period_runs", [](const Punktdaten &d) { return std::to_string(d.messung.periodenlaeufe); }},
    };
    return spalten;
}

std::string laufpfad(const std::string &ordner, long long punkt, std::int64_t saat)
{
    // For folder out, point 3 and seed 42 this gives out/runs/point-3/seed-42.csv.
    return punktordner(ordner, punkt) + "/seed-" + std::to_string(saat) + ".csv";
}

std::string zusammenfassungspfad(const std::string &ordner, long long punkt, std::int64_t saat)
{
    return punktordner(ordner, punkt) + "/seed-" + std::to_string(saat) + ".summary.csv";
}

Laufbeschreibung punktbeschreibung(const Studienauftrag &a, std::size_t punkt)
{
    Laufbeschreibung l;
    const int i = punkt < a.punkte.anfang.size() ? a.punkte.anfang[punkt] : -1;
    // Chooses the start in the same way as anfangVon, but keeps the pointer so the description can
    // share the start.
    l.anfang = i < 0 ? a.anfang : a.anfaenge[static_cast<std::size_t>(i)];
    l.parameter = a.punkte.eingabe(punkt, a.parameter);
    // The study's first seed; callers replace it with the replicate's own seed.
    l.saat = a.saat;
    l.neuerGenerator = true;
    return l;
}

std::string studiePruefen(const Studienauftrag &a)
{
    // A study needs at least one varied key and at least one point.
    if (a.punkte.schluessel.empty() || a.punkte.anzahl() == 0)
        return "--study: nothing varied (use --vary or --design)";
    // Multiplied in long double, so a very large product still compares correctly against
    // hoechstlaeufe.
    const long double laeufe = static_cast<long double>(a.punkte.anzahl()) * a.replikate;
    if (laeufe > hoechstlaeufe)
        return "--study: " + std::to_string(static_cast<unsigned long long>(laeufe)) + " runs, more than " +
               std::to_string(hoechstlaeufe);
    if (a.anfaenge.size() != a.punkte.anfangspfade.size())
        return "--vary initial: the start files were not read";
    if (a.shard < 1 || a.shard > a.shards)
        return "--shard: " + std::to_string(a.shard) + "/" + std::to_string(a.shards) + " is no shard";
    // Start names end up in CSV fields such as plan.csv's start column, so commas, quotes and line
    // ends are refused there.
    const auto schreibbar = [](const std::string &name) {
        return name.find_first_of(",\"\r\n") == std::string::npos;
    };
    if (!schreibbar(a.anfang->name))
        return "'" + a.anfang->name +
               "': a study's start file may not have a comma, quote or line end in its name";
    for (std::size_t p = 0; p < a.punkte.anzahl(); ++p) {
        const Anfang &anfang = anfangVon(a, p);
        if (!schreibbar(anfang.name))
            return "'" + anfang.name +
                   "': a study's start file may not have a comma, quote or line end in its name";
        const Parametereingabe e = a.punkte.eingabe(p, a.parameter);
        // A start read from a file fixes its grid, so a columns or rows input at this point must
        // match it; an input that is not set agrees through value_or.
        if (anfang.art != Anfang::Art::muster &&
            (anfang.spalten(e) != e.spalten.value_or(anfang.spalten(e)) ||
             anfang.zeilen(e) != e.zeilen.value_or(anfang.zeilen(e))))
            return "point " + std::to_string(p + 1) + ": " +
                   std::to_string(e.spalten.value_or(anfang.spalten(e))) + " x " +
                   std::to_string(e.zeilen.value_or(anfang.zeilen(e))) + " does not agree with the " +
                   std::to_string(anfang.spalten(e)) + " x " + std::to_string(anfang.zeilen(e)) +
                   " grid of '" + anfang.name + "'";
        // The model's step counter stops at 4294967295, so a saved state's step plus the study's
        // steps must not pass it.
        if (anfang.art == Anfang::Art::zustand && anfang.zustand.schrittzahl + a.schritte > 4294967295ULL)
            return "--steps: the state '" + anfang.name + "' is at step " +
                   std::to_string(anfang.zustand.schrittzahl) + "; " + std::to_string(a.schritte) +
                   " further steps pass the step counter's 4294967295";
    }
    return {};
}

bool planSchreiben(const Studienauftrag &a, const std::function<bool(const std::string &)> &aus)
{
    // The plan's text is passed to aus in pieces of about 64 KiB, so a large plan is not held
    // whole; if aus returns false, writing stops and the result is false.
    std::string text = plankopf();
    Planzeile z;
    for (std::size_t p = 0; p < a.punkte.anzahl(); ++p) {
        const Wirksam w = wirksam(a, p);
        z.punkt = static_cast<long long>(p) + 1;
        z.start = w.start;
        z.spalten = w.spalten;
        z.zeilen = w.zeilen;
        z.parameter = w.parameter;
        for (long long k = 0; k < a.replikate; ++k) {
            z.replikat = k;
            // Runs are numbered from 1 in point order: point p (counted from 0) and replicate k
            // give p*replikate+k+1.
            z.lauf = static_cast<long long>(p) * a.replikate + k + 1;
            z.saat = replikatsaat(a.saat, k);
            text += planzeileText(z);
        }
        if (text.size() > (1u << 16)) {
            if (!aus(text))
                return false;
            text.clear();
        }
    }
    // The last piece is passed on only if it is not empty.
    return text.empty() || aus(text);
}

Studienergebnis studieLaufen(const Studienauftrag &a, const std::atomic<int> *anhalten,
                             const std::function<void(const std::string &)> &hinweis,
                             const std::function<void(long long, long long)> &fortschritt,
                             const std::function<void()> &bereit)
{
    const auto beginn = std::chrono::steady_clock::now();
    const std::string begonnen = jetztUtc();
    Studienergebnis ergebnis;
    // Sets the status and the message and returns a copy of the result so far. Status 2 is used
    // for failed checks of arguments and existing files, status 1 for failures while writing or
    // running.
    const auto scheitern = [&ergebnis](int status, std::string text) {
        ergebnis.status = status;
        ergebnis.fehler = std::move(text);
        return ergebnis;
    };
    if (std::string f = studiePruefen(a); !f.empty())
        return scheitern(2, f);
    const std::string kopfpfad = a.ordner + "/study.json", planpfad = a.ordner + "/plan.csv",
                      designpfad = a.ordner + "/design.csv";
    if (a.fortsetzen && !vorhanden(kopfpfad))
        return scheitern(2, "--resume: '" + a.ordner + "' holds no study.json");

    Pruefsumme plan;
    // Hashes the same text that planSchreiben writes to plan.csv, so the sum matches the file byte
    // for byte.
    planSchreiben(a, [&plan](const std::string &t) {
        plan.hinzufuegen(t);
        return true;
    });
    const std::string plansumme = plan.hex();
    const std::string design = designText(a.punkte);
    const Ergebnis<std::string> starts = startsummen(a);
    if (!starts.gut())
        return scheitern(2, starts.fehler);
    const std::string kopf = kopfText(a, plansumme, sha256(design), starts.wert);

    if (vorhanden(kopfpfad)) {
        // Going on, or a shard joining the others in a shared folder.
        std::string alt;
        if (!textLesen(kopfpfad, alt))
            return scheitern(2, kopfpfad + ": cannot read: " + std::strerror(errno));
        // Any difference outside the report lines, such as plan, design, starts or steps, refuses
        // to go on with this folder.
        if (std::string s = kopfVergleichen(alt, kopf); !s.empty())
            return scheitern(2, kopfUnterschied(kopfpfad, s));
        // A different program version is only a notice, since version lines are left out of the
        // comparison.
        if (kopfwert(alt, "version") != jsonText(a.version) && hinweis)
            hinweis(kopfpfad + ": made by version " + kopfwert(alt, "version") + ", this is " +
                    jsonText(a.version) + "; going on");
        for (const auto &[pfad, summe] :
             {std::pair{planpfad, plansumme}, std::pair{designpfad, sha256(design)}}) {
            std::string hex;
            // plan.csv and design.csv must still hash to what this session computed; otherwise the
            // files on disk no longer describe this study.
            if (!dateiSha256(pfad, hex) || hex != summe)
                return scheitern(2, pfad + ": missing or changed (its SHA-256 is not the one in study.json)");
        }
    } else {
        if (std::string f = ordnerVorbereiten("--study", a.ordner); !f.empty())
            return scheitern(1, f);
        Ausgabedatei d("--study", planpfad);
        std::string arbeitspfad;
        if (std::string f = d.pruefen(); !f.empty())
            return scheitern(1, f);
        if (std::string f = d.beginnen(arbeitspfad); !f.empty())
            return scheitern(1, f);
        std::FILE *aus = std::fopen(arbeitspfad.c_str(), "wb");
        // gut needs the stream and every fwrite to succeed; if fopen failed, planSchreiben is
        // never called.
        const bool gut = aus && planSchreiben(a, [aus](const std::string &t) {
                             return std::fwrite(t.data(), 1, t.size(), aus) == t.size();
                         });
        // aus is closed only if it was opened, and a failed close also gives up plan.csv.
        if (std::string f = d.abschliessen(arbeitspfad, (aus && std::fclose(aus) == 0) && gut); !f.empty())
            return scheitern(1, f);
        // study.json last: a folder with it holds the whole definition.
        if (std::string f = dateiSchreiben(designpfad, design); !f.empty())
            return scheitern(1, f);
        if (std::string f = dateiSchreiben(kopfpfad, kopf); !f.empty())
            return scheitern(1, f);
    }

    // Called once the folder holds a complete definition, before any run starts.
    if (bereit)
        bereit();
    // Temporary files of this shard's runs that a killed session left.
    verwaisteEntfernen(a);

    // This shard's runs without their file.
    const long long r = a.replikate, alle = static_cast<long long>(a.punkte.anzahl()) * r;
    std::vector<long long> offen;
    // Shard s of N takes runs s-1, s-1+N and so on. A run whose CSV exists is skipped, since a CSV
    // gets its name only after a complete run.
    for (long long lauf = a.shard - 1; lauf < alle; lauf += a.shards)
        if (!vorhanden(laufpfad(a.ordner, lauf / r + 1, replikatsaat(a.saat, lauf % r))))
            offen.push_back(lauf);

    // Shared by the worker threads: the next index into offen, the count of runs finished without
    // a message, and the abort flag.
    std::atomic<long long> naechster{0}, fertig{0};
    std::atomic<int> abbruch{0};
    std::mutex sperre;
    std::string fehler;
    const auto arbeiten = [&]() {
        // Each worker takes the next open run until all are taken, a run failed, or anhalten is
        // set from outside.
        for (long long i; !abbruch && !(anhalten && anhalten->load()) &&
                          (i = naechster++) < static_cast<long long>(offen.size());) {
            // Turns the run number back into a point (from 1) and a replicate: with 10 replicates,
            // run 23 is point 3, replicate 3.
            const long long lauf = offen[static_cast<std::size_t>(i)], punkt = lauf / r + 1, k = lauf % r;
            Laufbeschreibung b = punktbeschreibung(a, static_cast<std::size_t>(punkt - 1));
            b.saat = replikatsaat(a.saat, k);
            // The point's folder is prepared for every run, so folders appear only for points that
            // have runs to make.
            std::string f = ordnerVorbereiten("--study", punktordner(a.ordner, punkt));
            Ausgabedatei csv("--study", laufpfad(a.ordner, punkt, b.saat));
            if (f.empty())
                f = csv.pruefen();
            if (f.empty()) {
                std::string zeile;
                const std::string summenpfad = zusammenfassungspfad(a.ordner, punkt, b.saat);
                Laufauftrag l(b);
                l.schritte = a.schritte;
                l.stopBeiAussterben = a.stopBeiAussterben;
                l.datei = &csv;
                // Only abbruch is passed to the run, so an outside anhalten stops new runs from
                // being taken but lets running ones finish.
                l.anhalten = &abbruch;
                // An explicit front method for the study wins; otherwise the start decides which
                // method is used.
                l.front = a.front ? *a.front : frontmethodeFuer(*b.anfang);
                l.skala = a.skala;
                // The summary file is written before the CSV gets its name, so a named CSV always
                // has its summary beside it.
                f = laufRechnen(l, zeile, [&summenpfad](const std::string &z) {
                                    return dateiSchreiben(summenpfad,
                                                          statistik::Laufzusammenfassung::kopf() + z);
                                });
            }
            // Only the first failure is kept. Runs ended by abbruch after it return "stopped"
            // while abbruch is already set, so they do not replace the message.
            if (!f.empty() && !abbruch) {
                const std::lock_guard<std::mutex> s(sperre);
                fehler = f;
                abbruch = 1;
            }
            if (f.empty())
                ++fertig;
        }
    };
    std::vector<std::thread> faeden;
    // Uses at least one thread even when jobs is below 1, and never more threads than there are
    // open runs.
    for (int j = 0; j < std::min<long long>(std::max(a.jobs, 1), static_cast<long long>(offen.size())); ++j)
        faeden.emplace_back(arbeiten);
    // Progress every 100 ms until all open runs are done, one failed, or anhalten is set; nothing
    // is reported when no threads were started.
    while (fortschritt && !faeden.empty() && fertig < static_cast<long long>(offen.size()) && !abbruch &&
           !(anhalten && anhalten->load())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fortschritt(fertig, static_cast<long long>(offen.size()));
    }
    for (std::thread &f : faeden)
        f.join();
    ergebnis.gelaufen = fertig;
    if (!fehler.empty())
        return scheitern(1, fehler);
    // Fewer runs done than open, with no failure, means anhalten stopped the workers. The result
    // is marked as stopped, and gelaufen counts this session's runs.
    if (fertig < static_cast<long long>(offen.size())) {
        ergebnis.angehalten = true;
        return ergebnis;
    }

    // Every run of every shard: the final files.
    for (long long lauf = 0; lauf < alle; ++lauf)
        if (!vorhanden(laufpfad(a.ordner, lauf / r + 1, replikatsaat(a.saat, lauf % r))))
            return ergebnis;
    // Evaluates this folder only; begonnen and beginn make record.json's start time and seconds
    // cover this session.
    ergebnis.auswertung = studieAuswerten({a.ordner}, begonnen, beginn);
    if (ergebnis.auswertung.status != 0)
        return scheitern(ergebnis.auswertung.status, ergebnis.auswertung.fehler);
    ergebnis.ausgewertet = true;
    return ergebnis;
}

namespace
{

// An output of the final files, written piece by piece.
struct Endausgabe {
    explicit Endausgabe(const std::string &pfad) : datei("--study", pfad) {}
    Ausgabedatei datei;
    std::string arbeitspfad;
    std::FILE *aus = nullptr;
    bool gut = true;

    std::string oeffnen()
    {
        // Checks the path, chooses a temporary file and opens it. If the open fails, the temporary
        // file is given up and the message names the final path with errno.
        if (std::string f = datei.pruefen(); !f.empty())
            return f;
        if (std::string f = datei.beginnen(arbeitspfad); !f.empty())
            return f;
        aus = std::fopen(arbeitspfad.c_str(), "wb");
        if (!aus) {
            datei.abschliessen(arbeitspfad, false);
            return datei.option() + ": cannot write '" + datei.pfad() + "': " + std::strerror(errno);
        }
        return {};
    }
    void schreiben(const std::string &text)
    {
        // Once a write fails, gut stays false and the short-circuit skips every later write.
        gut = gut && std::fwrite(text.data(), 1, text.size(), aus) == text.size();
    }
    std::string schliessen(bool behalten)
    {
        // A second call does nothing, since aus is cleared; this lets abbrechen close all three
        // outputs even after some are already settled.
        if (!aus)
            return {};
        const bool geschlossen = std::fclose(aus) == 0;
        aus = nullptr;
        const std::string f = datei.abschliessen(arbeitspfad, behalten && gut && geschlossen);
        // behalten false gives up the file and drops its message, for the error paths.
        return behalten ? f : std::string();
    }
};

} // namespace

Studienauswertung studieAuswerten(const std::vector<std::string> &ordner, std::string begonnen,
                                  std::chrono::steady_clock::time_point beginn)
{
    // A call without a start time dates record.json from now.
    if (begonnen.empty())
        begonnen = jetztUtc();
    Studienauswertung ergebnis;
    const auto scheitern = [&ergebnis](int status, std::string text) {
        ergebnis.status = status;
        ergebnis.fehler = std::move(text);
        return ergebnis;
    };
    if (ordner.empty())
        return scheitern(2, "--study: no folder");

    std::string kopf;
    // Every folder must be a shard of the same study: the same format, the same keys apart from
    // report lines, and plan.csv and design.csv matching their recorded sums.
    for (const std::string &o : ordner) {
        const std::string pfad = o + "/study.json";
        std::string text;
        if (!textLesen(pfad, text))
            return scheitern(2, "--study: '" + o + "' holds no study.json");
        if (kopfwert(text, "format") != std::to_string(studienformat))
            return scheitern(2, kopfUnterschied(pfad, "format"));
        if (kopf.empty())
            kopf = text;
        else if (std::string s = kopfVergleichen(kopf, text); !s.empty())
            return scheitern(2,
                             kopfUnterschied(pfad, s) + " (not a shard of the study in " + ordner[0] + ")");
        for (const char *datei : {"plan", "design"}) {
            std::string hex;
            const std::string p = o + "/" + datei + ".csv";
            // The recorded value keeps its quotes, so the computed hex is quoted the same way
            // before the two are compared.
            if (!dateiSha256(p, hex) || jsonText(hex) != kopfwert(text, std::string(datei) + "_sha256"))
                return scheitern(2, p + ": missing or changed (its SHA-256 is not the one in study.json)");
        }
    }
    // Study-wide numbers come from the first folder's study.json, which the others were found to
    // match.
    const long long schritte = std::atoll(kopfwert(kopf, "steps").c_str());
    const long long r = std::atoll(kopfwert(kopf, "replicates").c_str());
    const bool stopp = kopfwert(kopf, "stop_at_extinction") == "true";

    std::string designtext;
    textLesen(ordner[0] + "/design.csv", designtext);
    const Ergebnis<Studienpunkte> punkte = designLesen(designtext, ordner[0] + "/design.csv", "");
    if (!punkte.gut())
        return scheitern(2, punkte.fehler);
    ergebnis.schluessel = punkte.wert.schluessel;
    ergebnis.replikate = r;
    // Each varied key is followed by a comma, ready to sit between "point" and the next columns of
    // every header.
    std::string variiert;
    for (const std::string &s : ergebnis.schluessel)
        variiert += s + ",";

    Endausgabe statistikdatei(ordner[0] + "/stats.csv"), summendatei(ordner[0] + "/summary.csv"),
        punktdatei(ordner[0] + "/points.csv");
    Endausgabe *const ausgaben[] = {&statistikdatei, &summendatei, &punktdatei};
    // Any error gives up all three final files, so no partial stats.csv, summary.csv or points.csv
    // gets its name.
    const auto abbrechen = [&](int status, std::string text) {
        for (Endausgabe *e : ausgaben)
            e->schliessen(false);
        return scheitern(status, std::move(text));
    };
    for (Endausgabe *e : ausgaben)
        if (std::string f = e->oeffnen(); !f.empty())
            return abbrechen(1, f);
    statistikdatei.schreiben("point," + variiert + statistik::ensemblekopf());
    std::string punktkopf = "point," + variiert + "runs";
    for (const Punktspalte &s : punktspalten())
        punktkopf += std::string(",") + s.name;
    punktdatei.schreiben(punktkopf + '\n');
    std::string summenkopf;

    std::ifstream planein(ordner[0] + "/plan.csv", std::ios::binary);
    Planleser plan(ordner[0] + "/plan.csv");
    std::vector<Planzeile> punktlaeufe;
    std::string zeile;
    // Collects each point's r runs and handles the point once it has them; after the last line the
    // loop runs once more with weiter false to check the plan's end.
    for (bool weiter = true; weiter;) {
        weiter = static_cast<bool>(std::getline(planein, zeile));
        if (weiter && !plan.lesen(zeile))
            return abbrechen(2, plan.fehler());
        if (weiter && !plan.istZeile())
            continue;
        // A point's replicates must come in order 0 to r-1; a row out of that order means plan.csv
        // does not give each point r replicates.
        if (weiter && plan.zeile().replikat != static_cast<long long>(punktlaeufe.size()))
            return abbrechen(2, ordner[0] + "/plan.csv: run " + std::to_string(plan.zeile().lauf) + ": not " +
                                    std::to_string(r) + " replicates a point as in study.json");
        if (weiter)
            punktlaeufe.push_back(plan.zeile());
        if (weiter && static_cast<long long>(punktlaeufe.size()) < r)
            continue;
        if (!weiter) {
            if (!plan.ende())
                return abbrechen(2, plan.fehler());
            if (plan.replikate() != r)
                return abbrechen(2, ordner[0] + "/plan.csv: " + std::to_string(plan.replikate()) +
                                        " replicates a point, not " + std::to_string(r) +
                                        " as in study.json");
            break;
        }

        // One point: its runs from whichever folder holds each.
        const long long punkt = punktlaeufe.front().punkt;
        // Points are numbered from 1 and index design.csv's values, so a point beyond its count is
        // refused.
        if (punkt > static_cast<long long>(punkte.wert.anzahl()))
            return abbrechen(2, ordner[0] + "/plan.csv: point " + std::to_string(punkt) +
                                    " is not in design.csv");
        std::unique_ptr<statistik::Ensemble> ensemble;
        std::vector<statistik::Laufzusammenfassung> summen;
        std::vector<statistik::Laufmessung> messungen;
        std::string werte;
        for (const std::string &w : punkte.wert.werte[static_cast<std::size_t>(punkt - 1)])
            werte += w + ",";
        for (const Planzeile &z : punktlaeufe) {
            std::string gefunden;
            // Each run must be in exactly one folder: a run found in two shards' folders is
            // refused, and a run found in none is reported as missing.
            for (const std::string &o : ordner)
                if (vorhanden(laufpfad(o, punkt, z.saat))) {
                    if (!gefunden.empty())
                        return abbrechen(2, "run " + std::to_string(z.lauf) + " (point " +
                                                std::to_string(punkt) + ", seed " + std::to_string(z.saat) +
                                                ") is in both " + gefunden + " and " + o);
                    gefunden = o;
                }
            if (gefunden.empty())
                return abbrechen(2, "run " + std::to_string(z.lauf) + " (point " + std::to_string(punkt) +
                                        ", seed " + std::to_string(z.saat) + ") is missing: no " +
                                        laufpfad(ordner[0], punkt, z.saat) +
                                        (ordner.size() > 1 ? " nor in the other folders" : ""));
            const std::string pfad = laufpfad(gefunden, punkt, z.saat);
            std::ifstream ein(pfad, std::ios::binary);
            const statistik::Leseergebnis l = statistik::laufLesen(ein, pfad);
            if (!l.gelesen())
                return abbrechen(2, l.fehler);
            // A complete run has steps+1 rows, the start and one per step. With stop at
            // extinction, a shorter run is accepted only if its last row has no infected.
            const std::size_t laenge = static_cast<std::size_t>(schritte) + 1;
            const bool ausgestorben = l.lauf.zaehlungen.back().infiziert == 0;
            if (l.lauf.zaehlungen.size() > laenge ||
                (l.lauf.zaehlungen.size() < laenge && !(stopp && ausgestorben)))
                return abbrechen(2, pfad + ": " + std::to_string(l.lauf.zaehlungen.size()) +
                                        " rows, expected " + std::to_string(laenge));
            // The point's first run fixes the ensemble's first step and grid; every other run must
            // agree with them.
            if (!ensemble) {
                ensemble = std::make_unique<statistik::Ensemble>(static_cast<std::size_t>(r), laenge,
                                                                 l.lauf.ersterschritt, l.lauf.gebiete);
                ensemble->zielSetzen(laenge);
            } else if (l.lauf.ersterschritt != ensemble->ersterschritt() ||
                       l.lauf.gebiete != ensemble->gebiete()) {
                return abbrechen(2,
                                 pfad + ": line 2: another first step or grid than the point's other runs");
            }
            // Entered at its replicate index, so each run has its own place in the ensemble
            // whatever folder it came from.
            ensemble->eintragen(static_cast<std::size_t>(z.replikat), l.lauf);
            summen.push_back(statistik::zusammenfassen(std::to_string(z.saat), l.lauf));

            // The summary row as the run wrote it, with whatever columns it has.
            std::string summe;
            const std::string summenpfad = zusammenfassungspfad(gefunden, punkt, z.saat);
            textLesen(summenpfad, summe);
            // The summary must be exactly a header line and one row, each ending in a line end, so
            // the second newline must be the last byte. A missing file reads as empty and fails
            // here.
            const std::size_t umbruch = summe.find('\n');
            if (umbruch == std::string::npos || summe.back() != '\n' ||
                summe.find('\n', umbruch + 1) != summe.size() - 1)
                return abbrechen(2, summenpfad + ": missing or not a header and one row");
            const std::string kopfzeile = summe.substr(0, umbruch + 1);
            // The first run's header becomes summary.csv's, after the run, point, replicate and
            // varied columns; every later run must have the same header.
            if (summenkopf.empty()) {
                summenkopf = kopfzeile;
                summendatei.schreiben("run,point,replicate," + variiert + summenkopf);
            } else if (kopfzeile != summenkopf) {
                return abbrechen(2, summenpfad + ": line 1: another header than the other runs'");
            }
            const statistik::Summenlesung gelesen = statistik::summeLesen(summe, summenpfad);
            if (!gelesen.fehler.empty())
                return abbrechen(2, gelesen.fehler);
            statistik::Laufmessung messung;
            messung.geschwindigkeit = gelesen.geschwindigkeit;
            messung.periode = gelesen.periode;
            // An extinction step only for runs that died out; the others are censored at their
            // last step in ensembleMessen.
            if (summen.back().ausgestorbenbei() >= 0)
                messung.ausgestorben = summen.back().ausgestorbenbei();
            messung.letzterSchritt = summen.back().letzterschritt();
            messungen.push_back(messung);
            summendatei.schreiben(std::to_string(z.lauf) + ',' + std::to_string(punkt) + ',' +
                                  std::to_string(z.replikat) + ',' + werte + summe.substr(umbruch + 1));
        }
        // One stats.csv row per step of the point's ensemble.
        for (std::size_t i = 0; i < ensemble->laenge(); ++i)
            statistikdatei.schreiben(std::to_string(punkt) + ',' + werte +
                                     statistik::ensemblezeile(ensemble->statistik(i)));
        const statistik::Ensemblemessung messung =
            statistik::ensembleMessen(messungen, static_cast<std::int64_t>(ensemble->ersterschritt()));
        const Punktdaten daten{*ensemble, summen, messung};
        std::string punktzeile = std::to_string(punkt) + ',' + werte + std::to_string(r);
        for (const Punktspalte &s : punktspalten())
            punktzeile += ',' + s.wert(daten);
        punktdatei.schreiben(punktzeile + '\n');
        // Hands the caller the point's values with the percent still infected, the mean peak
        // percent and the mean front speed.
        ergebnis.punkte.push_back({punkte.wert.werte[static_cast<std::size_t>(punkt - 1)],
                                   persistenzVon(daten), spitzenmittelVon(daten), messung.mittel});
        ergebnis.laeufe += r;
        punktlaeufe.clear();
    }
    // Also catches a plan.csv with fewer points than design.csv.
    if (ergebnis.punkte.size() != punkte.wert.anzahl())
        return abbrechen(2, ordner[0] + "/plan.csv: " + std::to_string(ergebnis.punkte.size()) +
                                " points, but design.csv has " + std::to_string(punkte.wert.anzahl()));

    // The files get their names only after every point was written; if one fails, abbrechen gives
    // up the rest.
    for (Endausgabe *e : ausgaben)
        if (std::string f = e->schliessen(true); !f.empty())
            return abbrechen(1, f);
    // Seconds since beginn, which studieLaufen takes at its start, so record.json covers both the
    // session's runs and the evaluation.
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
    if (std::string f = dateiSchreiben(ordner[0] + "/record.json", berichtText(kopf, begonnen, sekunden));
        !f.empty())
        return scheitern(1, f);
    return ergebnis;
}
