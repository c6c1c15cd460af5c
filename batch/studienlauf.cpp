/*
 * Runs a parameter study for the batch runner. It reads the study's points from a --design file or
 * from the cross product of the --vary options, and refuses any key that a single option also
 * sets. It then fills a Studienauftrag from the options and either prints its plan or runs it,
 * with progress reports. fortsetzungLesen rebuilds the options for --resume from the arguments
 * stored in a study's study.json; the folder, jobs and shard given now are added to them.
 */
#include "studienlauf.h"

#include "anfangsdatei.h"
#include "ausgabedatei.h"
#include "auswertung.h"
#include "bildformat.h"
#include "ensemble.h"
#include "ensemblelauf.h"
#include "fortschritt.h"
#include "version.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using auswertung::fehler;

namespace
{

std::string absolut(const std::string &pfad)
{
    // A relative path gets the working folder prefixed; if getcwd fails, the path is returned
    // unchanged.
    if (!pfad.empty() && pfad[0] == '/')
        return pfad;
    char ort[PATH_MAX];
    return getcwd(ort, sizeof ort) ? std::string(ort) + "/" + pfad : pfad;
}

std::string arbeitsordner()
{
    char ort[PATH_MAX];
    // Empty when getcwd fails.
    return getcwd(ort, sizeof ort) ? std::string(ort) : std::string();
}

// The option that sets a key on its own, when the command line gave it.
std::string auchGegeben(const Laufoptionen &o, const std::string &schluessel)
{
    const Parametereingabe &e = o.parameter;
    if (schluessel == anfangsschluessel)
        return !o.anfangsdatei.empty() ? "--initial" : !o.zustandsdatei.empty() ? "--load-state" : "";
    if (schluessel == parameter::spalten.schluessel)
        return e.spalten ? "--columns" : "";
    if (schluessel == parameter::zeilen.schluessel)
        return e.zeilen ? "--rows" : "";
    const Parameterfeld *f = parameterfeld(schluessel);
    // The field's position in parameterfelder decides which option sets it.
    const std::size_t i = static_cast<std::size_t>(f - parameterfelder().data());
    if (!e.werte[i])
        return {};
    // Every field from index 9 on belongs to the one --walk list.
    if (i >= 9)
        return "--walk";
    std::string name = "--" + schluessel;
    // Underscores become hyphens, so a key "a_b" gives "--a-b".
    for (char &c : name)
        c = c == '_' ? '-' : c;
    // A switch pair: --long-range / --no-long-range.
    return *e.werte[i] == 0 && (i >= 6 && i <= 8) ? "--no-" + name.substr(2) : name;
}

Ergebnis<Studienpunkte> punkteLesen(const Laufoptionen &o)
{
    using E = Ergebnis<Studienpunkte>;
    // The folder of the design file is passed on, and is empty for a bare file name.
    if (!o.design.empty()) {
        std::ifstream ein(o.design, std::ios::binary);
        std::ostringstream text;
        text << ein.rdbuf();
        if (!ein || ein.bad())
            return E::misslungen("--design: cannot read '" + o.design + "'");
        const std::size_t schnitt = o.design.rfind('/');
        return designLesen(text.str(), o.design,
                           schnitt == std::string::npos ? "" : o.design.substr(0, schnitt));
    }
    std::vector<Variation> variationen;
    for (const std::string &v : o.variationen) {
        Ergebnis<Variation> e = variationLesen(v);
        if (!e.gut())
            return E::misslungen(e.fehler);
        variationen.push_back(std::move(e.wert));
    }
    // Without --design, the points are the cross product of all --vary options.
    return kreuzprodukt(variationen);
}

} // namespace

Auswertung fortsetzungLesen(const Laufoptionen &o)
{
    Auswertung a;
    const std::string pfad = o.fortsetzen + "/study.json";
    QFile datei(QString::fromStdString(pfad));
    if (!datei.open(QIODevice::ReadOnly)) {
        a.fehler = "--resume: '" + o.fortsetzen + "' holds no study.json";
        return a;
    }
    // A file that is not valid JSON gives an empty object, which the "arguments" check below
    // refuses.
    const QJsonObject kopf = QJsonDocument::fromJson(datei.readAll()).object();
    if (!kopf.value("arguments").isArray()) {
        a.fehler = pfad + ": not a study's record (no \"arguments\")";
        return a;
    }
    std::vector<std::string> argumente;
    for (const QJsonValue &v : kopf.value("arguments").toArray())
        argumente.push_back(v.toString().toStdString());
    // An absolute path, so that the chdir below does not change which folder is meant.
    argumente.push_back("--study");
    argumente.push_back(absolut(o.fortsetzen));
    // Jobs and shard come from the present command line, not from the record.
    if (o.jobs > 0)
        argumente.push_back("--jobs=" + std::to_string(o.jobs));
    if (o.shards > 0)
        argumente.push_back("--shard=" + std::to_string(o.shard) + "/" + std::to_string(o.shards));
    const std::string ort = kopf.value("directory").toString().toStdString();
    // The stored arguments are parsed as a new command line, and any error is prefixed with the
    // record's path.
    a = optionenLesen(argumente);
    if (!a.fehler.empty()) {
        a.fehler = pfad + ": \"arguments\": " + a.fehler;
        return a;
    }
    // Set again because the stored arguments do not carry --resume.
    a.optionen.fortsetzen = o.fortsetzen;
    // Changing to the recorded folder lets relative names in the stored arguments resolve as they
    // did before. If that fails, it is only a warning and reading continues.
    if (!ort.empty() && chdir(ort.c_str()) != 0)
        auswertung::fehler(0, "the study's working folder '" + ort +
                                  "' is gone; its relative file names are taken from here");
    return a;
}

