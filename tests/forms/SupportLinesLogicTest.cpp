/*
 * Drives the support/resistance window's logic against a fake active workspace and a scripted
 * prompt. Building fits a least-squares trend over the chosen period of long-term prices. The
 * support and resistance lines sit one residual standard deviation below and above that trend. The
 * period dialog's texts are read into clamped whole numbers, and the axes, zoom and pan work on
 * what is on show. The fixture counts the window's OnChange notices.
 */
#include "FakeWorkspace.h"

#include "base/ChartColors.h"
#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "forms/SupportLinesLogic.h"
#include "forms/ToolLinks.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::TActiveWorkspaceGuard;
using kestrova::test::TFakeWorkspace;

namespace {

// Lets a braced list of points be compared with a series' point vector.
std::vector<TChartPoint> Points(std::initializer_list<TChartPoint> points) {
    return points;
}

// A line series holds exactly its two end points. X must match exactly and Y within 1e-5, the
// precision the worked values are written to.
void ExpectLine(const TChartSeries& series, double x0, double y0, double x1, double y1) {
    ASSERT_EQ(series.Count(), 2u) << series.Title;
    EXPECT_DOUBLE_EQ(series.Points()[0].X, x0);
    EXPECT_NEAR(series.Points()[0].Y, y0, 1e-5) << series.Title;
    EXPECT_DOUBLE_EQ(series.Points()[1].X, x1);
    EXPECT_NEAR(series.Points()[1].Y, y1, 1e-5) << series.Title;
}

void ExpectRange(TAxisRange actual, TAxisRange expected, const char* what) {
    EXPECT_NEAR(actual.Minimum, expected.Minimum, 1e-12) << what;
    EXPECT_NEAR(actual.Maximum, expected.Maximum, 1e-12) << what;
}

class SupportLines : public ::testing::Test {
protected:
    TScriptedPrompt Prompt;
    TFakeWorkspace Workspace;
    // Members are built in declaration order and destroyed in reverse, so the fake is active from
    // before the window is made until after it is destroyed.
    TActiveWorkspaceGuard Active{&Workspace};
    TSupportLinesLogic Window;
    // Counts the window's OnChange calls; tests that care only about later calls reset it.
    int Notices = 0;

    void SetUp() override {
        Window.OnChange = [this] { ++Notices; };
    }
    // Builds with the period dialog answering OK with the two texts.
    void BuildOk(const std::string& start, const std::string& end) {
        // AnswerOk stands in for the modal dialog: it fills the two period texts and closes with
        // OK, so BuildLines runs without a user.
        Window.PeriodDialog().ModalRunner = TLinesPeriodLogic::AnswerOk(start, end);
        Window.BuildLines();
    }
};

} // namespace

TEST_F(SupportLines, CreatesFourSeriesAndFeedsThePriceSeriesToTheWorkspaces) {
    const char* titles[] = {"Price", "Trend Line", "Support Level", "Resistance Level"};
    const TRgb colors[] = {ColorBlue, ColorGreen, ColorRed, TRgb{128, 0, 255}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Window.Series(i).Title, titles[i]);
        EXPECT_EQ(Window.Series(i).Color, colors[i]);
        EXPECT_EQ(Window.Series(i).PenWidth, 3);
    }
    // The price series is registered globally. It points at the newest window's series 0 and
    // becomes nullptr once that window is gone, even while an older window still exists.
    ASSERT_EQ(SupportPriceSeries(), &Window.Series(TSupportLinesLogic::PriceSeries));
    // Assign numbers the values by position from 0 and raises one change notice.
    SupportPriceSeries()->Assign({1.1, 1.2});
    EXPECT_EQ(Notices, 1);
    EXPECT_EQ(Window.Series(0).Points(), Points({{0, 1.1}, {1, 1.2}}));
    {
        TSupportLinesLogic other;
        EXPECT_EQ(SupportPriceSeries(), &other.Series(0));
    }
    EXPECT_EQ(SupportPriceSeries(), nullptr);
}

