#pragma once

#include <string>
#include <utility>

// What a reader gives back: the value, or a message saying what is wrong
// with the input (file name, line and what was expected). The readers throw
// nothing; the value is meaningful only when fehler is empty.
template <typename T> struct Ergebnis {
    T wert{};
    std::string fehler;

    bool gut() const { return fehler.empty(); }

    static Ergebnis misslungen(std::string text)
    {
        Ergebnis e;
        e.fehler = std::move(text);
        return e;
    }
};
