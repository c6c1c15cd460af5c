#include "zufall.h"

#include <climits>

namespace {

constexpr int tabellengroesse = 32;
constexpr std::int32_t slotteiler = 1 + (zufallsdetail::modul - 1) / tabellengroesse; // 2^26
constexpr double skala = 1.0 / zufallsdetail::modul;
constexpr double obergrenze = 0.99999988079071044921875; // 1 - 2^-23, nearest float below 1 - 1.2e-7

std::int32_t mischtabelle[tabellengroesse];
std::int32_t mischwert = 0;

} // namespace

double zufall(std::int32_t *saat)
{
    using zufallsdetail::schritt;

    if (*saat <= 0 || mischwert == 0) {
        // INT_MIN has no positive counterpart; like any seed below 1 it starts from 1.
        *saat = (*saat < 0 && *saat != INT_MIN) ? -*saat : 1;
        for (int j = tabellengroesse + 7; j >= 0; --j) {
            *saat = schritt(*saat);
            if (j < tabellengroesse)
                mischtabelle[j] = *saat;
        }
        mischwert = mischtabelle[0];
    }
    *saat = schritt(*saat);
    const int j = mischwert / slotteiler;
    mischwert = mischtabelle[j];
    mischtabelle[j] = *saat;
    const double r = mischwert * skala;
    return r > obergrenze ? obergrenze : r;
}
