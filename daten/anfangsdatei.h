#pragma once

#include "ergebnis.h"
#include "lauf.h"

#include <string>

// The start of a run as the programs name it: a saved state (zustandsdatei),
// a grid file, text or picture (gitterdatei, pixels per territory zelle),
// or else the reset pattern (linie: the first column infected). A message
// naming the file and line when a file cannot be read or is no start.
Ergebnis<Anfang> anfangLesen(const std::string &zustandsdatei, const std::string &gitterdatei, int zelle,
                             bool linie);
