/*
 * Converts between a running model and its saved state, and between that state and the text of a
 * state file. zustandVon copies the step count, current-grid flag, seed, parameters, generator and
 * both grids out of a Fuchsmodell, and zustandAnwenden and modellAus write them back. zustandText
 * writes a version header, one "name value" line per field in a fixed order, then grid_a and
 * grid_b as rows of digits. zustandAusText reads that same order back through Textleser and
 * Kopfleser and stops at the first fault with a message naming the line. zustandsdateiLesen loads
 * a file up to a size cap and hands it over.
 */
#include "zustandsdatei.h"

#include "fuchsmodell.h"
#include "textleser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <climits>
#include <new>

namespace
{

using E = Ergebnis<Modellzustand>;

// The first line of each state file. zustandAusText tells a file with another version number apart
// from one that is no state file.
constexpr const char *kopfzeile = "tollwut-state 1";
// The generator fields take any 32-bit value here; gueltig() then checks them together.
constexpr Bereich int32{INT32_MIN, INT32_MAX};

std::string bereichText(Bereich r)
{
    return "from " + std::to_string(r.kleinster) + " to " + std::to_string(r.groesster);
}

// A plain decimal: an optional minus, then "0" or digits without a leading
// zero. Longer than 18 digits is out of every range here and must not
// overflow.
bool zahlLesen(std::string_view t, Bereich r, long long &v)
{
    const bool negativ = !t.empty() && t[0] == '-';
    const std::string_view ziffern = t.substr(negativ ? 1 : 0);
    // Rejects an empty string, a lone '-', "-0" and leading zeros such as "007", so each number
    // has one spelling. Up to 18 digits stay below 10^18, which fits in long long, so w cannot
    // overflow before the range test.
    if (ziffern.empty() || ziffern.size() > 18 || (ziffern[0] == '0' && ziffern.size() > 1) ||
        (negativ && ziffern == "0"))
        return false;
    long long w = 0;
    for (const char c : ziffern) {
        if (c < '0' || c > '9')
            return false;
        w = w * 10 + (c - '0');
    }
    v = negativ ? -w : w;
    return r.enthaelt(v);
}

// Splits t at every trenner into exactly n numbers in r.
bool zahlenLesen(std::string_view t, char trenner, std::size_t n, Bereich r, long long *werte)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Every number but the last ends at the next separator, and the last takes the rest.
        // Trailing text therefore fails, e.g. "1,2,3," with n 3 leaves "3," as the last number.
        const std::size_t ende = i + 1 < n ? t.find(trenner) : t.size();
        if (ende == std::string_view::npos || !zahlLesen(t.substr(0, ende), r, werte[i]))
            return false;
        // Drops the number and, except after the last, its separator.
        t.remove_prefix(i + 1 < n ? ende + 1 : ende);
    }
    return true;
}

// The header's fields, one a line, in their order.
class Kopfleser
{
public:
    explicit Kopfleser(Textleser &l) : l(l) {}
    // Every method that returns false first sets this to a full message, prefixed with name and
    // line, so callers just stop and pass it on.
    std::string fehler;

    // The value of the next line, which must be the field `name`.
    bool feld(const std::string &name, std::string_view &wert)
    {
        std::string_view z;
        if (!l.zeile(z)) {
            fehler = l.fehltZeile("the field '" + name + "'");
            return false;
        }
        // The name must be followed by exactly one blank. Any further blanks stay in the value,
        // where the number parsers refuse them.
        if (z.substr(0, name.size()) == name && z.size() > name.size() && z[name.size()] == ' ') {
            wert = z.substr(name.size() + 1);
            return true;
        }
        // A line that is just the name gets its own message: the field is there but its value is
        // missing.
        fehler = z == name ? l.fehler(name + ": expected a blank and a value after the name")
                           : l.fehler("expected the field '" + name + "', found " + auszug(z));
        return false;
    }

    bool zahl(const std::string &name, Bereich r, long long &v)
    {
        std::string_view t;
        if (!feld(name, t))
            return false;
        if (zahlLesen(t, r, v))
            return true;
        return falsch(name + ": expected a whole number " + bereichText(r) + ", found " + auszug(t));
    }

    template <typename T> bool zahl(const std::string &name, Bereich r, T &ziel)
    {
        long long v = 0;
        if (!zahl(name, r, v))
            return false;
        // The value has passed r already; the cast keeps it only if r lies within T's range.
        ziel = static_cast<T>(v);
        return true;
    }

