// Fuzzes the XML price-export reader on its own and through a workspace's Load.
#include "PriceImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kestrova::fuzz::FuzzPriceImport(
        "prices.xml",
        // The spreadsheet reader never asks for a column.
        [](const std::string& file, kestrova::TLineList& source, const kestrova::TColumnPrompt&) {
            kestrova::ReadXmlPriceLines(file, source);
        },
        data, size);
}
