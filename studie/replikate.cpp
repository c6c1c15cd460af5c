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
    beschreibung.neuerGenerator = true;
    const std::unique_ptr<Fuchsmodell> m = modellAufsetzen(beschreibung);
    const std::int64_t gebiete = static_cast<std::int64_t>(m->spalten) * m->zeilen;
    statistik::Laufzusammenfassung summe(std::to_string(beschreibung.saat), m->schrittzahl,
                                         static_cast<std::int32_t>(gebiete));

    Lauf lauf(*m);
    lauf.stopBeiAussterben = a.stopBeiAussterben;
    std::optional<Ensembleeintrag> eintrag;
    if (a.ensemble)
        lauf.beobachten(eintrag.emplace(*a.ensemble, a.index));
    Zusammenfasser zusammenfasser(summe);
    lauf.beobachten(zusammenfasser);

    std::FILE *csv = nullptr;
    std::string arbeitspfad;
    const Ausgabedatei *datei = a.datei;
    if (datei) {
        if (std::string f = datei->beginnen(arbeitspfad); !f.empty())
            return f;
        csv = std::fopen(arbeitspfad.c_str(), "wb");
    }
    Zeilenschreiber zeilen(csv, gebiete);
    if (datei) {
        if (!csv || !zeilen.kopfSchreiben()) {
            const int nummer = csv ? zeilen.fehlernummer() : errno;
            if (csv)
                std::fclose(csv);
            datei->abschliessen(arbeitspfad, false);
            return datei->option() + ": cannot write '" + datei->pfad() + "': " + std::strerror(nummer);
        }
        lauf.beobachten(zeilen);
    }
    lauf.anfangFesthalten();
    const Laufende ende = lauf.laufen(a.schritte, a.anhalten);
    const bool vollstaendig = ende.grund == Laufende::Grund::fertig || ende.grund == Laufende::Grund::ausgestorben;
    zusammenfassung = summe.zeile();
    if (csv) {
        bool gut = std::fclose(csv) == 0 && vollstaendig;
        std::string f;
        if (gut && vorAbschluss)
            f = vorAbschluss(zusammenfassung);
        gut = gut && f.empty();
        const std::string g = datei->abschliessen(arbeitspfad, gut);
        if (!f.empty())
            return f;
        // A run stopped from outside leaves no file and no message.
        if (!g.empty() && vollstaendig)
            return g;
    }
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

// One replicate: the single run of its seed.
void replikatLaufen(Gemeinsam &g, long long k)
{
    Laufbeschreibung beschreibung = g.auftrag.lauf;
    beschreibung.saat = replikatsaat(g.auftrag.lauf.saat, k);
    const Ausgabedatei *datei = g.laufdateien.empty() ? nullptr : &g.laufdateien[static_cast<std::size_t>(k)];
    Laufauftrag l{beschreibung, g.auftrag.schritte, g.auftrag.stopBeiAussterben, datei, &g.ensemble,
                  static_cast<std::size_t>(k), &g.abbruch};
    std::string &zeile = g.zusammenfassungen[static_cast<std::size_t>(k)];
    if (std::string f = laufRechnen(l, zeile); !f.empty())
        return g.scheitern(f);
    ++g.fertig;
}

} // namespace

std::string replikateRechnen(const Replikatauftrag &a, statistik::Ensemble &ensemble,
                             std::vector<std::string> &zusammenfassungen,
                             const std::vector<Ausgabedatei> &laufdateien,
                             const std::function<void(long long)> &fertig)
{
    const long long n = static_cast<long long>(zusammenfassungen.size());
    Gemeinsam g{a, ensemble, zusammenfassungen, laufdateien, {}, {}, {}, {}, {}};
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
