/*
 * Reports the broken rule with its file and line, then aborts the process.
 */
#include "leser.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void verletzt(const char *regel, const char *datei, int zeile)
{
    std::fprintf(stderr, "%s:%d: rule broken: %s\n", datei, zeile, regel);
    std::abort();
}

} // namespace fuzz
