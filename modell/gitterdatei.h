#pragma once

#include "ergebnis.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Fuchsmodell;

// One grid of territory states (0 healthy, 1 infected, 2 dead) as a plain
// value, row by row: zellen[y * spalten + x].
struct Gitter {
    int spalten = 0, zeilen = 0;
    std::vector<std::int8_t> zellen;

    int zelle(int x, int y) const { return zellen[static_cast<std::size_t>(y) * spalten + x]; }
    bool operator==(const Gitter &o) const
    {
        return spalten == o.spalten && zeilen == o.zeilen && zellen == o.zellen;
    }
    bool operator!=(const Gitter &o) const { return !(*this == o); }
};

// The territories' colours as red, green, blue: healthy, infected, dead.
// Every picture of a grid (the window, the runner's images, the Python
// module's arrays) takes them from here.
constexpr unsigned char gitterfarben[3][3] = {{0, 128, 0}, {255, 255, 0}, {0, 0, 0}};

// The model's current grid. (It never holds the edit marker: the mouse
// writes that into the other grid only.)
Gitter gitterVon(const Fuchsmodell &m);

// Sets both of the model's grids to g and resets as besetzen() does:
// gitterA current, step counter 0. False, and the model
// unchanged, when the extents differ.
bool gitterEinsetzen(Fuchsmodell &m, const Gitter &g);

// The grid text format, what `tollwut-batch --grid` writes: one line per
// row y, top to bottom, of one digit 0, 1 or 2 per column x, left to right,
// each line ending in a newline. Nothing else: no header, no blanks.
std::string gitterText(const Gitter &g);
std::string gitterText(const Fuchsmodell &m); // the current grid

// Reads a grid text; the extent comes from the text: the columns from the
// first line, the rows from the number of lines, within 4 .. 4000 columns
// and 1 .. 4000 rows. Refused, with the file name and the line (and
// column) in the message: an empty text, an empty or ragged line, any
// character other than 0, 1, 2 and the newlines (a '\r' too), an extent
// outside the bounds. The last line may lack its newline: an editor may
// have dropped it, and the line is complete without it.
Ergebnis<Gitter> gitterAusText(std::string_view text, const std::string &name);
