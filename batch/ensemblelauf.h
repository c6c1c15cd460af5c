#pragma once

#include "lauf.h"

#include <vector>

class Ausgabedatei;
namespace statistik {
class Ensemble;
}

// --replicates: the runs with the seeds S, S+1, ... on every core, each
// exactly the single run of its seed, and the statistics over them on
// standard output. Returns the program's exit status.
int ensembleLaufen(const Laufoptionen &o, const Anfang &anfang, std::int64_t ersteSaat,
                   const Ausgabedatei &protokoll, const Ausgabedatei &zusammenfassung, const Ausgabedatei &plot,
                   const Korrekturmelder &melden);

// The replicates themselves, on `jobs` threads: each one's counts into the
// ensemble at its index, its summary row into zusammenfassungen[k], its CSV
// into laufdateien[k] when there are any. fertig(n) is called on the
// calling thread a few times a second while they run. Returns an empty
// string, or the first failure.
std::string replikateRechnen(const Laufoptionen &o, const Anfang &anfang, std::int64_t ersteSaat, int jobs,
                             statistik::Ensemble &ensemble, std::vector<std::string> &zusammenfassungen,
                             const std::vector<Ausgabedatei> &laufdateien,
                             const std::function<void(long long)> &fertig = {});
