#include "ensemblelauf.h"

#include "ausgabedatei.h"
#include "auswertung.h"
#include "ensemble.h"
#include "fortschritt.h"
#include "laufbericht.h"
#include "laufzusammenfassung.h"
#include "replikate.h"
#include "version.h"

#include <QDateTime>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

Laufbeschreibung laufbeschreibung(const Laufoptionen &o, const std::shared_ptr<const Anfang> &anfang,
                                  std::int64_t saat)
{
    Laufbeschreibung l;
    l.anfang = anfang;
    l.parameter = o.parameter;
    l.saat = saat;
    return l;
}

std::int64_t saatAusEntropie()
{
    std::random_device quelle;
    const std::uint64_t zufall = (std::uint64_t{quelle()} << 32) | quelle();
    return static_cast<std::int64_t>(zufall % 2147483646u) + 1;
}

void korrekturMelden(char was, int wert)
{
    auswertung::fehler(0, korrekturtext(was, wert));
}

int ensembleLaufen(const Laufoptionen &o, const std::shared_ptr<const Anfang> &anfang, std::int64_t ersteSaat,
                   const Ausgabedatei &protokoll, const Ausgabedatei &zusammenfassung, const Ausgabedatei &plot)
{
    using auswertung::fehler;
    const auto beginn = std::chrono::steady_clock::now();
    const QDateTime begonnen = QDateTime::currentDateTimeUtc();
    const long long n = o.replikate;
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency());

    // Replicate 0 set up once here, so that a B/Q correction, the same in
    // every replicate, is reported once.
    Replikatauftrag auftrag;
    auftrag.lauf = laufbeschreibung(o, anfang, ersteSaat);
    auftrag.lauf.neuerGenerator = true;
    auftrag.schritte = static_cast<std::uint64_t>(o.schritte);
    auftrag.anzahl = n;
    auftrag.jobs = jobs;
    const std::unique_ptr<Fuchsmodell> probe = modellAufsetzen(auftrag.lauf, korrekturMelden);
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
        f = replikateRechnen(auftrag, ensemble, zusammenfassungen, laufdateien,
                             [&fortschritt](long long fertig) { fortschritt.melden(static_cast<double>(fertig)); });
    }
    if (!f.empty())
        return fehler(1, f);

    if (!auswertung::statistikSchreiben(stdout, ensemble))
        return auswertung::ausgabefehler(errno);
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
        const std::string titel = std::to_string(n) + " runs, seeds " + std::to_string(ersteSaat) + " to "
                                  + std::to_string(replikatsaat(ersteSaat, n - 1));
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
        b.start = anfang->name;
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
