#include "laufzaehlung.h"

#include <charconv>

namespace statistik {

std::string zahltext(double wert)
{
    // to_chars with a precision is printf's %.*g in the C locale.
    char puffer[32];
    const auto ergebnis = std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::general, 6);
    return std::string(puffer, ergebnis.ptr);
}

} // namespace statistik
