#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

#include "zaehlung.h"
#include "zufall.h"

// The rabies model without any screen: two grids of territory states, every
// parameter, the step counter and the random seed, the local step and the
// long-range pass. The window (Fuchsflaeche) and the headless runner drive
// the same object, so both produce the same grids from the same seed.
//
// Territory states: 0 healthy, 1 infected, 2 dead. Grids are indexed
// [x][y], x in 0 .. spalten-1, y in 0 .. zeilen-1 (and a ring of
// `ausserhalb` cells at -1 and spalten, zeilen, read only by the walks). Every random draw comes
// from the model's own generator state; the number and order of draws are
// part of the rules.
class Fuchsmodell
{
public:
    enum Zustand { gesund = 0, infiziert = 1, tot = 2 };
    // Written by mouse edits into the non-current grid: no state, it only
    // makes the territory compare unequal so the view refills it.
    static constexpr int markierung = -999;
    // The ring of cells around each grid (x or y one past either end): no
    // state, no marker, never written.
    static constexpr int ausserhalb = INT_MIN;

    // What the long-range pass tells its owner at the start of each column.
    struct Spaltenmeldung
    {
        int spalte;
        bool fortschrittspunkt; // a quarter column: report progress and redraw
        int prozent;            // progress of the pass, meaningful at a quarter column
    };
    // Returns false to end the pass before this column.
    using Spaltenrueckruf = std::function<bool(const Spaltenmeldung &)>;

    using Zaehlung = ::Zaehlung;

    // saat is the generator's seed word; a fresh run's is minus its seed number.
    Fuchsmodell(int spalten, int zeilen, std::int32_t saat);

    // The seed number of a start at calendar second `sekunde`: the second
    // itself up to 2^31 - 2 (January 2038), folded into 1 .. 2^31 - 2 after
    // it, so that the seed word -N neither overflows nor names the modulus,
    // from which the generator would give only zeros.
    static std::int32_t saatzahlZurSekunde(std::int64_t sekunde);
    ~Fuchsmodell();
    Fuchsmodell(const Fuchsmodell &) = delete;
    Fuchsmodell &operator=(const Fuchsmodell &) = delete;

    // Resets: both grids alike, gitterA current, counter 0.
    void besetzen();  // all healthy
    void besetzen2(); // column x = 0 infected, the rest healthy

    // Parameter setters, values in per mille where they are probabilities.
    // The B/Q setters keep B + Q at most 1000 per mille: when the sum would
    // reach 1000, the value becomes what the other leaves, truncated (1000 - k
    // or 999 - k), and korrektur(corrected) runs before it is stored (the
    // window sends it back to its spin box).
    void ansteckenaendern(int v);
    void sterbenaendern(int v, const std::function<void(int)> &korrektur = {});
    void genesenaendern(int v, const std::function<void(int)> &korrektur = {});
    void wanderungaendern(int vorbei, int ende, int links, int rechts, int gerade,
                          int endeH, int endeE);

    // The local rule over the whole grid, then the long-range pass when due.
    void nahschritt();
    // The local step picks its vector versions by the processor (AVX2,
    // AVX-512); the results are the same with any. Tests lower the limit
    // (0 plain, 1 up to AVX2, 2 all) to run every version on one machine.
    static void vektorstufeBegrenzen(int stufe);
    // One step as the run loop takes it: counter up, then nahschritt.
    void schritt();
    // The long-range pass; called by nahschritt when due.
    void fernschritt();

    int nachbarn(int **gitter, int x, int y, int zustand) const;
    int ereignis(int anzahl, double wahrscheinlichkeit);
    int uebergang(double tod, double genesung);

    int **aktuell() const { return aistaktuell ? gitterA : gitterB; }
    int **anderes() const { return aistaktuell ? gitterB : gitterA; }
    Zaehlung zaehlen() const;
    // Share of infected territories in percent, as the window shows it.
    double anteilinfizierter() const { return anteil(zaehlen().infiziert); }
    double anteil(int infizierte) const;

    // Grid extent, fixed for the life of the object.
    const int spalten;
    const int zeilen;

    // Parameters; read by the rules at each use, so a change made between
    // two columns of a pass takes effect from the next column.
    bool periodisch = false;
    bool fern = true;
    int wanderperiode = 6;
    double p = 0, q = 0, b = 0;
    int maxdist = 0;
    int mig = 0;
    double pvorbei = 0, pend = 0, plinks = 0, prechts = 0, pgerade = 0, pendeH = 0, pendeE = 0;
    int radius = 1;
    bool wegmitmodellierensoll = true;

    // Run state.
    unsigned int schrittzahl = 0;
    bool aistaktuell = true;

    int **gitterA = nullptr;
    int **gitterB = nullptr;
    // The generator's whole state; not set up until the first draw.
    Zufallszustand generator;

    // Told at the start of every column of the long-range pass; may be empty.
    Spaltenrueckruf spaltenrueckruf;

private:
    // What a walk reads of the parameters, taken once per column: only the
    // column callback can change them. The probabilities a draw is tested
    // against are held as bounds on the generator's table entry.
    struct Wanderparameter
    {
        std::int32_t richtungNull, richtungEins, gerade, geradeOderLinks, pvorbei, pend, sicher;
        double pendeH, pendeE;
        int maxdist;
        bool wegmit;
        // Stop test of step n: draw below stoppgrenzen[2 n] (target not dead)
        // or [2 n + 1] (dead), for n below stopplaenge; beyond it every walk
        // stops when gesaettigt, else the test is computed.
        const std::int32_t *stoppgrenzen;
        int stopplaenge;
        bool gesaettigt;
    };
    Wanderparameter wanderparameter();
    // The walk's bounds and the probabilities they were computed for (NaN
    // at first, unequal to any value, so the first pass computes them).
    Wanderparameter wandergrenzen{};
    struct
    {
        double gerade, links, vorbei, ende;
    } wandergrenzenFuer{std::nan(""), std::nan(""), std::nan(""), std::nan("")};


    // The local step's work space for a block of columns, sized once here
    // so that the step allocates nothing: each territory's class, and the
    // draws (with room for a vector read past the last). A block is as many
    // columns as hold nahblock cells with their two ring cells, or one.
    static constexpr int nahblock = 4096;
    std::vector<int> nahklassen;
    std::vector<std::int32_t> nahzuege;
    // The stop bounds and the parameters they were computed for (maxdist 0
    // at first, which computes none, so the first pass fills them).
    std::vector<std::int32_t> stoppgrenzen;
    struct
    {
        double pendeH = -1, pendeE = -1;
        int maxdist = 0;
    } grenzenFuer;
    int stopplaenge = 0;
    bool gesaettigt = false;

    void zuruecksetzen(bool linieInfiziert);
    // One walk; draws from z and returns it advanced. (Generator state by
    // value stays in registers; through a reference every draw would go
    // to memory and back.) With pruefen false the draws skip the test for
    // a table to set up (Zufallsquelle::bereit); ringsum is the periodic
    // boundary, wegmit whether the territories passed are affected.
    template <bool pruefen, bool ringsum, bool wegmit>
    Zufallsquelle wanderung(int **lesen, int **schreiben, int x, int y, const Wanderparameter &w,
                            Zufallsquelle z);
};
