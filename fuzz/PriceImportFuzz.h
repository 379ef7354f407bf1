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
#include "base/ScriptedPrompt.h"
#include "forms/ToolLinks.h"
#include "forms/WorkspaceLogic.h"
#include "prices/PriceFileReaders.h"

#include <algorithm>
#include <string>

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

inline int FuzzPriceImport(const std::string& fileName, TPriceReader reader, const std::uint8_t* data,
                           std::size_t size) {
    const std::string_view text = Bytes(data, size);
    const std::string path = WriteFile(fileName, text);
    CheckLineReader(path, text);

    TScriptedPrompt prompt;
    prompt.StandingInput = ColumnAnswer(size);
    TLineList direct;
    const std::string directError = Outcome([&] { reader(path, direct, TColumnPrompt::Ask); });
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
