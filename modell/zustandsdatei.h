#pragma once

#include "ergebnis.h"
#include "gitterdatei.h"
#include "modellparameter.h"
#include "zufall.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Fuchsmodell;

// The state file: all a model needs to go on exactly as it would have, as
// text, one field a line in a fixed order, then both grids:
//
//   tollwut-state 1
//   columns 250                 4 .. 4000
//   rows 100                    1 .. 4000
//   step 24                     steps taken, 0 .. 4294967295
//   current a                   a or b: the grid the next step reads
//   seed 1765000000             the seed number the run started from, 1 .. 2147483646
//   p 400                       p, q, b in whole per mille, 0 .. 1000, b + q at most 1000
//   q 150
//   b 800
//   mig 8                       0 .. 25000
//   maxdist 60                  1 .. 1000
//   period 6                    1 .. 100
//   long_range 1                0 or 1
//   way 1                       0 or 1
//   periodic 0                  0 or 1
//   walk 100,700,250,250,500,50,200
//                               seven per mille, 0 .. 1000: past, end, left, right,
//                               straight, end on a living and on a dead territory
//   generator_seed -1765000000  the random generator: its seed word, the table value
//   generator_last 0            drawn last and the 32 table entries (blank between),
//   generator_table 0 0 ... 0   all 0 and a seed word from -2147483646 to 0 before the
//                               first draw, else all from 1 to 2147483646
//   grid_a
//   <rows lines of columns digits 0, 1, 2>
//   grid_b
//   <rows lines of columns digits 0, 1, 2>
//
// Every line ends in a newline (the very last may lack it); a field is its
// name, one blank and its value; numbers are plain decimals without a plus
// sign or leading zeros. The probabilities are per mille, not decimals:
// the model holds v * 0.001, which a decimal does not always give back bit
// for bit. Both grids are kept, the one not current too, so that a loaded
// model is the saved one in every field; only the current grid and the
// generator decide the future, since the next local step overwrites the
// other grid throughout.
struct Modellzustand {
    unsigned int schrittzahl = 0;
    bool aistaktuell = true;
    std::int32_t saatzahl = 1;
    Modellparameter parameter;
    Zufallszustand generator;
    Gitter gitterA, gitterB; // of the same extent

    int spalten() const { return gitterA.spalten; }
    int zeilen() const { return gitterA.zeilen; }
    bool operator==(const Modellzustand &o) const;
    bool operator!=(const Modellzustand &o) const { return !(*this == o); }
};

// The model's state; saatzahl is the seed number its run started from.
// Refused (so that no file is written that could not be read back): a seed
// number or parameter outside its range, B + Q of 1000 per mille or more,
// a probability that is not a whole number of per mille, a grid value that
// is no state. The window's mouse edits leave the marker -999 in the grid
// that is not current; it is written as the state the current grid holds
// there, which is what the marker stands for, and the next step overwrites
// it anyway.
Ergebnis<Modellzustand> zustandVon(const Fuchsmodell &m, std::int32_t saatzahl);

// Puts a state (as zustandVon or zustandAusText made it: checked) into a
// model of the same extent (false, and nothing changed, when the extent
// differs): grids, step counter, parameters and generator, the parameters
// stored directly (parameterSetzen), without the setters' B/Q correction.
// The caller ends any run of its own.
bool zustandAnwenden(const Modellzustand &z, Fuchsmodell &m);
// A new model of the state's extent holding the state.
std::unique_ptr<Fuchsmodell> modellAus(const Modellzustand &z);

std::string zustandText(const Modellzustand &z);

// Reads a state file's text; every field, range and the grids' extent are
// checked, and a message names the file, the line and what was expected
// there: another version, a field missing, extra or out of order, a value
// outside its range, B + Q of 1000 per mille or more, a generator state no
// run reaches, a grid line that is ragged or holds another character, too
// few grid lines, anything after the second grid. Memory is taken only as
// the text's size allows, so a header promising a large grid with nothing
// behind it fails at once.
Ergebnis<Modellzustand> zustandAusText(std::string_view text, const std::string &name);
// The same for a file; the message names the file as given.
Ergebnis<Modellzustand> zustandsdateiLesen(const std::string &pfad);
