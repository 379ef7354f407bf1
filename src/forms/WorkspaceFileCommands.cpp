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

bool RowComplete(const TfrmNeuralNetExtend& ws, int firstField) {
    for (int i = 0; i < RowLength; ++i)
        if (ws.Edit(firstField + i).empty()) return false;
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

void TfrmNeuralNetExtend::SaveButtonClick() {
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

void TfrmNeuralNetExtend::WriteWorkspaceFile(const std::string& fileName) {
    FShortTermNoData = !RowComplete(*this, 1);
    FLongTermNoData = !RowComplete(*this, 11);

    TIniFile ini;
    for (int i = 1; i <= RowLength; ++i)
        ini.WriteString(Section, PriceKey(1, i), ShortPrice(i - 1));
    ini.WriteString(Section, PriceKey(1, 11), ShortTermAddEdit());
    for (int i = 1; i <= RowLength; ++i)
        ini.WriteString(Section, PriceKey(2, i), LongPrice(i - 1));
    ini.WriteString(Section, PriceKey(2, 11), ShortTermAddEdit());
    for (std::size_t i = 0; i < ShortSeriesLength; ++i)
        ini.WriteFloat(Section, fmt::format("SumSignal{}", i), i < FSumSignal.size() ? FSumSignal[i] : 0.0);
    ini.WriteInteger(Section, "SumSignal_2_Count", static_cast<long long>(FSumSignal2.size()));
    for (std::size_t i = 0; i < FSumSignal2.size(); ++i)
        ini.WriteFloat(Section, fmt::format("SumSignal_2{}", i), FSumSignal2[i]);
    ini.WriteInteger(Section, "TimeFrame", TimeFrameComboBox());
    ini.WriteInteger(Section, "Market", MarketComboBox());
    ini.WriteInteger(Section, "Currency", CurrencyComboBox());
    ini.WriteInteger(Section, "BuySell", SignalKindCode(FBuySell));
    ini.WriteInteger(Section, "BuySell_2", SignalKindCode(FBuySell2));
    ini.WriteString(Section, "StopLossShort", StopLossShortStaticText);
    ini.WriteString(Section, "TakeProfitShort", TakeProfitShortStaticText);
    ini.WriteString(Section, "PredictedPriceShort", PredictedPriceShortStaticText);
    ini.WriteString(Section, "StopLossLong", StopLossLongStaticText);
    ini.WriteString(Section, "TakeProfitLong", TakeProfitLongStaticText);
    ini.WriteString(Section, "PredictedPriceLong", PredictedPriceLongStaticText);
    ini.WriteString(Section, "ShortTermProbability", Label1);
    ini.WriteString(Section, "LongTermProbability", Label2);
    ini.WriteBool(Section, "ShortTermNoData", FShortTermNoData);
    ini.WriteBool(Section, "LongTermNoData", FLongTermNoData);
    ini.WriteBool(Section, "NotCalculated", FNotCalculated);
    ini.Save(fileName);

    Caption = "Calculate - " + FileNameOf(fileName);
    Changed();
}

void TfrmNeuralNetExtend::ReadWorkspaceFile(const std::string& fileName) {
    const TIniFile ini = LoadWorkspaceDocument(fileName);

    for (int i = 1; i <= RowLength; ++i)
        SetShortPrice(i - 1, ReadText(ini, PriceKey(1, i)));
    SetShortTermAddEdit(ReadText(ini, PriceKey(1, 11)));
    for (int i = 1; i <= RowLength; ++i)
        SetLongPrice(i - 1, ReadText(ini, PriceKey(2, i)));
    SetShortTermAddEdit(ReadText(ini, PriceKey(2, 11)));

    FSumSignal.assign(ShortSeriesLength, 0.0);
    for (std::size_t i = 0; i < ShortSeriesLength; ++i)
        FSumSignal[i] = ini.ReadFloat(Section, fmt::format("SumSignal{}", i), 0);

    const int count = std::max(ini.ReadInteger(Section, "SumSignal_2_Count", 0), 0);
    const int firstIndex = std::max(count - MaxLongSeriesLength, 0);
    FLongTermSource.Clear();
    FSumSignal2.assign(static_cast<std::size_t>(count - firstIndex), 0.0);
    for (int index = firstIndex; index < count; ++index) {
        const double value = ini.ReadFloat(Section, fmt::format("SumSignal_2{}", index), 0);
        FSumSignal2[static_cast<std::size_t>(index - firstIndex)] = value;
        if (index < count - 1) FLongTermSource.Add(FormatGeneral(value));
    }

    SetTimeFrameComboBox(ReadIndex(ini, "TimeFrame", TimeFrameCount));
    SetMarketComboBox(ReadIndex(ini, "Market", MarketCount));
    SetCurrencyComboBox(ReadIndex(ini, "Currency", CurrencyCount));

    // A stored code that names no kind counts as No trade.
    FBuySell = SignalKindOfCode(ini.ReadInteger(Section, "BuySell", 0)).value_or(TSignalKind::NoTrade);
    FBuySell2 = SignalKindOfCode(ini.ReadInteger(Section, "BuySell_2", 0)).value_or(TSignalKind::NoTrade);

    StopLossShortStaticText = ReadText(ini, "StopLossShort");
    TakeProfitShortStaticText = ReadText(ini, "TakeProfitShort");
    PredictedPriceShortStaticText = ReadText(ini, "PredictedPriceShort");
    StopLossLongStaticText = ReadText(ini, "StopLossLong");
    TakeProfitLongStaticText = ReadText(ini, "TakeProfitLong");
    PredictedPriceLongStaticText = ReadText(ini, "PredictedPriceLong");
    Label1 = ReadText(ini, "ShortTermProbability");
    Label2 = ReadText(ini, "LongTermProbability");
    const TSignalScores shortScores = ScoresOfProbabilityText(Label1);
    const TSignalScores longScores = ScoresOfProbabilityText(Label2);
    ShortBuy = shortScores.Buy;
    ShortSell = shortScores.Sell;
    LongBuy = longScores.Buy;
    LongSell = longScores.Sell;

    FShortTermNoData = ini.ReadBool(Section, "ShortTermNoData", false);
    FLongTermNoData = ini.ReadBool(Section, "LongTermNoData", false);
    FNotCalculated = ini.ReadBool(Section, "NotCalculated", true);

    if (!FNotCalculated) {
        ClientSize = {1000, 649};
        RestoreColumn(ShortColumn, FShortTermNoData, FBuySell, true);
        RestoreColumn(LongColumn, FLongTermNoData, FBuySell2, !FSumSignal2.empty());
    } else {
        // Results of an earlier calculation do not belong to the prices just read.
        HideColumn(ShortColumn);
        HideColumn(LongColumn);
    }
    Changed();
}

} // namespace kestrova