TEST_F(SupportLines, BuildsTheWorkedExample) {
    Workspace.LongPrices = {1, 3, 2};
    Window.Series(0).Assign(Workspace.LongPrices);
    // Prices 1, 3, 2 sit at x = 1, 2, 3. Mean x is 2, mean y is 2, Sxy is 1 and Sxx is 2, so the
    // slope is 0.5 and the intercept 1. The trend at positions 0 and 2 is 1.5 and 2.5.
    BuildOk("0", "2");
    EXPECT_EQ(Window.StartPeriod(), 0);
    EXPECT_EQ(Window.EndPeriod(), 2);
    ExpectLine(Window.Series(1), 0, 1.5, 2, 2.5);
    // The residuals −0.5, 1 and −0.5 square to 1.5, and over 3 that is 0.5, so sigma is √0.5 ≈
    // 0.70711. Support is the trend minus sigma: 1.5 − 0.70711 = 0.79289.
    ExpectLine(Window.Series(2), 0, 0.79289, 2, 1.79289);
    // Resistance is the trend plus sigma.
    ExpectLine(Window.Series(3), 0, 2.20711, 2, 3.20711);
    ASSERT_TRUE(Window.LastFit());
    EXPECT_DOUBLE_EQ(Window.LastFit()->Intercept, 1);
    EXPECT_DOUBLE_EQ(Window.LastFit()->Slope, 0.5);
    EXPECT_DOUBLE_EQ(Window.LastFit()->Sigma, std::sqrt(0.5));
    EXPECT_EQ(Window.Series(0).Count(), 3u);
    // The label format has one 0 per decimal of the workspace; compare 2 decimals giving "0.00" in
    // the next test.
    EXPECT_EQ(Window.LeftAxisLabelFormat(), "0.0000");
    EXPECT_TRUE(Prompt.Shown.empty());
}

TEST_F(SupportLines, PadsMissingPositionsWithZeroOverTheWholePeriod) {
    Workspace.LongPrices.assign(10, 1.0);
    Workspace.Decimals_ = 2;
    // Positions 10 to 49 have no price and count as 0, so the fit runs over all fifty positions.
    BuildOk("0", "49");
    // The least-squares line of ten ones followed by forty zeros, by the centred formula.
    double meanX = 25.5, meanY = 0.2, sxy = 0, sxx = 0;
    for (int k = 0; k < 50; ++k) {
        // Position k sits at x = k + 1, as in the worked example.
        double x = k + 1, y = k < 10 ? 1 : 0;
        sxy += (x - meanX) * (y - meanY);
        sxx += (x - meanX) * (x - meanX);
    }
    double b = sxy / sxx, a = meanY - b * meanX;
    // Position 0 is x = 1 and position 49 is x = 50.
    ExpectLine(Window.Series(1), 0, a + b, 49, a + 50 * b);
    EXPECT_LT(b, 0);
    double e = 0;
    for (int k = 0; k < 50; ++k)
        e += std::pow((k < 10 ? 1 : 0) - (a + b * (k + 1)), 2);
    // Sigma divides the squared residuals by the count of positions, 50.
    EXPECT_NEAR(Window.LastFit()->Sigma, std::sqrt(e / 50), 1e-12);
    EXPECT_EQ(Window.LeftAxisLabelFormat(), "0.00");
}

