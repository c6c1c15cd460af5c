/*
 * Runs an ensemble of replicates of one simulation and derives its statistics, next to helpers
 * also used by the single run: the run description, the front method, the scale, an entropy seed
 * and the usable core count. ensembleLaufen sets up replicate 0 once as a probe, then checks
 * memory and every per-replicate file before any run. It hands the work to replikateRechnen with
 * an optional end-of-run callback, then writes the per-step statistics to standard output and the
 * requested files. Output failures after the runs go into status, and the remaining outputs are
 * still attempted.
 */
#include "ensemblelauf.h"

#include "ausgabedatei.h"
#include "auswertung.h"
#include "ensemble.h"
#include "fortschritt.h"
#include "laufbericht.h"
#include "laufzusammenfassung.h"
#include "bilddatei.h"
#include "gitterdatei.h"
#include "replikate.h"
#include "titel.h"
#include "version.h"

#include <QDateTime>
#include <QImage>

#include <chrono>
#include <cstring>
#include <random>
#include <sched.h>
#include <thread>
#include <vector>

Laufbeschreibung laufbeschreibung(const Laufoptionen &o, const std::shared_ptr<const Anfang> &anfang,
                                  std::int64_t saat)
{
    // Only the start, parameters and seed are set; callers set neuerGenerator themselves.
    Laufbeschreibung l;
    l.anfang = anfang;
    l.parameter = o.parameter;
    l.saat = saat;
    return l;
}

Frontmethode frontmethode(const Laufoptionen &o, const Anfang &a)
{
    // An explicit front option decides: true gives linie, false gives flaeche. Without it, the
    // start chooses through frontmethodeFuer.
    return o.frontLinie ? (*o.frontLinie ? Frontmethode::linie : Frontmethode::flaeche) : frontmethodeFuer(a);
}

statistik::Skala skala(const Laufoptionen &o) { return {o.kmJeGebiet, o.tageJeSchritt}; }

std::int64_t saatAusEntropie()
{
    std::random_device quelle;
    // Two 32-bit draws form one 64-bit value. The remainder plus one keeps the seed between 1 and
    // 2147483646, so it is never zero.
    const std::uint64_t zufall = (std::uint64_t{quelle()} << 32) | quelle();
    return static_cast<std::int64_t>(zufall % 2147483646u) + 1;
}

