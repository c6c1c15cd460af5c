#pragma once

#include "gitterdatei.h"
#include "zustandsdatei.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The window's command line, read before the application object exists:
// --help, --version and every error need no display. What the window is to
// start from is read here too, so that a bad file ends the program before a
// window shows.
struct Fensterstart
{
    // The program ends at once with this status (help, version, errors),
    // after printing text (to standard output with status 0, else to
    // standard error).
    std::optional<int> ende;
    std::string text;

    // The seed number: given, or the state's; none means the calendar second.
    std::optional<std::int32_t> saatzahl;
    std::optional<Gitter> gitter;
    std::optional<Modellzustand> zustand;
    // Everything not an option, for Qt (-platform, -display, ...).
    std::vector<std::string> uebrige;
};

// The grid the window shows; a file of another extent is refused.
namespace fenstergitter {
constexpr int spalten = 250;
constexpr int zeilen = 100;
// Empty when the extent is the window's, else a message naming the file.
std::string ausdehnungPruefen(const std::string &datei, int spalten, int zeilen);
} // namespace fenstergitter

// args without the program name.
Fensterstart fensterstartLesen(const std::vector<std::string> &args);