TEST_F(SupportLines, PricesOnALineGiveOneLineForAllThree) {
    for (auto prices :
         {std::vector<double>{1.25, 1.25, 1.25, 1.25}, std::vector<double>{1.0, 1.5, 2.0, 2.5, 3.0}}) {
        Workspace.LongPrices = prices;
        // Period 1..3 runs from prices[1] to prices[3], the two ends of each line.
        BuildOk("1", "3");
        // Prices on a straight line leave no residual, so support and resistance fall onto the
        // trend.
        EXPECT_NEAR(Window.LastFit()->Sigma, 0, 1e-12);
        for (int i : {2, 3})
            EXPECT_EQ(Window.Series(i).Count(), 2u);
        for (int p : {0, 1}) {
            EXPECT_NEAR(Window.Series(1).Points()[p].Y, prices[p ? 3 : 1], 1e-12);
            EXPECT_NEAR(Window.Series(2).Points()[p].Y, Window.Series(1).Points()[p].Y, 1e-12);
            EXPECT_NEAR(Window.Series(3).Points()[p].Y, Window.Series(1).Points()[p].Y, 1e-12);
        }
    }
}

TEST_F(SupportLines, PeriodsOfFewerThanTwoPositionsStopWithoutTouchingTheLines) {
    Workspace.LongPrices = {1, 3, 2};
    BuildOk("0", "2");
    const auto trend = Window.Series(1).Points();
    // An end before the start, a one-position period and an out-of-range pair each give fewer than
    // two positions.
    for (auto [start, end] : {std::pair{"50", "49"}, {"20", "20"}, {"45", "40"}, {"99", "-5"}}) {
        Window.PeriodDialog().ModalRunner = TLinesPeriodLogic::AnswerOk(start, end);
        try {
            Window.BuildLines();
            ADD_FAILURE() << start << ".." << end << " built lines";
        } catch (const EMathError& e) {
            // The refusal carries the math error's text. The trend, the level lines and the last
            // fit from the 0..2 build stay as they were.
            EXPECT_STREQ(e.what(), "Floating point division by zero");
        }
        EXPECT_EQ(Window.Series(1).Points(), trend);
        EXPECT_EQ(Window.Series(2).Count(), 2u);
        EXPECT_DOUBLE_EQ(Window.LastFit()->Sigma, std::sqrt(0.5));
    }
}

TEST_F(SupportLines, PeriodTextsAreReadAsWholeNumbersWithinTheirRanges) {
    Workspace.LongPrices.assign(50, 1.0);
    struct TCase {
        const char* Start;
        const char* End;
        int ExpectedStart, ExpectedEnd;
    };
    // Unreadable text reads as 0, and out-of-range values are clamped: 70 becomes 49 and −3
    // becomes 0. "1.5" gives 0, while leading blanks and a 0x prefix are accepted, so 0x10 is 16.
    for (const TCase& c : {TCase{"abc", "70", 0, 49}, TCase{"-3", "1.5", 0, 0}, TCase{" 7", "0x10", 7, 16}}) {
        Window.PeriodDialog().ModalRunner = TLinesPeriodLogic::AnswerOk(c.Start, c.End);
        // Clamped periods can be too short, so a division-by-zero refusal is tolerated here.
        try {
            Window.BuildLines();
        } catch (const EMathError&) {
        }
        EXPECT_EQ(Window.StartPeriod(), c.ExpectedStart) << c.Start;
        EXPECT_EQ(Window.EndPeriod(), c.ExpectedEnd) << c.End;
        // The dialog keeps the text as typed, not the number read from it.
        EXPECT_EQ(Window.PeriodDialog().Start().Text, c.Start);
    }
}

TEST_F(SupportLines, CancelKeepsThePeriodButStillBuildsAndTheDialogKeepsWhatWasTyped) {
    Workspace.LongPrices = {1, 3, 2, 5};
    BuildOk("0", "2");
    // Cancel leaves the 0..2 period in force, and BuildLines still rebuilds the cleared trend from
    // it.
    Window.PeriodDialog().ModalRunner = TLinesPeriodLogic::AnswerCancel("1", "3");
    Window.Series(1).Clear();
    Window.BuildLines();
    EXPECT_EQ(Window.StartPeriod(), 0);
    EXPECT_EQ(Window.EndPeriod(), 2);
    ExpectLine(Window.Series(1), 0, 1.5, 2, 2.5);
    EXPECT_EQ(Window.PeriodDialog().Start().Text, "1");
    EXPECT_EQ(Window.PeriodDialog().End().Text, "3");
    EXPECT_FALSE(Window.PeriodDialog().Visible());
}

