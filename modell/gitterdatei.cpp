/*
 * Moves grids between the model, a flat `Gitter` and text with one line of digits per row.
 * `gitterVon` and `gitterEinsetzen` copy the model's current grid out or write a `Gitter` into
 * both of its grids. `gitterText` writes either form as text, and `gitterAusText` reads it back.
 * The reader checks every later row against the first and checks both extents against `bereiche`.
 * Its failures, running out of memory included, come back as messages rather than exceptions.
 */
#include "gitterdatei.h"

#include "fuchsmodell.h"
#include "modellparameter.h"
#include "textleser.h"

#include <algorithm>
#include <new>

namespace
{

template <typename Zelle> std::string text(int spalten, int zeilen, Zelle zelle)
{
    // Each row is spalten digits plus the newline the string was filled with, so the text ends in
    // a newline: 3 columns and 2 rows give 8 characters, row 1 starting at index 4.
    const auto breite = static_cast<std::size_t>(spalten) + 1;
    std::string t(breite * static_cast<std::size_t>(zeilen), '\n');
    for (int y = 0; y < zeilen; ++y) {
        char *zeile = t.data() + breite * static_cast<std::size_t>(y);
        for (int x = 0; x < spalten; ++x)
            zeile[x] = static_cast<char>('0' + zelle(x, y));
    }
    return t;
}

} // namespace

Gitter gitterVon(const Fuchsmodell &m)
{
    Gitter g;
    g.spalten = m.spalten;
    g.zeilen = m.zeilen;
    // Row-major, index y * spalten + x, while the model indexes [x][y].
    g.zellen.resize(static_cast<std::size_t>(m.spalten) * static_cast<std::size_t>(m.zeilen));
    int **a = m.aktuell();
    for (int y = 0; y < m.zeilen; ++y)
        for (int x = 0; x < m.spalten; ++x)
            g.zellen[static_cast<std::size_t>(y) * m.spalten + x] = static_cast<std::int8_t>(a[x][y]);
    return g;
}

bool gitterEinsetzen(Fuchsmodell &m, const Gitter &g)
{
    // A size mismatch returns false and leaves the model untouched.
    if (g.spalten != m.spalten || g.zeilen != m.zeilen)
        return false;
    // Resets the counter and makes gitterA current before both grids get the same cells.
    m.besetzen();
    for (int y = 0; y < m.zeilen; ++y)
        for (int x = 0; x < m.spalten; ++x)
            m.gitterA[x][y] = m.gitterB[x][y] = g.zelle(x, y);
    return true;
}

std::string gitterText(const Gitter &g)
{
    return text(g.spalten, g.zeilen, [&g](int x, int y) { return g.zelle(x, y); });
}

std::string gitterText(const Fuchsmodell &m)
{
    int **a = m.aktuell();
    return text(m.spalten, m.zeilen, [a](int x, int y) { return a[x][y]; });
}

Ergebnis<Gitter> gitterAusText(std::string_view text, const std::string &name)
{
    using E = Ergebnis<Gitter>;
    try {
        Textleser l(text, name);
        std::string_view z;
        if (!l.zeile(z))
            return E::misslungen(name + ": empty file, expected lines of digits 0, 1 and 2");
        E e;
        Gitter &g = e.wert;
        const std::string spaltenbereich = std::to_string(bereiche::spalten.kleinster) + " to " +
                                           std::to_string(bereiche::spalten.groesster);
        if (z.empty())
            return E::misslungen(l.fehler("empty line, expected " + spaltenbereich + " digits 0, 1 or 2"));
        // Characters first: a file that is no grid at all says so at its first character.
        if (std::string f = gitterzeileLesen(l, z, static_cast<int>(std::min<std::size_t>(z.size(), 1 << 30)),
                                             "", g.zellen);
            !f.empty())
            return E::misslungen(f);
        if (!bereiche::spalten.enthaelt(static_cast<long long>(z.size())))
            return E::misslungen(l.fehler(std::to_string(z.size()) + " columns, expected " + spaltenbereich));
        g.spalten = static_cast<int>(z.size());
        g.zeilen = 1;
        // Room for the rows the rest of the text can hold, no more.
        const std::size_t zeilenMoeglich = std::min<std::size_t>(
            bereiche::zeilen.groesster, 1 + (l.rest() + 1) / (static_cast<std::size_t>(g.spalten) + 1));
        g.zellen.reserve(zeilenMoeglich * static_cast<std::size_t>(g.spalten));
        const std::string wieZeile1 = "as line 1";
        while (l.zeile(z)) {
            // Tested before the row is read, so a file of exactly groesster rows passes.
            if (g.zeilen == bereiche::zeilen.groesster)
                return E::misslungen(
                    l.fehler("more than " + std::to_string(bereiche::zeilen.groesster) + " rows"));
            if (std::string f = gitterzeileLesen(l, z, g.spalten, wieZeile1, g.zellen); !f.empty())
                return E::misslungen(f);
            ++g.zeilen;
        }
        return e;
    } catch (const std::bad_alloc &) {
        return E::misslungen(name + ": not enough memory");
    }
}
