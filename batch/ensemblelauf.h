#pragma once

#include "laufoptionen.h"
#include "lauf.h"
#include "messgroessen.h"

class Ausgabedatei;

// The run of a command line: its start, its parameters, its seed.
Laufbeschreibung laufbeschreibung(const Laufoptionen &o, const std::shared_ptr<const Anfang> &anfang,
                                  std::int64_t saat);

// The front's method and the scale of a command line.
Frontmethode frontmethode(const Laufoptionen &o, const Anfang &a);
statistik::Skala skala(const Laufoptionen &o);

// A seed number from the system's entropy, 1 .. 2^31 - 2: runs started in
// the same second (a sweep) must not share it.
std::int64_t saatAusEntropie();

// The cores this process may run on (a cluster's job may get fewer than
// the machine has): the default of --jobs.
int verfuegbareKerne();

// Reports a B/Q correction or a walk warning on standard error.
void korrekturMelden(const std::string &meldung);

// --replicates: the runs with the seeds S, S+1, ... on every core, each
// exactly the single run of its seed, and the statistics over them on
// standard output. Returns the program's exit status.
int ensembleLaufen(const Laufoptionen &o, const std::shared_ptr<const Anfang> &anfang, std::int64_t ersteSaat,
                   const Ausgabedatei &protokoll, const Ausgabedatei &zusammenfassung, const Ausgabedatei &plot,
                   const Ausgabedatei &messungen, const Ausgabedatei &ueberleben);
