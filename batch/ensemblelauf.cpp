#include "ensemblelauf.h"

#include "ausgabedatei.h"
#include "auswertung.h"
#include "ensemble.h"
#include "fortschritt.h"
#include "laufbericht.h"
#include "laufzusammenfassung.h"
#include "version.h"

#include <QDateTime>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int fehler(int status, const std::string &text)
{
    std::fprintf(stderr, "tollwut-batch: %s\n", text.c_str());
    return status;
}

// What the threads share: the next replicate to take, the results they
// hand over (each into its own slot), and the first failure.
struct Gemeinsam
{
    Gemeinsam(const Laufoptionen &o_, const Anfang &anfang_, std::int64_t ersteSaat_, statistik::Ensemble &ensemble_,
              std::vector<std::string> &zusammenfassungen_, const std::vector<Ausgabedatei> &laufdateien_)
        : o(o_), anfang(anfang_), ersteSaat(ersteSaat_), ensemble(ensemble_), zusammenfassungen(zusammenfassungen_),
          laufdateien(laufdateien_)
    {
    }

    const Laufoptionen &o;
    const Anfang &anfang;
    std::int64_t ersteSaat;
    statistik::Ensemble &ensemble;
    std::vector<std::string> &zusammenfassungen;
    const std::vector<Ausgabedatei> &laufdateien;
    std::atomic<long long> naechster{0}, fertig{0};
    std::atomic<bool> abbruch{false};
    std::mutex fehlerSperre;
    std::string fehler;

    void scheitern(const std::string &text)
    {
        const std::lock_guard<std::mutex> sperre(fehlerSperre);
        if (fehler.empty())
            fehler = text;
        abbruch = true;
    }
};

// One replicate: the single run of its seed, its counts handed to the
// statistics step by step, its CSV into the runs folder.
void replikatLaufen(Gemeinsam &g, long long k)
{
    const std::int64_t saat = replikatsaat(g.ersteSaat, k);
    std::unique_ptr<Fuchsmodell> m = modellAufsetzen(g.o, g.anfang, saat, true, {});
    statistik::Laufzusammenfassung summe(std::to_string(saat), m->schrittzahl,
                                         static_cast<std::int32_t>(m->spalten * m->zeilen));

    std::FILE *csv = nullptr;
    std::string arbeitspfad;
    const Ausgabedatei *datei = g.laufdateien.empty() ? nullptr : &g.laufdateien[static_cast<std::size_t>(k)];
    if (datei) {
        if (std::string f = datei->beginnen(arbeitspfad); !f.empty())
            return g.scheitern(f);
        csv = std::fopen(arbeitspfad.c_str(), "wb");
        if (!csv || std::fputs(laufkopf, csv) < 0) {
            if (csv)
                std::fclose(csv);
            datei->abschliessen(arbeitspfad, false);
            return g.scheitern(datei->option() + ": cannot write '" + datei->pfad() + "'");
        }
    }
    bool gut = true;
    int fehlernummer = 0;
    const auto festhalten = [&] {
        const Fuchsmodell::Zaehlung z = m->zaehlen();
        g.ensemble.eintragen(static_cast<std::size_t>(k), statistik::Zaehlung{z.gesund, z.infiziert, z.tot});
        summe.eintragen(z.infiziert);
        if (csv && gut && !zeileSchreiben(csv, *m, z)) {
            gut = false;
            fehlernummer = errno;
        }
    };
    festhalten();
    for (long long i = 0; i < g.o.schritte && !g.abbruch; ++i) {
        m->schritt();
        festhalten();
    }
    if (csv) {
        if (std::fclose(csv) != 0 && gut) {
            gut = false;
            fehlernummer = errno;
        }
        if (std::string f = datei->abschliessen(arbeitspfad, gut && !g.abbruch, fehlernummer);
            !f.empty() && !g.abbruch)
            return g.scheitern(f);
    }
    g.zusammenfassungen[static_cast<std::size_t>(k)] = summe.zeile();
    ++g.fertig;
}

} // namespace

