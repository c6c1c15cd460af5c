#pragma once

#include "leser.h"

#include <string>

// Rules shared by the readers' checks.
namespace fuzz {

// A reader's message: "NAME: ...", one line of printable ASCII, so that it
// reads well on a terminal whatever the input held.
inline void meldungPruefen(const std::string &meldung, const std::string &name)
{
    FUZZ_PRUEFEN(meldung.compare(0, name.size() + 2, name + ": ") == 0);
    FUZZ_PRUEFEN(meldung.size() > name.size() + 2);
    for (char c : meldung)
        FUZZ_PRUEFEN(c >= 0x20 && c < 0x7f);
}

} // namespace fuzz
