#include "zufall.h"

#include <climits>

namespace zufallsdetail {

std::int32_t mischtabelle[tabellengroesse];
std::int32_t mischwert = 0;

std::int32_t mischtabelleAnlegen(std::int32_t saat)
{
    // INT_MIN has no positive counterpart; like any seed below 1 it starts from 1.
    saat = (saat < 0 && saat != INT_MIN) ? -saat : 1;
    for (int j = tabellengroesse + 7; j >= 0; --j) {
        saat = schritt(saat);
        if (j < tabellengroesse)
            mischtabelle[j] = saat;
    }
    mischwert = mischtabelle[0];
    return saat;
}

} // namespace zufallsdetail
