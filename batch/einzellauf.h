#pragma once

#include "ausgabedatei.h"
#include "lauf.h"
#include "laufoptionen.h"

#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <memory>

// The outputs of a single run, checked before it starts.
struct Einzelausgaben {
    Ausgabedatei gitter, bild, zustand, protokoll, zusammenfassung, plot, animation;
    Ausgabedatei messungen, ueberleben; // ensembles only
};

// A single run of a command line: the rows into `zeilen` (standard output)
// as it goes, checkpoints, progress and the animation while it runs, the
// other outputs once it ended (after every step, or at the step boundary
// where `signal` was set). Returns the program's exit status.
int einzellauf(const Laufoptionen &o, const std::shared_ptr<const Anfang> &anfang, Einzelausgaben &aus,
               const QByteArray &bildformat, const std::atomic<int> &signal, std::FILE *zeilen = stdout);
