// Fuzzes the CSV price-export reader on its own and through a workspace's Load; half
// of the mutations give one row a field more or fewer.
#include "PriceImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kestrova::fuzz::FuzzPriceImport("prices.csv", kestrova::ReadCsvPriceLines, data, size);
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return kestrova::fuzz::MutateFieldCount(data, size, maxSize, seed);
}
