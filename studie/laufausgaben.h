#pragma once

#include "ensemble.h"
#include "lauf.h"
#include "laufzusammenfassung.h"

#include <cstdint>
#include <cstdio>

// What single runs, replicates and studies record of a run as it goes:
// observers of the run engine, one for each kind of record.

// The run's CSV rows (statistik::laufkopf's columns) into a stream; a row
// that cannot be written ends the run, and fehlernummer() says why.
class Zeilenschreiber : public Laufbeobachter
{
public:
    // spuelen: hand every row to the system at once (standard output, which
    // someone may be watching).
    Zeilenschreiber(std::FILE *aus, std::int64_t gebiete, bool spuelen = false)
        : aus(aus), gebiete(gebiete), spuelen(spuelen)
    {
    }
    // The header line; false (and fehlernummer()) when it cannot be written.
    bool kopfSchreiben();
    bool festhalten(Fuchsmodell &m, const Fuchsmodell::Zaehlung &z) override;
    int fehlernummer() const { return fehler; }

private:
    bool gescheitert();

    std::FILE *aus;
    std::int64_t gebiete;
    bool spuelen;
    int fehler = 0;
};

// The run's summary row: extinction, peak and final share.
class Zusammenfasser : public Laufbeobachter
{
public:
    explicit Zusammenfasser(statistik::Laufzusammenfassung &s) : s(s) {}
    bool festhalten(Fuchsmodell &, const Fuchsmodell::Zaehlung &z) override
    {
        s.eintragen(z.infiziert);
        return true;
    }

private:
    statistik::Laufzusammenfassung &s;
};

// The run's counts into its place in an ensemble.
class Ensembleeintrag : public Laufbeobachter
{
public:
    Ensembleeintrag(statistik::Ensemble &e, std::size_t lauf) : e(e), lauf(lauf) {}
    bool festhalten(Fuchsmodell &, const Fuchsmodell::Zaehlung &z) override
    {
        e.eintragen(lauf, z);
        return true;
    }

private:
    statistik::Ensemble &e;
    std::size_t lauf;
};