TEST_F(SupportLines, NoWorkspaceOrNoLongTermDataRefusesTheBuild) {
    Workspace.LongPrices = {1, 3, 2};
    BuildOk("0", "2");
    int dialogRuns = 0;
    Window.PeriodDialog().ModalRunner = [&](TLinesPeriodLogic&) {
        ++dialogRuns;
        return TModalResult::OK;
    };
    // No long-term data, like no active workspace below, stops the build before the dialog runs
    // and shows the same error box.
    Workspace.LongNoData = true;
    Workspace.Decimals_ = 5;
    Window.BuildLines();
    EXPECT_EQ(Window.LeftAxisLabelFormat(), "0.00000"); // the format goes in before the check
    {
        TActiveWorkspaceGuard none(nullptr);
        Workspace.Decimals_ = 1;
        Window.BuildLines();
        // With no workspace there are no decimals to read, so the format from the earlier call
        // stays.
        EXPECT_EQ(Window.LeftAxisLabelFormat(), "0.00000");
    }
    EXPECT_EQ(dialogRuns, 0);
    ASSERT_EQ(Prompt.Shown.size(), 2u);
    for (const auto& shown : Prompt.Shown) {
        EXPECT_EQ(shown.Caption, "Error");
        EXPECT_EQ(shown.Icon, TMsgIcon::Error);
        EXPECT_EQ(shown.Text, "No data loaded. To build Support/Resistance levels you should first load\r\n"
                              "the price data into Kestrova using \"Load\" command from main menu");
    }
    // The refused builds leave the earlier lines in place.
    ExpectLine(Window.Series(1), 0, 1.5, 2, 2.5);
}

TEST_F(SupportLines, ShowingRemovesTheLinesAndUndoesTheZoom) {
    Workspace.LongPrices = {1, 3, 2};
    Window.Series(0).Assign(Workspace.LongPrices);
    BuildOk("0", "2");
    Window.ZoomIn();
    Notices = 0;
    // Show clears the three fitted lines but keeps the prices. It also undoes the zoom, returns
    // the left axis to automatic and sends one change notice.
    Window.Show();
    EXPECT_TRUE(Window.Visible());
    EXPECT_EQ(Notices, 1);
    EXPECT_EQ(Window.Series(0).Count(), 3u);
    for (int i : {1, 2, 3})
        EXPECT_EQ(Window.Series(i).Count(), 0u);
    EXPECT_FALSE(Window.Zoomed());
    EXPECT_TRUE(Window.AxisAutomatic(TAxisKind::Left));
    Window.Close();
    EXPECT_FALSE(Window.Visible());
}

