#include "workspace/WorkspaceDocument.h"

#include "app/OptionsStore.h"
#include "base/IniFile.h"
#include "base/Instruments.h"
#include "base/NumberText.h"
#include "base/RegularFile.h"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>

namespace kestrova {

namespace {

constexpr const char* Section = "Main";
constexpr std::size_t RowLength = 10;
constexpr std::size_t ShortSeriesLength = 11;
// A saved long-term chart series holds at most fifty prices and the predicted price. A file that
// claims more keeps its last ones: all a calculation can use, without a huge allocation.
constexpr int MaxLongSeriesLength = 51;
// The longest text a field of the file is read with.
constexpr std::size_t MaxTextLength = 2047;
// A workspace file holds a few kilobytes; anything far larger is no workspace file and is not
// read into memory.
constexpr std::uint64_t MaxWorkspaceFileBytes = 16u << 20;

std::string PriceKey(int row, std::size_t index) {
    return fmt::format("Val_{}_{:02}", row, index);
}

std::string ReadText(const TIniFile& ini, const std::string& key) {
    std::string text = ini.ReadString(Section, key, "");
    if (text.size() > MaxTextLength) text.resize(MaxTextLength);
    return text;
}

// An index into a selector's fixed items; anything else counts as missing.
int ReadIndex(const TIniFile& ini, const char* key, int count) {
    const int index = ini.ReadInteger(Section, key, 0);
    return index >= 0 && index < count ? index : 0;
}

TSignalKind ReadKind(const TIniFile& ini, const char* key) {
    return SignalKindOfCode(ini.ReadInteger(Section, key, 0)).value_or(TSignalKind::NoTrade);
}

// A missing file, a folder or a file of absurd size reads as an empty document; a device, a pipe or
// a socket is refused (ENotRegularFile) without waiting on it.
TIniFile LoadIni(const std::string& fileName) {
    std::string text;
    try {
        text = ReadRegularFile(fileName, MaxWorkspaceFileBytes);
    } catch (const ENotRegularFile&) {
        throw;
    } catch (const EInOutError&) {
        return TIniFile();
    }
    return TIniFile::Parse(text);
}

// An instrument's name as the file may keep it: up to 32 letters, digits, '.', '-' and '_';
// anything else counts as none.
std::string InstrumentName(const std::string& text) {
    if (text.empty() || text.size() > 32) return {};
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || c == '_'))
            return {};
    return text;
}

} // namespace

TWorkspaceDocument ReadWorkspaceDocument(const std::string& fileName) {
    const TIniFile ini = LoadIni(fileName);
    TWorkspaceDocument d;
    for (std::size_t i = 1; i <= RowLength; ++i)
        d.ShortPrices[i - 1] = ReadText(ini, PriceKey(1, i));
    d.ShortAddText = ReadText(ini, PriceKey(1, 11));
    for (std::size_t i = 1; i <= RowLength; ++i)
        d.LongPrices[i - 1] = ReadText(ini, PriceKey(2, i));
    d.LongRowAddText = ReadText(ini, PriceKey(2, 11));

    for (std::size_t i = 0; i < ShortSeriesLength; ++i)
        d.ShortChart[i] = ini.ReadFloat(Section, fmt::format("SumSignal{}", i), 0);
    const int count = std::max(ini.ReadInteger(Section, "SumSignal_2_Count", 0), 0);
    const int firstIndex = std::max(count - MaxLongSeriesLength, 0);
    d.LongChart.assign(static_cast<std::size_t>(count - firstIndex), 0.0);
    for (int index = firstIndex; index < count; ++index)
        d.LongChart[static_cast<std::size_t>(index - firstIndex)] =
            ini.ReadFloat(Section, fmt::format("SumSignal_2{}", index), 0);

    d.TimeFrame = ReadIndex(ini, "TimeFrame", TimeFrameCount);
    if (const std::optional<std::string> decimals = ini.Find(Section, "Decimals")) {
        const std::optional<int> value = TryParseInteger(*decimals);
        if (value && *value >= 1 && *value <= 5) d.Decimals = value;
    }
    d.Instrument = InstrumentName(ini.ReadString(Section, "Instrument", ""));
    d.Market = ReadIndex(ini, "Market", MarketCount);
    d.Currency = ReadIndex(ini, "Currency", CurrencyCount);
    d.ShortKind = ReadKind(ini, "BuySell");
    d.LongKind = ReadKind(ini, "BuySell_2");
    d.StopLossShort = ReadText(ini, "StopLossShort");
    d.TakeProfitShort = ReadText(ini, "TakeProfitShort");
    d.PredictedShort = ReadText(ini, "PredictedPriceShort");
    d.StopLossLong = ReadText(ini, "StopLossLong");
    d.TakeProfitLong = ReadText(ini, "TakeProfitLong");
    d.PredictedLong = ReadText(ini, "PredictedPriceLong");
    d.ShortProbability = ReadText(ini, "ShortTermProbability");
    d.LongProbability = ReadText(ini, "LongTermProbability");
    d.ShortTermNoData = ini.ReadBool(Section, "ShortTermNoData", false);
    d.LongTermNoData = ini.ReadBool(Section, "LongTermNoData", false);
    d.NotCalculated = ini.ReadBool(Section, "NotCalculated", true);
    return d;
}

