/*
 * Draws the progress line on standard error: the constructor tests once whether that is a terminal
 * and starts the clock, melden redraws at most every 250 ms from the mean rate so far, and beenden
 * erases a line only if one was drawn.
 */
#include "fortschritt.h"

#include <unistd.h>

Fortschritt::Fortschritt(double gesamt_, const char *einheit_)
    : aktiv_(isatty(STDERR_FILENO) == 1), gesamt(gesamt_), einheit(einheit_), beginn(Uhr::now()),
      zuletzt(beginn)
{
}

void Fortschritt::melden(double erledigt)
{
    if (!aktiv_)
        return;
    const Uhr::time_point jetzt = Uhr::now();
    if (jetzt - zuletzt < std::chrono::milliseconds(250))
        return;
    zuletzt = jetzt;
    const double sekunden = std::chrono::duration<double>(jetzt - beginn).count();
    const double rate = sekunden > 0 ? erledigt / sekunden : 0;
    char rest[32] = "?";
    if (rate > 0) {
        // Example: 300 of 1000 after 60 s gives a rate of 5, so 700 / 5 = 140 s, shown as 0:02:20.
        const long long s = static_cast<long long>((gesamt - erledigt) / rate + 0.5);
        std::snprintf(rest, sizeof rest, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    }
    // \r and erase to the end of the line: the line is redrawn in place.
    std::fprintf(stderr, "\r\033[K%.0f of %.0f %s, %.3g %s/s, %s left", erledigt, gesamt, einheit, rate,
                 einheit, rest);
    std::fflush(stderr);
    gezeigt = true;
}

void Fortschritt::beenden()
{
    if (gezeigt) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        gezeigt = false;
    }
}
