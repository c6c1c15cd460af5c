/*
 * Runs single simulations and sets of replicates. laufRechnen builds a model with a fresh
 * generator, attaches observers for the ensemble, the summary row, the field measures and, if
 * asked, a CSV written through a temporary file, runs it and settles that file by the run's
 * outcome. replikateRechnen starts worker threads that take replicate indices from a shared atomic
 * counter and run laufRechnen for each with its own seed. The first failure is kept and stops the
 * other runs at their next step boundary, while the calling thread reports progress.
 */
#include "replikate.h"

#include "laufausgaben.h"
#include "laufzusammenfassung.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

std::string laufRechnen(const Laufauftrag &a, std::string &zusammenfassung,
                        const std::function<std::string(const std::string &)> &vorAbschluss)
{
    Laufbeschreibung beschreibung = a.lauf;
    // Set here whatever the caller's description says, so every run starts its own generator.
    beschreibung.neuerGenerator = true;
    const std::unique_ptr<Fuchsmodell> m = modellAufsetzen(beschreibung);
    // Widened to 64 bits before multiplying, so a large grid's territory count does not overflow.
    const std::int64_t gebiete = static_cast<std::int64_t>(m->spalten) * m->zeilen;
    statistik::Laufzusammenfassung summe(std::to_string(beschreibung.saat), m->schrittzahl,
                                         static_cast<std::int32_t>(gebiete));

    Lauf lauf(*m);
    lauf.stopBeiAussterben = a.stopBeiAussterben;
    std::optional<Ensembleeintrag> eintrag;
    // The optional keeps the ensemble observer alive for the whole run, and it exists only when
    // there is an ensemble.
    if (a.ensemble)
        lauf.beobachten(eintrag.emplace(*a.ensemble, a.index));
    Zusammenfasser zusammenfasser(summe);
    lauf.beobachten(zusammenfasser);
    Messung messung(*m, a.front);
    lauf.beobachten(messung);

    std::FILE *csv = nullptr;
    std::string arbeitspfad;
    const Ausgabedatei *datei = a.datei;
    if (datei) {
        // beginnen chooses the temporary path; if it fails, its message is returned before
        // anything is opened.
        if (std::string f = datei->beginnen(arbeitspfad); !f.empty())
            return f;
        csv = std::fopen(arbeitspfad.c_str(), "wb");
    }
    // Constructed even without a file, so csv may be null here, but it only observes the run when
    // there is a file.
    Zeilenschreiber zeilen(csv, gebiete);
    if (datei) {
        if (!csv || !zeilen.kopfSchreiben()) {
            // Without a stream the error number comes from the failed fopen; with one, from the
            // failed header write. The temporary file is then given up.
            const int nummer = csv ? zeilen.fehlernummer() : errno;
            if (csv)
                std::fclose(csv);
            datei->abschliessen(arbeitspfad, false);
            return datei->option() + ": cannot write '" + datei->pfad() + "': " + std::strerror(nummer);
        }
        lauf.beobachten(zeilen);
    }
    // Observers see the starting state before laufen advances the model.
    lauf.anfangFesthalten();
    const Laufende ende = lauf.laufen(a.schritte, a.anhalten);
    // Only a run that reached its step count or died out counts as complete. A stopped run or one
    // ended by a failed row gets no measures, no amEnde call and no named file.
    const bool vollstaendig = ende.grund == Laufende::Grund::fertig || ende.grund == Laufende::Grund::ausgestorben;
    if (vollstaendig) {
        // A run stopped at extinction has 0 infected at every step it left out.
        if (ende.grund == Laufende::Grund::ausgestorben)
            messung.auffuellen(a.schritte);
        const Messwerte werte = messung.ergebnis();
        // The measures are put into the summary row before it is taken below, so the row carries
        // them only for complete runs.
        summe.messfelderSetzen(statistik::messfelder(werte, a.skala));
        if (a.messung)
            *a.messung = statistik::laufmessung(werte, summe);
    }
    // Taken before amEnde and the file handling, so the caller has the summary row even when the
    // run fails afterwards.
    zusammenfassung = summe.zeile();
    std::string f;
    if (vollstaendig && a.amEnde)
        f = a.amEnde(*m);
    if (csv) {
        // The failed write's own error: a row's, else the close's.
        bool gut = vollstaendig && f.empty();
        int nummer = zeilen.fehlernummer();
        // A failed close supplies the error number only when nothing has failed before it;
        // otherwise the row's error number stays.
        if (std::fclose(csv) != 0 && gut) {
            gut = false;
            nummer = errno;
        }
        if (gut && vorAbschluss) {
            f = vorAbschluss(zusammenfassung);
            gut = f.empty();
        }
        // Called in every case with the verdict, so the temporary file is either named or given
        // up, and g carries any message about it.
        const std::string g = datei->abschliessen(arbeitspfad, gut, nummer);
        if (!f.empty())
            return f;
        // A run stopped from outside leaves no file and no message; a row
        // that could not be written ended the run too, and is a failure.
        if (!g.empty() && ende.grund != Laufende::Grund::angehalten)
            return g;
    }
    if (!f.empty())
        return f;
    // Without a file an incomplete run is reported as "stopped", which replikatLaufen does not
    // treat as a failure.
    return vollstaendig ? std::string() : std::string("stopped");
}