int studieAusfuehren(const Laufoptionen &o, const std::vector<std::string> &argumente,
                     const std::shared_ptr<const Anfang> &anfang, const Ausgabedatei &plot,
                     const std::atomic<int> &signal)
{
    Ergebnis<Studienpunkte> punkte = punkteLesen(o);
    if (!punkte.gut())
        return fehler(2, punkte.fehler);
    // A key may be set either by a study point or by its own option, never by both.
    for (const std::string &s : punkte.wert.schluessel)
        if (const std::string option = auchGegeben(o, s); !option.empty())
            return fehler(2, std::string(o.design.empty() ? "--vary " : "--design: ") + s +
                                 ": also given by " + option);

    Studienauftrag a;
    a.anfang = anfang;
    a.parameter = o.parameter;
    a.punkte = std::move(punkte.wert);
    for (const std::string &pfad : a.punkte.anfangspfade) {
        // Each start file named by the points is read with the command line's cell and line
        // settings.
        const Ergebnis<Anfang> s = anfangLesen("", pfad, o.zelle, o.linie);
        if (!s.gut())
            return fehler(2, s.fehler);
        a.anfaenge.push_back(std::make_shared<const Anfang>(s.wert));
    }
    a.saat = o.saat ? *o.saat : saatAusEntropie();
    // A count of 0 or less means one replicate, no jobs means all available cores, and no shards
    // means shard 1 of 1.
    a.replikate = o.replikate > 0 ? o.replikate : 1;
    a.schritte = static_cast<std::uint64_t>(o.schritte);
    a.stopBeiAussterben = o.stopBeiAussterben;
    if (o.frontLinie)
        a.front = *o.frontLinie ? Frontmethode::linie : Frontmethode::flaeche;
    a.skala = skala(o);
    a.ordner = o.studienordner;
    a.jobs = o.jobs > 0 ? o.jobs : verfuegbareKerne();
    a.shard = o.shards > 0 ? o.shard : 1;
    a.shards = o.shards > 0 ? o.shards : 1;
    a.fortsetzen = !o.fortsetzen.empty();
    a.version = TOLLWUT_VERSION;
    a.arbeitsordner = arbeitsordner();
    a.argumente = argumente;
    // A drawn seed belongs to the study: --resume must make the same plan.
    if (!o.saat) {
        a.argumente.push_back("--seed");
        a.argumente.push_back(std::to_string(a.saat));
    }
    if (std::string f = studiePruefen(a); !f.empty())
        return fehler(2, f);
    // One number is kept per replicate and step; a run of a steps holds a + 1 rows.
    if (std::string f = auswertung::speicherPruefen(
            statistik::speicherbedarf(static_cast<std::uint64_t>(a.replikate), a.schritte + 1));
        !f.empty())
        return fehler(2, f);

    // The number of points times the replicates per point.
    const long long laeufe = static_cast<long long>(a.punkte.anzahl()) * a.replikate;
    // --plan prints the plan and the total of runs and steps without running anything.
    if (o.plan) {
        const bool gut = planSchreiben(
            a, [](const std::string &t) { return std::fwrite(t.data(), 1, t.size(), stdout) == t.size(); });
        if (!gut || std::fflush(stdout) != 0)
            return auswertung::ausgabefehler(errno);
        fehler(0, std::to_string(laeufe) + " runs of " + std::to_string(a.schritte) + " steps, " +
                      std::to_string(static_cast<unsigned long long>(laeufe) * a.schritte) + " steps in all");
        return 0;
    }

    Studienergebnis e;
    {
        Fortschritt fortschritt(static_cast<double>(laeufe), "runs");
        e = studieLaufen(
            a, &signal, [](const std::string &text) { fehler(0, text); },
            [&fortschritt](long long fertig, long long) { fortschritt.melden(static_cast<double>(fertig)); },
            [&a] { std::fprintf(stderr, "seed %lld\n", static_cast<long long>(a.saat)); });
    }
    if (e.status != 0)
        return fehler(e.status, e.fehler);
    // An interrupted study exits with 128 plus the signal number.
    if (e.angehalten)
        return 128 + signal.load();
    // This shard's runs are done, but the final files still wait for the other shards.
    if (!e.ausgewertet) {
        fehler(0, "shard " + std::to_string(a.shard) + "/" + std::to_string(a.shards) +
                      " done; once every shard is, tollwut-stats --study " + a.ordner +
                      " (and the shards' other folders) writes the final files");
        return 0;
    }
    if (plot.gesetzt())
        if (std::string f = auswertung::studienplotSchreiben(plot, e.auswertung, o.plotbreite, o.plothoehe);
            !f.empty())
            return fehler(1, f);
    return 0;
}
