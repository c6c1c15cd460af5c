#include "replikate.h"

#include "laufausgaben.h"
#include "laufzusammenfassung.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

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
    std::atomic<long long> naechster{0}, fertig{0};
    std::atomic<int> abbruch{0};
    std::mutex fehlerSperre;
    std::string fehler;

    void scheitern(const std::string &text)
    {
        const std::lock_guard<std::mutex> sperre(fehlerSperre);
        if (fehler.empty())
            fehler = text;
        abbruch = 1;
    }
};

// One replicate: the single run of its seed, its counts handed to the
// statistics step by step, its CSV into the runs folder.
void replikatLaufen(Gemeinsam &g, long long k)
{
    Laufbeschreibung beschreibung = g.auftrag.lauf;
    beschreibung.saat = replikatsaat(g.auftrag.lauf.saat, k);
    beschreibung.neuerGenerator = true;
    const std::unique_ptr<Fuchsmodell> m = modellAufsetzen(beschreibung);
    const std::int64_t gebiete = static_cast<std::int64_t>(m->spalten) * m->zeilen;
    statistik::Laufzusammenfassung summe(std::to_string(beschreibung.saat), m->schrittzahl,
                                         static_cast<std::int32_t>(gebiete));

    Lauf lauf(*m);
    Ensembleeintrag eintrag(g.ensemble, static_cast<std::size_t>(k));
    Zusammenfasser zusammenfasser(summe);
    Messung messung(*m, g.auftrag.front);
    lauf.beobachten(eintrag);
    lauf.beobachten(zusammenfasser);
    lauf.beobachten(messung);

    std::FILE *csv = nullptr;
    std::string arbeitspfad;
    const Ausgabedatei *datei = g.laufdateien.empty() ? nullptr : &g.laufdateien[static_cast<std::size_t>(k)];
    if (datei) {
        if (std::string f = datei->beginnen(arbeitspfad); !f.empty())
            return g.scheitern(f);
        csv = std::fopen(arbeitspfad.c_str(), "wb");
    }
    Zeilenschreiber zeilen(csv, gebiete);
    if (datei) {
        if (!csv || !zeilen.kopfSchreiben()) {
            const int nummer = csv ? zeilen.fehlernummer() : errno;
            if (csv)
                std::fclose(csv);
            datei->abschliessen(arbeitspfad, false);
            return g.scheitern(datei->option() + ": cannot write '" + datei->pfad() + "': " + std::strerror(nummer));
        }
        lauf.beobachten(zeilen);
    }
    lauf.anfangFesthalten();
    const Laufende ende = lauf.laufen(g.auftrag.schritte, &g.abbruch);
    if (csv) {
        // The failed write's own error: a row's, else the close's.
        bool gut = ende.grund == Laufende::Grund::fertig;
        int nummer = zeilen.fehlernummer();
        if (std::fclose(csv) != 0 && gut) {
            gut = false;
            nummer = errno;
        }
        if (std::string f = datei->abschliessen(arbeitspfad, gut, nummer); !f.empty() && !g.abbruch)
            return g.scheitern(f);
    }
    if (ende.grund == Laufende::Grund::ausgestorben)
        messung.auffuellen(g.auftrag.schritte);
    const Messwerte werte = messung.ergebnis();
    summe.messfelderSetzen(statistik::messfelder(werte, g.auftrag.skala));
    if (g.messungen)
        (*g.messungen)[static_cast<std::size_t>(k)] = statistik::laufmessung(werte, summe);
    if (g.summendateien && ende.grund == Laufende::Grund::fertig) {
        const std::string text = statistik::Laufzusammenfassung::kopf() + summe.zeile();
        const std::string f = (*g.summendateien)[static_cast<std::size_t>(k)].schreiben(
            [&text](const std::string &pfad) { return textDateiSchreiben(pfad, text); });
        if (!f.empty())
            return g.scheitern(f);
    }
    if (g.auftrag.amEnde && ende.grund == Laufende::Grund::fertig)
        if (std::string f = g.auftrag.amEnde(*m, k, beschreibung.saat); !f.empty())
            return g.scheitern(f);
    g.zusammenfassungen[static_cast<std::size_t>(k)] = summe.zeile();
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
    const long long n = static_cast<long long>(zusammenfassungen.size());
    Gemeinsam g{a, ensemble, zusammenfassungen, laufdateien, messungen, summendateien, {}, {}, {}, {}, {}};
    std::vector<std::thread> faeden;
    for (int j = 0; j < std::min<long long>(a.jobs, n); ++j)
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
