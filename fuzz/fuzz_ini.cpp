// Feeds arbitrary bytes to the INI reader and writes the document back, reading it again.
#include "base/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    kestrova::TIniFile ini = kestrova::TIniFile::Parse(text);
    (void)ini.ReadString("Main", "Val_1_01", "");
    (void)ini.ReadInteger("Main", "SumSignal_2_Count", 0);
    (void)ini.ReadFloat("Network", "Alpha", 1);
    (void)ini.ReadBool("Phase4", "Epoch", false);
    ini.WriteString("Main", "Key", "value");
    kestrova::TIniFile again = kestrova::TIniFile::Parse(ini.ToText());
    if (again.ReadString("Main", "Key", "") != "value") __builtin_trap();
    return 0;
}
