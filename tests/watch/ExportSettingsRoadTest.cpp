// A watchlist row and `kestrova-cli signal FILE` take an export's settings through the same call:
// the watchlist's reading and resolving gives exactly what the workspace's import gives.
#include "forms/WorkspaceLogic.h"
#include "prices/ExportSettings.h"
#include "support/TempDir.h"
#include "watch/WatchExport.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::TTempDir;

TEST(ExportSettingsRoad, AWatchlistRowAndAnImportedWorkspaceResolveTheSameSettings) {
    TTempDir dir; // the options file of this run: none, so the built-in options
    const TGivenSettings noneGiven;
    TGivenSettings given;
    given.TimeFrame = TTimeFrame::H4;
    given.TakeProfit = 90;
    for (const char* name : {"EURUSD60.csv", "USDJPY1440.csv", "XAUUSD_H1.csv", "closes_only.csv",
                             "import_tradestation.xml", "import_vttrader.txt"}) {
        // Each fixture is run twice: once with nothing given, and once with H4 and a take profit
        // of 90. The given values must win in the same way on both paths.
        for (const TGivenSettings* g : std::initializer_list<const TGivenSettings*>{&noneGiven, &given}) {
            SCOPED_TRACE(std::string(name) + (g->Empty() ? "" : " with settings given"));
            const std::string file = DataFile(name);
            TWorkspaceLogic ws;
            // The workspace opens the fixture without asking about columns, so its import settings
            // must resolve from the file and the given settings alone.
            ws.Open(file, *g, TColumnPrompt::NobodyToAsk);
            ASSERT_TRUE(ws.ImportSettings().has_value());
            const TExportSettings& imported = *ws.ImportSettings();

            // The watchlist path reads the export afresh, hashes it and resolves it with the same
            // given settings and the options-file parameters. Every resolved value, and where each
            // came from, must equal the workspace import's.
            const TWatchSettings row =
                ResolveWatchSettings(file, ReadWatchExport(file, HashOfFile(file)), *g, OptionsFileParams);
            EXPECT_EQ(row.File, imported.File);
            EXPECT_EQ(row.Instrument, imported.Instrument);
            EXPECT_EQ(row.TimeFrame, imported.TimeFrame);
            EXPECT_EQ(row.Decimals, imported.Decimals);
            EXPECT_EQ(row.Digits, imported.Digits);
            EXPECT_EQ(row.StopLoss, imported.StopLoss);
            EXPECT_EQ(row.TakeProfit, imported.TakeProfit);
            EXPECT_EQ(row.TimeFrameFrom, imported.TimeFrameFrom);
            EXPECT_EQ(row.DecimalsFrom, imported.DecimalsFrom);
            EXPECT_EQ(row.StopLossFrom, imported.StopLossFrom);
            EXPECT_EQ(row.TakeProfitFrom, imported.TakeProfitFrom);
            // Whether the time frame was detected, and the typical move, are compared too.
            EXPECT_EQ(row.TimeFrameDetected, imported.TimeFrameDetected);
            EXPECT_EQ(row.TypicalMove, imported.TypicalMove);
        }
    }
}