TEST_F(SupportLines, AxesFollowingTheDataKeepAMarginAndZoomAndMoveWorkOnWhatIsShown) {
    Window.Series(0).Assign({1, 2, 1.5, 1, 1, 1, 1, 1, 1, 1.25}); // x 0..9, y 1..2
    // 2 % of the positions' span and 6 % of the prices' span at each end.
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), {-0.18, 9.18}, "positions");
    ExpectRange(Window.AxisRange(TAxisKind::Top), {-0.18, 9.18}, "positions, top");
    // Positions 0..9 span 9, so 0.18 is added at each end: −0.18..9.18. Prices 1..2 span 1, so
    // 0.06 is added: 0.94..2.06.
    ExpectRange(Window.AxisRange(TAxisKind::Left), {0.94, 2.06}, "prices");
    ExpectRange(Window.AxisRange(TAxisKind::Right), {0.94, 2.06}, "prices, right");

    Window.ZoomIn(); // 80 % of the width and the height on show, around the same middle
    // The width 9.36 × 0.8 = 7.488 around the middle 4.5 gives 0.756..8.244. The height 1.12 × 0.8
    // = 0.896 around 1.5 gives 1.052..1.948.
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), {0.756, 8.244}, "zoomed in once");
    ExpectRange(Window.AxisRange(TAxisKind::Left), {1.052, 1.948}, "zoomed in once");
    // Zooming fixes the axes, including the top one that mirrors the bottom.
    EXPECT_FALSE(Window.AxisAutomatic(TAxisKind::Top));
    Window.ZoomIn();
    // 7.488 × 0.8 = 5.9904, still around 4.5.
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), {1.5048, 7.4952}, "zoomed in twice");

    Window.ShowNewer(); // later positions, by a tenth of the zoomed width
    // A tenth of 5.9904 is 0.59904, added to both ends.
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), {2.10384, 8.09424}, "newer");
    ExpectRange(Window.AxisRange(TAxisKind::Top), {2.10384, 8.09424}, "newer, top");

    Window.ShowWholeChart();
    for (auto axis : {TAxisKind::Left, TAxisKind::Right, TAxisKind::Top, TAxisKind::Bottom})
        EXPECT_TRUE(Window.AxisAutomatic(axis));
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), {-0.18, 9.18}, "whole chart");

    Window.ZoomOut(); // an eighth of the width more at each end: 125 %
    // 9.36 × 1.25 = 11.7, around 4.5.
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), {-1.35, 10.35}, "zoomed out");
    Window.ShowWholeChart();
    // A second whole-chart call changes nothing.
    Window.ShowWholeChart();
    ExpectRange(Window.AxisRange(TAxisKind::Left), {0.94, 2.06}, "whole chart again");

    Window.ShowLower(); // lower prices, by a tenth of the height on show
    // A tenth of the height 1.12 is 0.112, taken off both ends.
    ExpectRange(Window.AxisRange(TAxisKind::Left), {0.828, 1.948}, "lower");
    Window.ShowHigher();
    Window.ShowHigher();
    // Two steps up from 0.828..1.948 add 0.224 to both ends.
    ExpectRange(Window.AxisRange(TAxisKind::Right), {1.052, 2.172}, "higher twice");
}

TEST_F(SupportLines, ZoomOutUndoesZoomInExactly) {
    Window.Series(0).Assign({1.1012, 1.1043, 1.0987, 1.1101, 1.1066, 1.1020, 1.0954});
    const TAxisRange positions = Window.AxisRange(TAxisKind::Bottom),
                     prices = Window.AxisRange(TAxisKind::Left);
    // 0.8 × 1.25 = 1, so each zoom out undoes one zoom in around the same middle; runs of one and
    // of three are checked.
    for (int zooms : {1, 3}) {
        for (int i = 0; i < zooms; ++i)
            Window.ZoomIn();
        for (int i = 0; i < zooms; ++i)
            Window.ZoomOut();
        ExpectRange(Window.AxisRange(TAxisKind::Bottom), positions, "positions after in and out");
        ExpectRange(Window.AxisRange(TAxisKind::Left), prices, "prices after in and out");
    }
    Window.ShowNewer(); // around whatever middle is on show
    const TAxisRange moved = Window.AxisRange(TAxisKind::Bottom);
    Window.ZoomOut();
    Window.ZoomIn();
    // After a move the middle is the moved one, so zooming out and then in returns to the moved
    // range.
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), moved, "out and in after a move");
}

TEST_F(SupportLines, ASingleValueOrNoneGetsRoomOfItsOwn) {
    // With no data both axes fall back to −1..1.
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), {-1, 1}, "empty chart");
    ExpectRange(Window.AxisRange(TAxisKind::Left), {-1, 1}, "empty chart");
    Window.Series(0).Assign({1.5});
    ExpectRange(Window.AxisRange(TAxisKind::Bottom), {-1, 1}, "one position");
    // A single position has no span and gets −1..1. A single price of 1.5 gets 1 % of itself,
    // 0.015, at each end.
    ExpectRange(Window.AxisRange(TAxisKind::Left), {1.485, 1.515}, "one price");
}

