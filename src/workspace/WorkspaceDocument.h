// Workspace files (".SAV"): one "[Main]" section with the twenty price texts, the chart series,
// the selections, the results and the flags, so that a calculated workspace reopens with its
// results on show. This is the file as data; the workspace window shows a document and makes one.
#pragma once

#include "base/SignalKind.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct TWorkspaceDocument {
    std::array<std::string, 10> ShortPrices; // oldest first
    std::array<std::string, 10> LongPrices;
    std::string ShortAddText;   // under the short row's key
    std::string LongRowAddText; // under the long row's key: the window writes its short add text there too
    std::vector<double> ShortChart = std::vector<double>(11, 0.0);
    std::vector<double> LongChart;
    int TimeFrame = 0;           // selector indices, each within its selector's items
    std::optional<int> Decimals; // 1..5; none in files written before it was kept
    // The instrument of the export the workspace showed ("XAUUSD"); empty for typed prices and
    // in files written before it was kept. Written only when there is one.
    std::string Instrument;
    int Market = 0;
    int Currency = 0;
    TSignalKind ShortKind = TSignalKind::Buy;
    TSignalKind LongKind = TSignalKind::Buy;
    std::string StopLossShort, TakeProfitShort, PredictedShort;
    std::string StopLossLong, TakeProfitLong, PredictedLong;
    std::string ShortProbability, LongProbability;
    bool ShortTermNoData = false;
    bool LongTermNoData = false;
    bool NotCalculated = true;
};

// Reads a workspace file. A missing file, a folder, a device or a file of absurd size reads as
// an empty document; texts are cut at 2,047 characters and a long-term series keeps its last 51
// values; a stored kind that names none counts as No trade.
TWorkspaceDocument ReadWorkspaceDocument(const std::string& fileName);

// Writes the document, replacing the file atomically: a failed save leaves the old file whole.
void WriteWorkspaceDocument(const TWorkspaceDocument& document, const std::string& fileName);

} // namespace kestrova