    bool zahlen(const std::string &name, char trenner, std::size_t n, Bereich r, long long *werte)
    {
        std::string_view t;
        if (!feld(name, t))
            return false;
        if (zahlenLesen(t, trenner, n, r, werte))
            return true;
        return falsch(name + ": expected " + std::to_string(n) + " whole numbers " + bereichText(r) +
                      (trenner == ' ' ? " separated by single blanks" : " separated by commas") + ", found " +
                      auszug(t));
    }

    // For lines that must match exactly, such as the grid names.
    bool zeile(const std::string &erwartet)
    {
        std::string_view z;
        if (!l.zeile(z)) {
            fehler = l.fehltZeile("'" + erwartet + "'");
            return false;
        }
        if (z == erwartet)
            return true;
        return falsch("expected '" + erwartet + "', found " + auszug(z));
    }

    bool falsch(const std::string &was)
    {
        fehler = l.fehler(was);
        return false;
    }

private:
    Textleser &l;
};

// Reads the grid's name line, then exactly zeilen rows, appending them row by row so that cell (x,
// y) lands at y * spalten + x.
bool gitterLesen(Textleser &l, Kopfleser &k, const std::string &name, int spalten, int zeilen, Gitter &g)
{
    if (!k.zeile(name))
        return false;
    g.spalten = spalten;
    g.zeilen = zeilen;
    const std::size_t zellen = static_cast<std::size_t>(spalten) * static_cast<std::size_t>(zeilen);
    // Capped by the bytes left in the text, since each cell takes at least one byte, so a header
    // claiming a huge grid reserves no more than the file could fill.
    g.zellen.reserve(std::min(zellen, l.rest()));
    const std::string wieZeile = "(columns " + std::to_string(spalten) + ")";
    for (int y = 0; y < zeilen; ++y) {
        std::string_view z;
        if (!l.zeile(z)) {
            k.fehler = l.fehltZeile("row " + std::to_string(y + 1) + " of " + std::to_string(zeilen) +
                                    " of " + name);
            return false;
        }
        if (std::string f = gitterzeileLesen(l, z, spalten, wieZeile, g.zellen); !f.empty()) {
            k.fehler = f;
            return false;
        }
    }
    return true;
}

// The other grid as saved: the marker stands for "redraw", not for a
// state, and is written as the state the current grid holds there.
bool gitterAusModell(const Fuchsmodell &m, bool aktuell, Gitter &g, std::string &fehler)
{
    // The marker is always resolved against the current grid, whichever grid is being saved.
    int **quelle = aktuell ? m.aktuell() : m.anderes();
    int **vorne = m.aktuell();
    g.spalten = m.spalten;
    g.zeilen = m.zeilen;
    g.zellen.resize(static_cast<std::size_t>(m.spalten) * static_cast<std::size_t>(m.zeilen));
    for (int y = 0; y < m.zeilen; ++y)
        for (int x = 0; x < m.spalten; ++x) {
            int v = quelle[x][y];
            // E.g. if the other grid holds the marker at (3, 4) and the current grid holds 1
            // there, 1 is saved.
            if (v == Fuchsmodell::markierung)
                v = vorne[x][y];
            // A file grid holds only the digits 0, 1 and 2, so any other value ends the save with
            // its position.
            if (v < 0 || v > 2) {
                fehler = "the grid holds " + std::to_string(v) + " at (" + std::to_string(x) + ", " +
                         std::to_string(y) + "), which is no territory state";
                return false;
            }
            g.zellen[static_cast<std::size_t>(y) * m.spalten + x] = static_cast<std::int8_t>(v);
        }
    return true;
}

} // namespace

bool Modellzustand::operator==(const Modellzustand &o) const
{
    return schrittzahl == o.schrittzahl && aistaktuell == o.aistaktuell && saatzahl == o.saatzahl &&
           parameter == o.parameter && generator == o.generator && gitterA == o.gitterA &&
           gitterB == o.gitterB;
}