void WriteWorkspaceDocument(const TWorkspaceDocument& d, const std::string& fileName) {
    TIniFile ini;
    for (std::size_t i = 1; i <= RowLength; ++i)
        ini.WriteString(Section, PriceKey(1, i), d.ShortPrices[i - 1]);
    ini.WriteString(Section, PriceKey(1, 11), d.ShortAddText);
    for (std::size_t i = 1; i <= RowLength; ++i)
        ini.WriteString(Section, PriceKey(2, i), d.LongPrices[i - 1]);
    ini.WriteString(Section, PriceKey(2, 11), d.LongRowAddText);
    for (std::size_t i = 0; i < ShortSeriesLength; ++i)
        ini.WriteFloat(Section, fmt::format("SumSignal{}", i),
                       i < d.ShortChart.size() ? d.ShortChart[i] : 0.0);
    ini.WriteInteger(Section, "SumSignal_2_Count", static_cast<long long>(d.LongChart.size()));
    for (std::size_t i = 0; i < d.LongChart.size(); ++i)
        ini.WriteFloat(Section, fmt::format("SumSignal_2{}", i), d.LongChart[i]);
    ini.WriteInteger(Section, "TimeFrame", d.TimeFrame);
    if (d.Decimals) ini.WriteInteger(Section, "Decimals", *d.Decimals);
    if (!InstrumentName(d.Instrument).empty()) ini.WriteString(Section, "Instrument", d.Instrument);
    ini.WriteInteger(Section, "Market", d.Market);
    ini.WriteInteger(Section, "Currency", d.Currency);
    ini.WriteInteger(Section, "BuySell", SignalKindCode(d.ShortKind));
    ini.WriteInteger(Section, "BuySell_2", SignalKindCode(d.LongKind));
    ini.WriteString(Section, "StopLossShort", d.StopLossShort);
    ini.WriteString(Section, "TakeProfitShort", d.TakeProfitShort);
    ini.WriteString(Section, "PredictedPriceShort", d.PredictedShort);
    ini.WriteString(Section, "StopLossLong", d.StopLossLong);
    ini.WriteString(Section, "TakeProfitLong", d.TakeProfitLong);
    ini.WriteString(Section, "PredictedPriceLong", d.PredictedLong);
    ini.WriteString(Section, "ShortTermProbability", d.ShortProbability);
    ini.WriteString(Section, "LongTermProbability", d.LongProbability);
    ini.WriteBool(Section, "ShortTermNoData", d.ShortTermNoData);
    ini.WriteBool(Section, "LongTermNoData", d.LongTermNoData);
    ini.WriteBool(Section, "NotCalculated", d.NotCalculated);
    ini.Save(fileName);
}

} // namespace kestrova
