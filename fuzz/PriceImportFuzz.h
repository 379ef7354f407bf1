// One price-export fuzz target per reader: the bytes become a file of the reader's extension,
// the line reader is checked, the reader runs on its own and through a workspace's Load with
// the column prompt answered, and a file that loads is saved as a workspace and reopened.
// Whatever the bytes, the only way out is a program error with its message; a load that
// succeeds fills both rows alike, the long-term prices and the chart from the same last rows,
// and survives the save and reopen unchanged.
#pragma once

#include "FuzzSupport.h"

#include "base/ChartSeries.h"
#include "base/LineList.h"
#include "base/NumberText.h"
#include "base/ScriptedPrompt.h"
#include "forms/ToolLinks.h"
#include "forms/WorkspaceLogic.h"
#include "prices/FieldSplitter.h"
#include "prices/PriceFileLines.h"
#include "prices/PriceFileReaders.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace kestrova::fuzz {

using TPriceReader = void (*)(const std::string&, TLineList&, const TColumnPrompt&);

// The error message, or "" when read went through.
template <typename TRead> std::string Outcome(TRead read) {
    try {
        read();
    } catch (const EKestrovaError& e) {
        if (std::string_view(e.what()).empty()) __builtin_trap();
        return e.what();
    }
    return "";
}

// Half of the mutations drop or repeat one field of one row (fields end at a comma, a semicolon
// or a tab): a row with a field fewer or more than the others is what a broken export holds, and
// byte changes alone seldom make one that still reads as prices.
inline std::size_t MutateFieldCount(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                    unsigned seed) {
    std::minstd_rand random(seed);
    if (size == 0 || random() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\n') lineStarts.push_back(i + 1);
    const std::size_t start = lineStarts[random() % lineStarts.size()];
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // The fields of the line as [begin, end) ranges, each with the separator after it.
    std::vector<std::pair<std::size_t, std::size_t>> fields;
    std::size_t begin = start;
    for (std::size_t i = start; i <= end; ++i) {
        if (i == end || text[i] == ',' || text[i] == ';' || text[i] == '\t') {
            fields.emplace_back(begin, std::min(i + 1, end));
            begin = i + 1;
        }
    }
    const auto [from, to] = fields[random() % fields.size()];
    if (random() % 2 == 0) {
        text.erase(from, to - from);
    } else {
        std::string field = text.substr(from, to - from);
        if (to == end) field.insert(field.begin(), ','); // the last field: a separator before its copy
        text.insert(to, field);
    }
    if (text.empty() || text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

// What a read that went through promises: every close that reads as a number is above zero, and
// (for CSV) every line with fields has as many as the others, the header naming the close included.
inline void CheckReadRows(const std::string& path, const TLineList& source, bool csv) {
    for (std::size_t i = 0; i < source.Count(); ++i)
        if (const auto value = TryParsePrice(source[i]); value && !(*value > 0)) __builtin_trap();
    if (!csv) return;
    TPriceFileLines lines(path);
    std::vector<std::string_view> fields;
    std::string_view line;
    std::size_t count = 0;
    while (lines.Next(line)) {
        SplitFields(line, fields);
        if (fields.empty()) continue;
        if (count == 0) count = fields.size();
        if (fields.size() != count) __builtin_trap();
    }
}

inline int FuzzPriceImport(const std::string& fileName, TPriceReader reader, const std::uint8_t* data,
                           std::size_t size) {
    const std::string_view text = Bytes(data, size);
    const std::string path = WriteFile(fileName, text);
    CheckLineReader(path, text);

    TScriptedPrompt prompt;
    prompt.StandingInput = ColumnAnswer(size);
    TLineList direct;
    const std::string directError = Outcome([&] { reader(path, direct, TColumnPrompt::Ask); });
    if (directError.empty()) CheckReadRows(path, direct, fileName.ends_with(".csv"));
    // Read where nobody can be asked (the watchlist's workers): a row too short for the price
    // column is an error, never a question.
    const std::size_t asked = prompt.Shown.size();
    TLineList unasked;
    Outcome([&] { reader(path, unasked, TColumnPrompt::NobodyToAsk); });
    if (prompt.Shown.size() != asked) __builtin_trap();

    TChartSeries price("Price", {0, 0, 255}, 3);
    SetSupportPriceSeries(&price);
    {
        TWorkspaceLogic ws;
        prompt.FileNames.push_back(path);
        const std::string loadError = Outcome([&] { ws.Load(); });
        // The workspace reads the file exactly as the reader alone does.
        if (directError.empty()) {
            if (!(ws.LongTermSource() == direct) && loadError.empty()) __builtin_trap();
        } else if (loadError != directError) {
            __builtin_trap();
        }
        if (loadError.empty()) {
            const std::size_t count = ws.LongTermSource().Count();
            const std::size_t n = std::min<std::size_t>(count, 50);
            if (count < 10 || ws.Prices(THorizon::Long).size() != n || price.Count() != n) __builtin_trap();
            for (int i = 0; i < 10; ++i)
                if (ws.PriceText(THorizon::Short, i) != ws.PriceText(THorizon::Long, i) ||
                    ws.PriceText(THorizon::Short, i).empty())
                    __builtin_trap();

            const std::string saved = Folder() + "/reopened.SAV";
            ws.WriteWorkspaceFile(saved);
            TWorkspaceLogic again;
            prompt.FileNames.push_back(saved);
            again.Load();
            for (const THorizon row : WorkspaceHorizons)
                if (again.Horizon(row).PriceTexts != ws.Horizon(row).PriceTexts) __builtin_trap();
            if (again.Horizon(THorizon::Long).Chart != ws.Horizon(THorizon::Long).Chart) __builtin_trap();
        }
    }
    SetSupportPriceSeries(nullptr);
    return 0;
}

} // namespace kestrova::fuzz
