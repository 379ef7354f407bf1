// Workspace files (".SAV"): one "[Main]" section with the twenty price texts, the chart series,
// the selections, the results and the flags, so that a calculated workspace reopens with its
// results on show. Saving replaces the file atomically: a failed save leaves the old file whole.
#include "forms/WorkspaceLogic.h"

#include "signal/SignalScores.h"

#include "app/OptionsStore.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"

#include <fmt/format.h>
#include <sys/stat.h>

namespace kestrova {

namespace {

constexpr const char* Section = "Main";
constexpr int RowLength = 10;
constexpr std::size_t ShortSeriesLength = 11;
// A saved long-term chart series holds at most fifty prices and the predicted price. A file that
// claims more keeps its last ones: all a calculation can use, without a huge allocation.
constexpr int MaxLongSeriesLength = 51;
// The longest text a field of the file is read with.
constexpr std::size_t MaxTextLength = 2047;
// A workspace file holds a few kilobytes; anything far larger is no workspace file and is not
// read into memory.
constexpr off_t MaxWorkspaceFileBytes = 16 << 20;

std::string PriceKey(int row, int index) {
    return fmt::format("Val_{}_{:02}", row, index);
}

bool RowComplete(const TWorkspaceLogic& ws, int firstField) {
    for (int i = 0; i < RowLength; ++i)
        if (ws.PriceText(firstField + i).empty()) return false;
    return true;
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

// A missing file, a folder, a device or a file of absurd size reads as an empty document, without
// waiting on a pipe.
TIniFile LoadWorkspaceDocument(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxWorkspaceFileBytes)
        return TIniFile();
    return TIniFile::Load(fileName);
}

void HideColumn(TResultColumn& column) {
    column.ChartVisible = false;
    column.ProbabilityHelpVisible = false;
    column.SignalVisible = false;
    column.ArrowVisible = false;
}

// A horizon of a calculated file: its pictures for the stored kind, as a fresh result shows them.
void RestoreColumn(TResultColumn& column, bool noData, TSignalKind kind, bool hasChart) {
    if (noData) {
        HideColumn(column);
        return;
    }
    column.SignalPicture = kind;
    column.ArrowPicture = kind;
    column.LabelPicture = kind;
    column.ChartVisible = hasChart;
    column.ProbabilityHelpVisible = true;
    column.SignalVisible = true;
    column.ArrowVisible = true;
}

} // namespace

void TWorkspaceLogic::Save() {
    if (RefuseWhileCalculating()) return;
    if (!RowComplete(*this, 1) && !RowComplete(*this, 11)) {
        ShowMessage("Save information", "Please input or load the data before saving file",
                    TMsgIcon::Information);
        return;
    }
    std::optional<std::string> chosen = Prompt().SaveFile({{"SAV (Kestrova)", {"*.SAV"}}}, true);
    if (!chosen) return;
    std::string fileName = *chosen;
    // A name typed without an extension gets the one the open command needs to find it again.
    if (ExtensionOf(fileName).empty()) fileName += ".SAV";
    WriteWorkspaceFile(fileName);
}

void TWorkspaceLogic::WriteWorkspaceFile(const std::string& fileName) {
    ShortTermNoData_ = !RowComplete(*this, 1);
    LongTermNoData_ = !RowComplete(*this, 11);

    TIniFile ini;
    for (int i = 1; i <= RowLength; ++i)
        ini.WriteString(Section, PriceKey(1, i), ShortPrice(i - 1));
    ini.WriteString(Section, PriceKey(1, 11), ShortAddText());
    for (int i = 1; i <= RowLength; ++i)
        ini.WriteString(Section, PriceKey(2, i), LongPrice(i - 1));
    ini.WriteString(Section, PriceKey(2, 11), ShortAddText());
    for (std::size_t i = 0; i < ShortSeriesLength; ++i)
        ini.WriteFloat(Section, fmt::format("SumSignal{}", i), i < ShortChart_.size() ? ShortChart_[i] : 0.0);
    ini.WriteInteger(Section, "SumSignal_2_Count", static_cast<long long>(LongChart_.size()));
    for (std::size_t i = 0; i < LongChart_.size(); ++i)
        ini.WriteFloat(Section, fmt::format("SumSignal_2{}", i), LongChart_[i]);
    ini.WriteInteger(Section, "TimeFrame", TimeFrame());
    ini.WriteInteger(Section, "Market", Market());
    ini.WriteInteger(Section, "Currency", Currency());
    ini.WriteInteger(Section, "BuySell", SignalKindCode(ShortSignalKind_));
    ini.WriteInteger(Section, "BuySell_2", SignalKindCode(LongSignalKind_));
    ini.WriteString(Section, "StopLossShort", StopLossShortText_);
    ini.WriteString(Section, "TakeProfitShort", TakeProfitShortText_);
    ini.WriteString(Section, "PredictedPriceShort", PredictedShortText_);
    ini.WriteString(Section, "StopLossLong", StopLossLongText_);
    ini.WriteString(Section, "TakeProfitLong", TakeProfitLongText_);
    ini.WriteString(Section, "PredictedPriceLong", PredictedLongText_);
    ini.WriteString(Section, "ShortTermProbability", ShortProbabilityText_);
    ini.WriteString(Section, "LongTermProbability", LongProbabilityText_);
    ini.WriteBool(Section, "ShortTermNoData", ShortTermNoData_);
    ini.WriteBool(Section, "LongTermNoData", LongTermNoData_);
    ini.WriteBool(Section, "NotCalculated", NotCalculated_);
    ini.Save(fileName);

    Caption = "Calculate - " + FileNameOf(fileName);
    Changed();
}

void TWorkspaceLogic::ReadWorkspaceFile(const std::string& fileName) {
    const TIniFile ini = LoadWorkspaceDocument(fileName);

    for (int i = 1; i <= RowLength; ++i)
        SetShortPrice(i - 1, ReadText(ini, PriceKey(1, i)));
    SetShortAddText(ReadText(ini, PriceKey(1, 11)));
    for (int i = 1; i <= RowLength; ++i)
        SetLongPrice(i - 1, ReadText(ini, PriceKey(2, i)));
    SetShortAddText(ReadText(ini, PriceKey(2, 11)));

    ShortChart_.assign(ShortSeriesLength, 0.0);
    for (std::size_t i = 0; i < ShortSeriesLength; ++i)
        ShortChart_[i] = ini.ReadFloat(Section, fmt::format("SumSignal{}", i), 0);

    const int count = std::max(ini.ReadInteger(Section, "SumSignal_2_Count", 0), 0);
    const int firstIndex = std::max(count - MaxLongSeriesLength, 0);
    LongTermSource_.Clear();
    LongChart_.assign(static_cast<std::size_t>(count - firstIndex), 0.0);
    for (int index = firstIndex; index < count; ++index) {
        const double value = ini.ReadFloat(Section, fmt::format("SumSignal_2{}", index), 0);
        LongChart_[static_cast<std::size_t>(index - firstIndex)] = value;
        if (index < count - 1) LongTermSource_.Add(FormatGeneral(value));
    }

    SetTimeFrame(ReadIndex(ini, "TimeFrame", TimeFrameCount));
    SetMarket(ReadIndex(ini, "Market", MarketCount));
    SetCurrency(ReadIndex(ini, "Currency", CurrencyCount));

    // A stored code that names no kind counts as No trade.
    ShortSignalKind_ = SignalKindOfCode(ini.ReadInteger(Section, "BuySell", 0)).value_or(TSignalKind::NoTrade);
    LongSignalKind_ = SignalKindOfCode(ini.ReadInteger(Section, "BuySell_2", 0)).value_or(TSignalKind::NoTrade);

    StopLossShortText_ = ReadText(ini, "StopLossShort");
    TakeProfitShortText_ = ReadText(ini, "TakeProfitShort");
    PredictedShortText_ = ReadText(ini, "PredictedPriceShort");
    StopLossLongText_ = ReadText(ini, "StopLossLong");
    TakeProfitLongText_ = ReadText(ini, "TakeProfitLong");
    PredictedLongText_ = ReadText(ini, "PredictedPriceLong");
    ShortProbabilityText_ = ReadText(ini, "ShortTermProbability");
    LongProbabilityText_ = ReadText(ini, "LongTermProbability");
    const TSignalScores shortScores = ScoresOfProbabilityText(ShortProbabilityText_);
    const TSignalScores longScores = ScoresOfProbabilityText(LongProbabilityText_);
    ShortBuy_ = shortScores.Buy;
    ShortSell_ = shortScores.Sell;
    LongBuy_ = longScores.Buy;
    LongSell_ = longScores.Sell;

    ShortTermNoData_ = ini.ReadBool(Section, "ShortTermNoData", false);
    LongTermNoData_ = ini.ReadBool(Section, "LongTermNoData", false);
    NotCalculated_ = ini.ReadBool(Section, "NotCalculated", true);

    if (!NotCalculated_) {
        ClientSize = {1000, 649};
        RestoreColumn(ShortColumn, ShortTermNoData_, ShortSignalKind_, true);
        RestoreColumn(LongColumn, LongTermNoData_, LongSignalKind_, !LongChart_.empty());
    } else {
        // Results of an earlier calculation do not belong to the prices just read.
        HideColumn(ShortColumn);
        HideColumn(LongColumn);
    }
    Changed();
}

} // namespace kestrova