E zustandVon(const Fuchsmodell &m, std::int32_t saatzahl)
{
    try {
        // The seed is checked first, against the same range the reader applies.
        if (!bereiche::saatzahl.enthaelt(saatzahl))
            return E::misslungen("seed " + std::to_string(saatzahl) + " is outside " +
                                 std::to_string(bereiche::saatzahl.kleinster) + " to " +
                                 std::to_string(bereiche::saatzahl.groesster));
        const Ergebnis<Modellparameter> p = parameterVon(m);
        if (!p.gut())
            return E::misslungen(p.fehler);
        if (std::string f = parameterPruefen(p.wert); !f.empty())
            return E::misslungen(f);
        if (!m.generator.gueltig())
            return E::misslungen("the random generator's state is not valid");
        E e;
        Modellzustand &z = e.wert;
        z.schrittzahl = m.schrittzahl;
        z.aistaktuell = m.aistaktuell;
        z.saatzahl = saatzahl;
        z.parameter = p.wert;
        z.generator = m.generator;
        // With aistaktuell true the current grid is grid A, so each grid keeps its own letter and
        // z.aistaktuell records which one was current. Both calls write to e.fehler, which is then
        // passed on.
        if (!gitterAusModell(m, m.aistaktuell, z.gitterA, e.fehler) ||
            !gitterAusModell(m, !m.aistaktuell, z.gitterB, e.fehler))
            return E::misslungen(e.fehler);
        return e;
    } catch (const std::bad_alloc &) {
        return E::misslungen("not enough memory");
    }
}

bool zustandAnwenden(const Modellzustand &z, Fuchsmodell &m)
{
    // Both saved grids must match the model's size. On a mismatch nothing in the model is changed.
    if (z.spalten() != m.spalten || z.zeilen() != m.zeilen || z.gitterB.spalten != m.spalten ||
        z.gitterB.zeilen != m.zeilen)
        return false;
    for (int y = 0; y < m.zeilen; ++y)
        for (int x = 0; x < m.spalten; ++x) {
            m.gitterA[x][y] = z.gitterA.zelle(x, y);
            m.gitterB[x][y] = z.gitterB.zelle(x, y);
        }
    m.aistaktuell = z.aistaktuell;
    m.schrittzahl = z.schrittzahl;
    // The parameters and the generator are set after the grids, flag and step.
    parameterSetzen(m, z.parameter);
    m.generator = z.generator;
    return true;
}

std::unique_ptr<Fuchsmodell> modellAus(const Modellzustand &z)
{
    // The sizes come from z. Everything the constructor set up, including the generator, is then
    // overwritten by zustandAnwenden.
    auto m = std::make_unique<Fuchsmodell>(z.spalten(), z.zeilen(), -z.saatzahl);
    zustandAnwenden(z, *m);
    return m;
}

std::string zustandText(const Modellzustand &z)
{
    const Modellparameter &p = z.parameter;
    const auto zeile = [](const char *name, long long v) {
        return std::string(name) + " " + std::to_string(v) + "\n";
    };
    // The order of the lines must match the order in which zustandAusText reads them.
    std::string t = std::string(kopfzeile) + "\n";
    t += zeile("columns", z.spalten());
    t += zeile("rows", z.zeilen());
    t += zeile("step", z.schrittzahl);
    t += std::string("current ") + (z.aistaktuell ? "a" : "b") + "\n";
    t += zeile("seed", z.saatzahl);
    // Every parameter by its key, the walk's seven on one line.
    for (const Parameterfeld &f : parameterfelder())
        if (!parameter::istWanderwert(*f.parameter))
            t += zeile(f.parameter->schluessel, f.lesen(p));
    // The seven walk values go on one comma-separated line, matching the ',' separator when read.
    t += "walk";
    for (std::size_t i = 0; i < p.wanderung.size(); ++i)
        t += (i == 0 ? " " : ",") + std::to_string(p.wanderung[i]);
    t += "\n";
    t += zeile("generator_seed", z.generator.saat);
    t += zeile("generator_last", z.generator.misch);
    t += "generator_table";
    // The 32 table entries are separated by blanks, matching the ' ' separator when read.
    for (const std::int32_t w : z.generator.tabelle)
        t += " " + std::to_string(w);
    t += "\n";
    t += "grid_a\n" + gitterText(z.gitterA) + "grid_b\n" + gitterText(z.gitterB);
    return t;
}

