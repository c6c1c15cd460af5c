#pragma once

#include "lauf.h"
#include "laufoptionen.h"
#include "studie.h"

#include <atomic>
#include <memory>

class Ausgabedatei;

// --resume DIR: the command line the study in DIR was made with (from its
// study.json), with this one's --jobs and --shard. The working folder is
// then the study's, so that its relative file names mean what they meant.
Auswertung fortsetzungLesen(const Laufoptionen &o);

// A study of the command line (--vary or --design with --study or --plan):
// its points and start files, then the study itself. anfang is where points
// without a varied start begin. Returns the program's exit status.
int studieAusfuehren(const Laufoptionen &o, const std::vector<std::string> &argumente,
                     const std::shared_ptr<const Anfang> &anfang, const Ausgabedatei &plot,
                     const std::atomic<int> &signal);