TEST_F(SupportLines, WholeChartShowsEverythingAfterMovesZoomsAndPanning) {
    Window.Series(0).Assign({1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}); // x 0..10, shown -0.2..10.2
    const TAxisRange positions{-0.2, 10.2}, prices = Window.AxisRange(TAxisKind::Left);
    // Each view changes the axes a different way: by moves, zooms, drags and a mouse-drawn zoom
    // box. The whole-chart command must bring back the automatic ranges after every one.
    const std::function<void()> views[] = {
        [&] { Window.ShowOlder(); },
        [&] { Window.ShowHigher(); },
        [&] {
            Window.ZoomIn();
            Window.ShowNewer();
            Window.ShowLower();
        },
        [&] {
            Window.ZoomOut();
            Window.ZoomOut();
        },
        [&] {
            Window.MousePan(TAxisKind::Bottom, {3, 5});
            Window.MousePan(TAxisKind::Left, {1.5, 1.6});
        },
        [&] {
            Window.MouseZoom({2, 4}, {1.2, 1.3});
            Window.ShowOlder();
        },
    };
    for (const auto& view : views) {
        view();
        Window.ShowWholeChart();
        for (auto axis : {TAxisKind::Left, TAxisKind::Right, TAxisKind::Top, TAxisKind::Bottom})
            EXPECT_TRUE(Window.AxisAutomatic(axis));
        ExpectRange(Window.AxisRange(TAxisKind::Bottom), positions, "positions");
        // prices was read before any view, so it is the automatic range to come back to.
        ExpectRange(Window.AxisRange(TAxisKind::Left), prices, "prices");
        EXPECT_FALSE(Window.Zoomed());
    }
}

TEST_F(SupportLines, LabelsTheLinesValuesWhereTheyEnd) {
    // Labels exist only once lines exist.
    EXPECT_TRUE(Window.LineLabels().empty());
    Workspace.LongPrices = {1, 3, 2};
    Workspace.Decimals_ = 2;
    BuildOk("0", "2");
    const auto labels = Window.LineLabels();
    ASSERT_EQ(labels.size(), 3u);
    // Top to bottom: resistance, trend, support, each at its value at the period's end.
    const int series[] = {TSupportLinesLogic::ResistanceSeries, TSupportLinesLogic::TrendSeries,
                          TSupportLinesLogic::SupportSeries};
    // 3.20711, 2.5 and 1.79289, written with the workspace's 2 decimals.
    const char* texts[] = {"3.21", "2.50", "1.79"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(labels[i].SeriesIndex, series[i]);
        EXPECT_EQ(labels[i].Text, texts[i]);
        EXPECT_DOUBLE_EQ(labels[i].Value, Window.Series(series[i]).Points().back().Y);
    }
    Window.Show(); // the lines go, and their labels with them
    EXPECT_TRUE(Window.LineLabels().empty());
}

TEST_F(SupportLines, HelpBalloon) {
    Window.ShowHelp();
    const THelpBalloon& balloon = Window.HelpBalloon();
    EXPECT_TRUE(balloon.Visible);
    EXPECT_EQ(balloon.Anchor, "HelpImage");
    EXPECT_EQ(balloon.Title, "Help");
    EXPECT_EQ(balloon.Text,
              "Here you can automatically calculate and build trend line, support and resistance "
              "levels, zoom and pan the graph.\r\nPress Build Graph Button and set the "
              "calculation period.");
    // 500 seconds on show.
    EXPECT_EQ(balloon.DisplayMs, 500000);
    Window.HideHelpBalloon();
    EXPECT_FALSE(Window.HelpBalloon().Visible);
}
