#pragma once

#include "lauf.h"

class Ausgabedatei;

// --replicates: the runs with the seeds S, S+1, ... on every core, each
// exactly the single run of its seed, and the statistics over them on
// standard output. Returns the program's exit status.
int ensembleLaufen(const Laufoptionen &o, const Anfang &anfang, std::int64_t ersteSaat,
                   const Ausgabedatei &protokoll, const Ausgabedatei &zusammenfassung, const Ausgabedatei &plot,
                   const Korrekturmelder &melden);
