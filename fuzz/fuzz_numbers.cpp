// Feeds arbitrary texts to the number parsers and checks that what they accept formats and reads back.
#include "base/NumberText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto v = kestrova::TryParsePrice(text)) {
        if (!std::isfinite(*v)) __builtin_trap();
        (void)kestrova::FormatFixed(*v, 5);
        std::string general = kestrova::FormatGeneral(*v);
        auto back = kestrova::TryParsePrice(general);
        if (!back) __builtin_trap();
    }
    if (auto i = kestrova::TryParseInteger(text)) {
        if (kestrova::TryParseInteger(kestrova::FormatInt(*i)) != i) __builtin_trap();
    }
    return 0;
}
