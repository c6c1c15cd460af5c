#include "leser.h"

#include <atomic>
#include <cstdio>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLLWUT_MIT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOLLWUT_MIT_ASAN 1
#endif

#ifdef TOLLWUT_MIT_ASAN
// From the sanitizers' allocator interface, which GCC does not ship as a header.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*nachMalloc)(const volatile void *, std::size_t),
                                              void (*vorFree)(const volatile void *));
std::size_t __sanitizer_get_allocated_size(const volatile void *zeiger);
}
#endif

namespace fuzz {

namespace {

// Net bytes allocated since the measurement began (frees of older blocks
// count too, so it may go below 0), and the highest value it reached.
std::atomic<bool> misst{false};
std::atomic<long long> jetzt{0}, hoechstens{0};

#ifdef TOLLWUT_MIT_ASAN
void nachMalloc(const volatile void *, std::size_t groesse)
{
    if (!misst.load(std::memory_order_relaxed))
        return;
    const long long n = jetzt.fetch_add(static_cast<long long>(groesse), std::memory_order_relaxed)
                        + static_cast<long long>(groesse);
    long long h = hoechstens.load(std::memory_order_relaxed);
    while (n > h && !hoechstens.compare_exchange_weak(h, n, std::memory_order_relaxed)) {
    }
}

// Called before the block is released, while its size can still be asked.
void vorFree(const volatile void *zeiger)
{
    if (!misst.load(std::memory_order_relaxed) || !zeiger)
        return;
    const std::size_t groesse = __sanitizer_get_allocated_size(zeiger);
    jetzt.fetch_sub(static_cast<long long>(groesse), std::memory_order_relaxed);
}
#endif

} // namespace

Speichermessung::Speichermessung()
{
#ifdef TOLLWUT_MIT_ASAN
    static const bool eingehaengt = __sanitizer_install_malloc_and_free_hooks(nachMalloc, vorFree) != 0;
    FUZZ_PRUEFEN(eingehaengt);
#endif
    jetzt = 0;
    hoechstens = 0;
    misst = true;
}

Speichermessung::~Speichermessung() { misst = false; }

std::size_t Speichermessung::spitze() const { return static_cast<std::size_t>(hoechstens.load()); }

void speicherPruefen(const Speichermessung &m, std::size_t erlaubt)
{
    if (m.spitze() > erlaubt) {
        std::fprintf(stderr, "the reader held %zu bytes at once, allowed are %zu\n", m.spitze(), erlaubt);
        FUZZ_PRUEFEN(m.spitze() <= erlaubt);
    }
}

} // namespace fuzz
