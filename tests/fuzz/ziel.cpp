// One libFuzzer target; FUZZ_LESER names the reader it feeds (see leser.h).

#include "leser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *daten, std::size_t groesse)
{
    fuzz::FUZZ_LESER(daten, groesse);
    return 0;
}
