#pragma once

#include "leser.h"

#include "gitterdatei.h"
#include "modellparameter.h"

namespace fuzz {

// A grid as the model takes it: an extent the programs allow, a state 0,
// 1 or 2 in every territory.
inline void gitterPruefen(const Gitter &g)
{
    FUZZ_PRUEFEN(bereiche::spalten.enthaelt(g.spalten) && bereiche::zeilen.enthaelt(g.zeilen));
    FUZZ_PRUEFEN(g.zellen.size() == static_cast<std::size_t>(g.spalten) * static_cast<std::size_t>(g.zeilen));
    for (const std::int8_t z : g.zellen)
        FUZZ_PRUEFEN(z >= 0 && z <= 2);
}

} // namespace fuzz