namespace {

// What the threads share: the next replicate to take, the results they
// hand over (each into its own slot), and the first failure.
struct Gemeinsam {
    const Replikatauftrag &auftrag;
    statistik::Ensemble &ensemble;
    std::vector<std::string> &zusammenfassungen;
    const std::vector<Ausgabedatei> &laufdateien;
    std::vector<statistik::Laufmessung> *messungen;
    const std::vector<Ausgabedatei> *summendateien;
    // naechster hands out replicate indices to the threads; fertig counts only the replicates that
    // finished without a message, for the progress callback.
    std::atomic<long long> naechster{0}, fertig{0};
    // Also passed to every run as anhalten, so setting it ends all running replicates at their
    // next step boundary and stops threads from taking new ones.
    std::atomic<int> abbruch{0};
    std::mutex fehlerSperre;
    std::string fehler;

    // Only the first message is kept, under the mutex, since several threads may fail at once;
    // every call still sets abbruch.
    void scheitern(const std::string &text)
    {
        const std::lock_guard<std::mutex> sperre(fehlerSperre);
        if (fehler.empty())
            fehler = text;
        abbruch = 1;
    }
};

// One replicate: the single run of its seed.
void replikatLaufen(Gemeinsam &g, long long k)
{
    Laufbeschreibung beschreibung = g.auftrag.lauf;
    // The seed depends only on the first seed and the index, so replicate k gives the same run
    // whichever thread takes it.
    beschreibung.saat = replikatsaat(g.auftrag.lauf.saat, k);
    const auto i = static_cast<std::size_t>(k);
    // An empty laufdateien means no CSVs are written; otherwise it is indexed by replicate, like
    // zusammenfassungen.
    const Ausgabedatei *datei = g.laufdateien.empty() ? nullptr : &g.laufdateien[i];
    Laufauftrag l(beschreibung);
    l.schritte = g.auftrag.schritte;
    l.stopBeiAussterben = g.auftrag.stopBeiAussterben;
    l.datei = datei;
    l.ensemble = &g.ensemble;
    l.index = i;
    l.anhalten = &g.abbruch;
    l.front = g.auftrag.front;
    l.skala = g.auftrag.skala;
    l.messung = g.messungen ? &(*g.messungen)[i] : nullptr;
    if (g.auftrag.amEnde)
        l.amEnde = [&g, k, &beschreibung](const Fuchsmodell &m) { return g.auftrag.amEnde(m, k, beschreibung.saat); };
    // Each run's summary beside its CSV, written before the CSV gets its
    // name, so that a CSV under its name always has its summary.
    const auto summendatei = [&g, i](const std::string &zeile) -> std::string {
        if (!g.summendateien)
            return {};
        const std::string text = statistik::Laufzusammenfassung::kopf() + zeile;
        return (*g.summendateien)[i].schreiben([&text](const std::string &pfad) { return textDateiSchreiben(pfad, text); });
    };
    if (std::string f = laufRechnen(l, g.zusammenfassungen[i], summendatei); !f.empty()) {
        // "stopped" means abbruch ended this run after another replicate failed, so it is not
        // recorded as a failure of its own.
        if (f != "stopped")
            g.scheitern(f);
        return;
    }
    ++g.fertig;
}

} // namespace

std::string replikateRechnen(const Replikatauftrag &a, statistik::Ensemble &ensemble,
                             std::vector<std::string> &zusammenfassungen,
                             const std::vector<Ausgabedatei> &laufdateien,
                             const std::function<void(long long)> &fertig,
                             std::vector<statistik::Laufmessung> *messungen,
                             const std::vector<Ausgabedatei> *summendateien)
{
    // The number of replicates comes from the size of zusammenfassungen, which the caller sizes to
    // anzahl.
    const long long n = static_cast<long long>(zusammenfassungen.size());
    // The trailing empty braces value-initialize the counters, the abort flag, the mutex and the
    // error text.
    Gemeinsam g{a, ensemble, zusammenfassungen, laufdateien, messungen, summendateien, {}, {}, {}, {}, {}};
    std::vector<std::thread> faeden;
    // At most one thread per replicate.
    for (int j = 0; j < std::min<long long>(a.jobs, n); ++j)
        faeden.emplace_back([&g, n] {
            // Each thread takes the next index until all are taken or a failure sets abbruch.
            for (long long k; !g.abbruch && (k = g.naechster++) < n;)
                replikatLaufen(g, k);
        });
    // The calling thread reports progress every 100 ms until all replicates are done or one
    // failed.
    while (fertig && g.fertig < n && !g.abbruch) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fertig(g.fertig);
    }
    // Joined before returning, because the threads work through g, which lives on this function's
    // stack.
    for (std::thread &f : faeden)
        f.join();
    return g.fehler;
}
