#include "zufall.h"

#include <algorithm>
#include <iterator>
#include <climits>

namespace zufallsdetail {

Zufallszustand prozesszustand;

std::int32_t mischtabelleAnlegen(std::int32_t saat, std::int32_t *tabelle)
{
    // INT_MIN has no positive counterpart; like any seed below 1 it starts from 1.
    saat = (saat < 0 && saat != INT_MIN) ? -saat : 1;
    for (int j = tabellengroesse + 7; j >= 0; --j) {
        saat = schritt(saat);
        if (j < tabellengroesse)
            tabelle[j] = saat;
    }
    return saat;
}

} // namespace zufallsdetail

bool Zufallszustand::gueltig() const
{
    const auto istNull = [](std::int32_t w) { return w == 0; };
    const auto istSaat = [](std::int32_t w) { return w >= 1 && w < zufallsdetail::modul; };
    // Unset, it holds the seed word -N a run starts from: below -(2^31 - 2)
    // the table would come from the modulus (all zeros, a draw of exactly 0)
    // or from INT_MIN, which no run does.
    if (saat <= 0 && saat >= -(zufallsdetail::modul - 1) && misch == 0
        && std::all_of(std::begin(tabelle), std::end(tabelle), istNull))
        return true;
    return istSaat(saat) && istSaat(misch) && std::all_of(std::begin(tabelle), std::end(tabelle), istSaat);
}

bool Zufallszustand::operator==(const Zufallszustand &o) const
{
    return saat == o.saat && misch == o.misch && std::equal(std::begin(tabelle), std::end(tabelle), o.tabelle);
}