std::string replikateRechnen(const Laufoptionen &o, const Anfang &anfang, std::int64_t ersteSaat, int jobs,
                             statistik::Ensemble &ensemble, std::vector<std::string> &zusammenfassungen,
                             const std::vector<Ausgabedatei> &laufdateien, const std::function<void(long long)> &fertig)
{
    const long long n = static_cast<long long>(zusammenfassungen.size());
    Gemeinsam g(o, anfang, ersteSaat, ensemble, zusammenfassungen, laufdateien);
    std::vector<std::thread> faeden;
    for (int j = 0; j < std::min<long long>(jobs, n); ++j)
        faeden.emplace_back([&g, n] {
            for (long long k; !g.abbruch && (k = g.naechster++) < n;)
                replikatLaufen(g, k);
        });
    while (fertig && g.fertig < n && !g.abbruch) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fertig(g.fertig);
    }
    for (std::thread &f : faeden)
        f.join();
    return g.fehler;
}

int ensembleLaufen(const Laufoptionen &o, const Anfang &anfang, std::int64_t ersteSaat,
                   const Ausgabedatei &protokoll, const Ausgabedatei &zusammenfassung, const Ausgabedatei &plot,
                   const Korrekturmelder &melden)
{
    const auto beginn = std::chrono::steady_clock::now();
    const QDateTime begonnen = QDateTime::currentDateTimeUtc();
    const long long n = o.replikate;
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency());

    // Replicate 0 set up once here, so that a B/Q correction, the same in
    // every replicate, is reported once.
    const std::unique_ptr<Fuchsmodell> probe = modellAufsetzen(o, anfang, ersteSaat, true, melden);
    const std::uint64_t laenge = static_cast<std::uint64_t>(o.schritte) + 1;
    if (std::string f = auswertung::speicherPruefen(statistik::speicherbedarf(static_cast<std::uint64_t>(n), laenge));
        !f.empty())
        return fehler(2, f);

    std::vector<Ausgabedatei> laufdateien;
    if (!o.laufordner.empty()) {
        if (std::string f = ordnerVorbereiten("--runs-dir", o.laufordner); !f.empty())
            return fehler(1, f);
        laufdateien.reserve(static_cast<std::size_t>(n));
        for (long long k = 0; k < n; ++k) {
            laufdateien.emplace_back("--runs-dir",
                                     o.laufordner + "/seed-" + std::to_string(replikatsaat(ersteSaat, k)) + ".csv");
            if (std::string f = laufdateien.back().pruefen(); !f.empty())
                return fehler(1, f);
        }
    }
    std::fprintf(stderr, "seed %lld\n", static_cast<long long>(ersteSaat));

    statistik::Ensemble ensemble(static_cast<std::size_t>(n), static_cast<std::size_t>(laenge),
                                 static_cast<std::int64_t>(probe->schrittzahl),
                                 static_cast<std::int32_t>(probe->spalten * probe->zeilen));
    std::vector<std::string> zusammenfassungen(static_cast<std::size_t>(n));
    std::string f;
    {
        Fortschritt fortschritt(static_cast<double>(n), "runs");
        f = replikateRechnen(o, anfang, ersteSaat, jobs, ensemble, zusammenfassungen, laufdateien,
                             [&fortschritt](long long fertig) { fortschritt.melden(static_cast<double>(fertig)); });
    }
    if (!f.empty())
        return fehler(1, f);

    if (!auswertung::statistikSchreiben(stdout, ensemble))
        return fehler(1, std::string("standard output: ") + std::strerror(errno));
    int status = 0;
    if (zusammenfassung.gesetzt()) {
        std::string text = statistik::Laufzusammenfassung::kopf();
        for (const std::string &zeile : zusammenfassungen)
            text += zeile;
        if (std::string f = zusammenfassung.schreiben(
                [&](const std::string &pfad) { return auswertung::textSchreiben(pfad, text); });
            !f.empty())
            status = fehler(1, f);
    }
    if (plot.gesetzt()) {
        std::vector<std::int64_t> saaten(static_cast<std::size_t>(n));
        for (long long k = 0; k < n; ++k)
            saaten[static_cast<std::size_t>(k)] = replikatsaat(ersteSaat, k);
        const std::string titel =
            bilder::ensembletitel(static_cast<std::size_t>(n), saaten, laufangaben(anfang, *probe));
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
        b.start = anfang.name;
        b.spalten = probe->spalten;
        b.zeilen = probe->zeilen;
        if (const Ergebnis<Modellparameter> p = parameterVon(*probe); p.gut())
            b.parameter = p.wert;
        b.begonnen = begonnen;
        b.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
        if (std::string f = protokoll.schreiben(
                [&](const std::string &pfad) { return auswertung::textSchreiben(pfad, ensembleberichtJson(b)); });
            !f.empty())
            status = fehler(1, f);
    }
    return status;
}
