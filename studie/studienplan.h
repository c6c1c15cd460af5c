#pragma once

#include "ergebnis.h"
#include "modellparameter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The points of a study and its plan: what --vary and --design ask for,
// and one row per run with the parameters as that run uses them.

// The keys a study may vary: every model parameter by its record key, the
// extent, and "initial" (start files).
constexpr const char *anfangsschluessel = "initial";
bool variierbar(const std::string &schluessel);

// The points as asked: the varied keys in column order and, per point, the
// values as they were given (numbers in plain decimal, start files as
// named). Start files are opened at `anfangspfade[k]` (a design's paths
// are relative to its file); `anfang[p]` is the index of point p's file,
// or -1 when "initial" is not varied.
struct Studienpunkte {
    std::vector<std::string> schluessel;
    std::vector<std::vector<std::string>> werte;
    std::vector<std::string> anfangspfade;
    std::vector<int> anfang;

    std::size_t anzahl() const { return werte.size(); }
    // The given values of point p over the base, "initial" left out.
    Parametereingabe eingabe(std::size_t p, const Parametereingabe &basis) const;
};

// One --vary: KEY=VALUES, VALUES a list "300,350,400", an inclusive range
// "300:500:50" or, for "initial", a list of files.
struct Variation {
    std::string schluessel;
    std::vector<std::string> werte;
};
Ergebnis<Variation> variationLesen(const std::string &argument);

// The cross product of the variations, the last varying fastest. Refused:
// a key given twice; "initial" with "columns" or "rows".
Ergebnis<Studienpunkte> kreuzprodukt(const std::vector<Variation> &variationen);

// A design: a header of keys, then one row per point. Numbers are whole
// and within their key's range; "initial" names a file relative to the
// design's folder `ordner`. Refused, with file and line: a wrong header, a
// missing or extra field, a bad value, a row equal to an earlier one.
Ergebnis<Studienpunkte> designLesen(std::string_view text, const std::string &name,
                                    const std::string &ordner);
// The points as a design (the study folder's design.csv): it reads back as
// the same points.
std::string designText(const Studienpunkte &p);

// The refusal of a study larger than this many runs.
constexpr long long hoechstlaeufe = 10000000;

// A run of the plan. Runs are numbered from 1: run = (point - 1) * R + k + 1
// for replicate k; replicate k runs with seed S + k.
struct Planzeile {
    long long lauf = 0, punkt = 0, replikat = 0;
    std::int64_t saat = 0;
    std::string start; // "line", "healthy" or the start file
    int spalten = 0, zeilen = 0;
    Modellparameter parameter;
};
std::string plankopf();
std::string planzeileText(const Planzeile &z);

// Reads plan.csv one line at a time: the header, then rows numbered from 1
// without a gap, each point's R replicates together, seeds within range.
// The replicate count comes from the rows (the first point's).
class Planleser
{
public:
    explicit Planleser(std::string name) : name(std::move(name)) {}
    // False once the text is found wrong (fehler() says where and why);
    // a row, once read, is in zeile().
    bool lesen(std::string_view zeile);
    // After the last line: false if the plan has no rows or ends within a point.
    bool ende();
    bool istZeile() const { return zeilen > 0 && !kopfzeile; }
    const Planzeile &zeile() const { return aktuell; }
    long long replikate() const { return r; }
    const std::string &fehler() const { return meldung; }

private:
    bool falsch(const std::string &text);
    std::string name;
    long long zeilen = 0;
    bool kopfzeile = true;
    long long r = 0;
    Planzeile aktuell;
    std::string meldung;
};