int verfuegbareKerne()
{
    cpu_set_t kerne;
    CPU_ZERO(&kerne);
    // Counts the CPUs this process may run on. If the affinity query fails it falls back to
    // hardware_concurrency, raised to at least 1 because that call may report 0.
    if (sched_getaffinity(0, sizeof kerne, &kerne) == 0 && CPU_COUNT(&kerne) > 0)
        return CPU_COUNT(&kerne);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Status 0 is discarded; only the message on standard error matters.
void korrekturMelden(const std::string &meldung) { auswertung::fehler(0, meldung); }

int ensembleLaufen(const Laufoptionen &o, const std::shared_ptr<const Anfang> &anfang, std::int64_t ersteSaat,
                   const Ausgabedatei &protokoll, const Ausgabedatei &zusammenfassung, const Ausgabedatei &plot,
                   const Ausgabedatei &messungen, const Ausgabedatei &ueberleben)
{
    using auswertung::fehler;
    const auto beginn = std::chrono::steady_clock::now();
    const QDateTime begonnen = QDateTime::currentDateTimeUtc();
    const long long n = o.replikate;
    // A --jobs of zero or less means one job per available core.
    const int jobs = o.jobs > 0 ? o.jobs : verfuegbareKerne();

    // Replicate 0 set up once here, so that a B/Q correction, the same in
    // every replicate, is reported once.
    Replikatauftrag auftrag;
    auftrag.lauf = laufbeschreibung(o, anfang, ersteSaat);
    // Each replicate starts a new generator from its own seed instead of continuing a saved one.
    auftrag.lauf.neuerGenerator = true;
    auftrag.schritte = static_cast<std::uint64_t>(o.schritte);
    auftrag.anzahl = n;
    auftrag.jobs = jobs;
    auftrag.front = frontmethode(o, *anfang);
    auftrag.skala = skala(o);
    auftrag.stopBeiAussterben = o.stopBeiAussterben;
    // The probe is replicate 0's model. Its step count and grid size set the ensemble's first step
    // and area count, and its parameters fill the record.
    const std::unique_ptr<Fuchsmodell> probe = modellAufsetzen(auftrag.lauf, korrekturMelden);
    // Rows include the start, so 100 steps give 101 rows per run.
    const std::uint64_t laenge = static_cast<std::uint64_t>(o.schritte) + 1;
    // Exits with status 2, before any replicate or file work, when runs times rows would exceed
    // half of memory.
    if (std::string f = auswertung::speicherPruefen(statistik::speicherbedarf(static_cast<std::uint64_t>(n), laenge));
        !f.empty())
        return fehler(2, f);

    // Each replicate's CSV and its summary row (so that runs kept anywhere
    // bring their measures to tollwut-stats), and with --runs-keep its final
    // state, grid and image, in the runs folder; all checked before any
    // replicate runs.
    std::vector<Ausgabedatei> laufdateien, summendateien, zustandsdateien, gitterdateien, bilddateien;
    if (!o.laufordner.empty()) {
        if (std::string f = ordnerVorbereiten("--runs-dir", o.laufordner); !f.empty())
            return fehler(1, f);
        // The CSV and summary files are made for every replicate whenever a runs folder is given;
        // state, grid and image files only with the matching --runs-keep flags.
        const struct {
            bool gewollt;
            std::vector<Ausgabedatei> &dateien;
            const char *option, *endung;
        } arten[] = {{true, laufdateien, "--runs-dir", ".csv"},
                     {true, summendateien, "--runs-dir", ".summary.csv"},
                     {o.laufzustaende, zustandsdateien, "--runs-keep", ".state"},
                     {o.laufgitter, gitterdateien, "--runs-keep", ".grid"},
                     {o.laufbilder, bilddateien, "--runs-keep", ".png"}};
        for (const auto &art : arten) {
            if (!art.gewollt)
                continue;
            art.dateien.reserve(static_cast<std::size_t>(n));
            for (long long k = 0; k < n; ++k) {
                // Names follow the replicate's seed as folder/seed-S plus the ending, so one
                // replicate's files share a stem. Each name is checked as it is added, and the
                // first bad one ends the program with status 1.
                art.dateien.emplace_back(art.option, o.laufordner + "/seed-"
                                                         + std::to_string(replikatsaat(ersteSaat, k)) + art.endung);
                if (std::string f = art.dateien.back().pruefen(); !f.empty())
                    return fehler(1, f);
            }
        }
    }
    if (!zustandsdateien.empty() || !gitterdateien.empty() || !bilddateien.empty())
        auftrag.amEnde = [&](const Fuchsmodell &m, long long k, std::int64_t saat) -> std::string {
            const auto i = static_cast<std::size_t>(k);
            if (!zustandsdateien.empty()) {
                // The state names the replicate's seed: its generator started from it.
                const Ergebnis<Modellzustand> z = zustandVon(m, static_cast<std::int32_t>(saat));
                if (!z.gut())
                    return "--runs-keep: " + z.fehler;
                if (std::string f = zustandsdateien[i].schreiben([&](const std::string &pfad) {
                        return textDateiSchreiben(pfad, zustandText(z.wert));
                    });
                    !f.empty())
                    return f;
            }
            if (!gitterdateien.empty())
                if (std::string f = gitterdateien[i].schreiben(
                        [&](const std::string &pfad) { return textDateiSchreiben(pfad, gitterText(m)); });
                    !f.empty())
                    return f;
            if (!bilddateien.empty()) {
                // The picture is allocated per replicate, so a lack of memory is reported for that
                // replicate.
                QImage bild = gitterbildAnlegen(m.spalten, m.zeilen, o.zelle);
                if (bild.isNull())
                    return "--runs-keep: not enough memory for a picture of " + std::to_string(m.spalten * o.zelle)
                           + " x " + std::to_string(m.zeilen * o.zelle) + " pixels";
                gitterbildZeichnen(bild, m, o.zelle);
                if (std::string f = bilddateien[i].schreiben(
                        [&](const std::string &pfad) { return auswertung::bildSchreiben(pfad, bild, "PNG"); });
                    !f.empty())
                    return f;
            }
            return {};
        };
    std::fprintf(stderr, "seed %lld\n", static_cast<long long>(ersteSaat));

    statistik::Ensemble ensemble(static_cast<std::size_t>(n), static_cast<std::size_t>(laenge),
                                 static_cast<std::int64_t>(probe->schrittzahl),
                                 static_cast<std::int32_t>(probe->spalten * probe->zeilen));
    ensemble.zielSetzen(static_cast<std::size_t>(laenge));
    std::vector<std::string> zusammenfassungen(static_cast<std::size_t>(n));
    std::vector<statistik::Laufmessung> laufmessungen(static_cast<std::size_t>(n));
    std::string f;
    {
        // The progress object lives only in this block, which ends before the statistics are
        // written.
        Fortschritt fortschritt(static_cast<double>(n), "runs");
        f = replikateRechnen(
            auftrag, ensemble, zusammenfassungen, laufdateien,
            [&fortschritt](long long fertig) { fortschritt.melden(static_cast<double>(fertig)); }, &laufmessungen,
            summendateien.empty() ? nullptr : &summendateien);
    }
    // A replicate failure skips every output, the statistics included.
    if (!f.empty())
        return fehler(1, f);

    if (!auswertung::statistikSchreiben(stdout, ensemble))
        return auswertung::ausgabefehler(errno);
    int status = 0;
    if (zusammenfassung.gesetzt()) {
        std::string text = statistik::Laufzusammenfassung::kopf();
        // Rows follow replicate order, taken from the per-index strings replikateRechnen filled.
        for (const std::string &zeile : zusammenfassungen)
            text += zeile;
        if (std::string f = zusammenfassung.schreiben(
                [&](const std::string &pfad) { return textDateiSchreiben(pfad, text); });
            !f.empty())
            status = fehler(1, f);
    }
    const statistik::Ensemblemessung messung =
        statistik::ensembleMessen(laufmessungen, static_cast<std::int64_t>(probe->schrittzahl));
    // Built even without a measures file, because the record reuses the same text.
    const std::string messtext = statistik::ensemblemessungKopf() + statistik::ensemblemessungZeile(messung, skala(o));
    if (messungen.gesetzt())
        if (std::string f = messungen.schreiben(
                [&](const std::string &pfad) { return textDateiSchreiben(pfad, messtext); });
            !f.empty())
            status = fehler(1, f);
    if (ueberleben.gesetzt())
        if (std::string f = ueberleben.schreiben([&](const std::string &pfad) {
                // Survival over the runs by the Kaplan-Meier estimator, counted from the probe's
                // first step.
                return textDateiSchreiben(
                    pfad, statistik::ueberlebenText(statistik::kaplanMeier(
                              laufmessungen, static_cast<std::int64_t>(probe->schrittzahl))));
            });
            !f.empty())
            status = fehler(1, f);
    if (plot.gesetzt()) {
        std::vector<std::int64_t> saaten(static_cast<std::size_t>(n));
        for (long long k = 0; k < n; ++k)
            saaten[static_cast<std::size_t>(k)] = replikatsaat(ersteSaat, k);
        const std::string titel =
            bilder::ensembletitel(static_cast<std::size_t>(n), saaten, bilder::laufangabenVon(*anfang, *probe));
        if (std::string f = auswertung::ensembleplotSchreiben(plot, ensemble, titel, o.plotbreite, o.plothoehe);
            !f.empty())
            status = fehler(1, f);
    }
    if (protokoll.gesetzt()) {
        Ensemblebericht b;
        b.programm = "tollwut-batch";
        b.version = TOLLWUT_VERSION;
        b.saat = ersteSaat;
        b.replikate = static_cast<int>(n);
        b.jobs = jobs;
        b.schritte = static_cast<std::uint64_t>(o.schritte);
        b.ersterSchritt = probe->schrittzahl;
        // The planned last step, first step plus steps, even when runs stopped early at
        // extinction.
        b.letzterSchritt = probe->schrittzahl + b.schritte;
        if (anfang->art == Anfang::Art::zustand)
            b.geschichte = Laufbericht::Geschichte{anfang->zustand.saatzahl, anfang->zustand.schrittzahl};
        b.start = anfang->name;
        b.spalten = probe->spalten;
        b.zeilen = probe->zeilen;
        if (const Ergebnis<Modellparameter> p = parameterVon(*probe); p.gut())
            b.parameter = p.wert;
        b.begonnen = begonnen;
        b.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
        b.kmJeGebiet = o.kmJeGebiet;
        b.tageJeSchritt = o.tageJeSchritt;
        b.messungen = messtext;
        if (std::string f = protokoll.schreiben(
                [&](const std::string &pfad) { return textDateiSchreiben(pfad, ensembleberichtJson(b)); });
            !f.empty())
            status = fehler(1, f);
    }
    return status;
}