E zustandAusText(std::string_view text, const std::string &name)
{
    try {
        Textleser l(text, name);
        Kopfleser k(l);
        E e;
        Modellzustand &z = e.wert;
        Modellparameter &p = z.parameter;
        // For failures whose message Kopfleser has already stored.
        const auto misslungen = [&k] { return E::misslungen(k.fehler); };

        std::string_view kopf;
        if (!l.zeile(kopf))
            return E::misslungen(name + ": empty file, expected '" + kopfzeile + "'");
        if (kopf != kopfzeile) {
            // The header has the right word but another version. 14 is the length of
            // "tollwut-state ", so the excerpt shows only the version.
            if (kopf.substr(0, 14) == "tollwut-state ")
                return E::misslungen(
                    l.fehler("a state file of version " + auszug(kopf.substr(14)) + ", expected version 1"));
            return E::misslungen(
                l.fehler("expected '" + std::string(kopfzeile) + "', found " + auszug(kopf)));
        }
        int spalten = 0, zeilen = 0;
        std::string_view aktuell;
        // Evaluation stops at the first failing field, so k.fehler names that field.
        if (!k.zahl("columns", bereiche::spalten, spalten) || !k.zahl("rows", bereiche::zeilen, zeilen) ||
            !k.zahl("step", bereiche::schritt, z.schrittzahl) || !k.feld("current", aktuell))
            return misslungen();
        if (aktuell != "a" && aktuell != "b")
            return E::misslungen(l.fehler("current: expected a or b, found " + auszug(aktuell)));
        z.aistaktuell = aktuell == "a";
        // The parameters by their keys and ranges, in the table's order.
        const auto &felder = parameterfelder();
        const auto parameterLesen = [&](std::size_t von, std::size_t bis) {
            for (std::size_t i = von; i < bis; ++i) {
                long long v = 0;
                if (!k.zahl(felder[i].parameter->schluessel, felder[i].parameter->bereich, v))
                    return false;
                felder[i].setzen(p, static_cast<int>(v));
            }
            return true;
        };
        if (!k.zahl("seed", bereiche::saatzahl, z.saatzahl) || !parameterLesen(0, 3))
            return misslungen();
        // Checked right after the first three table fields, e.g. b 700 with q 400 makes 1100 and
        // fails.
        if (p.b + p.q > 1000)
            return E::misslungen(l.fehler("b " + std::to_string(p.b) + " with q " + std::to_string(p.q) +
                                          " makes " + std::to_string(p.b + p.q) +
                                          " per mille, expected at most 1000"));
        long long wanderung[7], tabelle[32];
        // The walk and table values go into local arrays first and are copied only once every line
        // has parsed.
        if (!parameterLesen(3, 9) || !k.zahlen("walk", ',', 7, bereiche::promille, wanderung) ||
            !k.zahl("generator_seed", int32, z.generator.saat) ||
            !k.zahl("generator_last", int32, z.generator.misch) ||
            !k.zahlen("generator_table", ' ', 32, int32, tabelle))
            return misslungen();
        for (int i = 0; i < 7; ++i)
            p.wanderung[i] = static_cast<int>(wanderung[i]);
        for (int i = 0; i < 32; ++i)
            z.generator.tabelle[i] = static_cast<std::int32_t>(tabelle[i]);
        // The message spells out the two forms gueltig() accepts.
        if (!z.generator.gueltig())
            return E::misslungen(l.fehler(
                "not a state of the random generator: expected generator_seed, generator_last and every"
                " table entry from 1 to 2147483646, or generator_seed from -2147483646 to 0 with the rest"
                " all 0"));
        if (!gitterLesen(l, k, "grid_a", spalten, zeilen, z.gitterA) ||
            !gitterLesen(l, k, "grid_b", spalten, zeilen, z.gitterB))
            return misslungen();
        // Anything after grid_b, even an empty line, is refused. A final newline after the last
        // row is no extra line, since zeile() then finds the end.
        if (std::string_view rest; l.zeile(rest))
            return E::misslungen(
                l.fehler("expected the end of the file after grid_b, found " + auszug(rest)));
        return e;
    } catch (const std::bad_alloc &) {
        return E::misslungen(name + ": not enough memory");
    }
}

E zustandsdateiLesen(const std::string &pfad)
{
    // Binary mode keeps every byte, so a '\r' reaches the reader and is refused there with its own
    // message.
    std::FILE *datei = std::fopen(pfad.c_str(), "rb");
    if (!datei)
        return E::misslungen("cannot read '" + pfad + "': " + std::strerror(errno));
    // No valid state is longer: the header's fields are short, the grids
    // at most 4000 lines of 4000 digits each. A longer file is cut one
    // byte past it, where the reader finds what is too much.
    constexpr std::size_t laengste = 2 * (4000ULL * 4001 + 7) + 2048 + 1;
    std::string text;
    char puffer[65536];
    std::size_t n = 0;
    // Each read asks for no more than the room left under the cap. The loop ends at the cap, at
    // end of file or on an error.
    while (text.size() < laengste && (n = std::fread(puffer, 1, std::min(sizeof puffer, laengste - text.size()), datei)) > 0)
        text.append(puffer, n);
    // errno is saved before fclose can change it.
    const int fehlernummer = errno;
    const bool gelesen = !std::ferror(datei);
    std::fclose(datei);
    if (!gelesen)
        return E::misslungen("cannot read '" + pfad + "': " + std::strerror(fehlernummer));
    // The path serves as the name in every message.
    return zustandAusText(text, pfad);
}
