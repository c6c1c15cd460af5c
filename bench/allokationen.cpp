// Counts the calls of the global operator new, so a benchmark can show that
// the code it times allocates nothing. (The model's grids come from malloc,
// but only when a model is built, which no benchmark times.)

#include "messung.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> anzahl{0};

void *holen(std::size_t groesse)
{
    anzahl.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(groesse ? groesse : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

std::uint64_t messung::allokationen() { return anzahl.load(std::memory_order_relaxed); }

void *operator new(std::size_t groesse) { return holen(groesse); }
void *operator new[](std::size_t groesse) { return holen(groesse); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
