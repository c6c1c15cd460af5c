#include "matrix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

void laufzeitfehler(const char *text)
{
    std::fprintf(stderr, "Numerical run-time error...\n");
    std::fprintf(stderr, "%s\n", text);
    std::fprintf(stderr, "...now exiting to system...\n");
    std::exit(1);
}

namespace {

// Element count + 1 (the spare), or 0 when the bounds are inverted or the
// count does not fit: such a request can only be met by writing outside
// the block, so it fails like an allocation that the system refuses.
std::size_t anzahlMitReserve(std::int64_t n, std::size_t elementgroesse)
{
    if (n < 1)
        return 0;
    const auto grenze = static_cast<std::int64_t>(SIZE_MAX / elementgroesse) - 1;
    return n > grenze ? 0 : static_cast<std::size_t>(n) + 1;
}

} // namespace

int **matrix(int lo1, int hi1, int lo2, int hi2)
{
    const std::int64_t r = std::int64_t{hi1} - lo1 + 1;
    const std::int64_t l = std::int64_t{hi2} - lo2 + 1;

    const std::size_t zeiger = anzahlMitReserve(r, sizeof(int *));
    int **zeilen = zeiger ? static_cast<int **>(std::malloc(zeiger * sizeof(int *))) : nullptr;
    if (!zeilen)
        throw Matrixfehler("allocation failure 1 in matrix()");
    int **m = zeilen + 1 - lo1;

    const std::size_t zellen =
        (l >= 1 && r <= INT64_MAX / l) ? anzahlMitReserve(r * l, sizeof(int)) : 0;
    int *block = zellen ? static_cast<int *>(std::malloc(zellen * sizeof(int))) : nullptr;
    if (!block) {
        std::free(zeilen);
        throw Matrixfehler("allocation failure 2 in matrix()");
    }
    m[lo1] = block + 1 - lo2;

    for (int i = lo1 + 1; i <= hi1; ++i)
        m[i] = m[i - 1] + l;
    return m;
}

void matrixfreigeben(int **m, int lo1, int lo2)
{
    std::free(m[lo1] + lo2 - 1);
    std::free(m + lo1 - 1);
}
