// Fuzzes the CSV price-export reader on its own and through a workspace's Load.
#include "PriceImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kestrova::fuzz::FuzzPriceImport("prices.csv", kestrova::ReadCsvPriceLines, data, size);
}
