/*
 * The Backtest window's logic. Open takes a price export, either from a workspace or read from a
 * file, and Reset clears the previous result. The Set methods store parameter texts that Settings
 * turns into TBacktestSettings. StartRun hands these to Job_, whose callbacks pass each report
 * through Report, either by Post or by the queue that DeliverQueued empties, to JobProgress and
 * JobFinished. Those two drop any report whose run number is no longer Run_. Every change of what
 * is on show ends in Changed, and the Result methods format Result_ into the summary, table,
 * curves, verdicts and price chart.
 */
#include "forms/BacktestLogic.h"

#include "backtest/ResultTexts.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "forms/WorkspaceLogic.h"
#include "prices/InputLimits.h"
#include "prices/PriceFileReaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace kestrova {

// Indexes match BacktestShortTerm, BacktestLongTerm and BacktestBothTerms, which Settings compares
// Horizon_ against.
const std::array<const char*, 3> TBacktestLogic::HorizonItems = {"Short term", "Long term", "Both"};
// Index i stands for i + 1 decimals; both Open methods clamp the decimals into 0..4, so 4 decimals
// gives index 3 and 7 gives index 4 ("5").
const std::array<const char*, 5> TBacktestLogic::DecimalItems = {"1", "2", "3", "4", "5"};
const char* const TBacktestLogic::NoExportText =
    "A backtest needs a loaded price export, and this workspace has typed prices. Load an export "
    "into it (File > Open... or \"From File\"), then open the backtest again.";

namespace {

// Both the title and the export name are built from what follows this prefix: "Calculate -
// prices.csv" gives "prices.csv".
constexpr const char* WorkspaceCaption = "Calculate - ";

// A seed is a whole number from 0 up; blanks around it are allowed, nothing else.
std::optional<std::uint64_t> ParseSeed(const std::string& text) {
    // Only spaces are trimmed. An empty or all-space text is no seed (nullopt), which the summary
    // shows as "seed from the clock".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(' ');
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    std::uint64_t seed = 0;
    // from_chars for an unsigned type takes no sign, so "-1" fails, and so does "1 2", because ptr
    // stops before end. A value past 2^64-1 gives result_out_of_range. Each of these throws with
    // the untrimmed text.
    const auto [ptr, error] = std::from_chars(begin, end, seed);
    if (error != std::errc() || ptr != end) throw EConvertError::NotInteger(text);
    return seed;
}

// "0:42", "12:05", "1:02:03".
std::string Duration(double seconds) {
    // Negative times count as 0, and rounding is to whole seconds: 59.6 becomes "1:00" and 3723
    // becomes "1:02:03".
    const long long total = std::llround(std::max(0.0, seconds));
    if (total >= 3600) return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

// "1 row", "12 rows".
std::string Rows(long long count) {
    return fmt::format("{} {}", count, count == 1 ? "row" : "rows");
}

// Bounds are fractions: (0.512, 0.634) becomes "51.2-63.4%", and no interval gives "-".
std::string RateInterval(const std::optional<TInterval>& interval) {
    return interval ? fmt::format("{:.1f}-{:.1f}%", interval->first * 100, interval->second * 100) : "-";
}

std::string PipsInterval(const std::optional<TInterval>& interval) {
    return interval ? fmt::format("{:.2f} to {:.2f}", interval->first, interval->second) : "-";
}

} // namespace

TBacktestLogic::TBacktestLogic() = default;

TBacktestLogic::~TBacktestLogic() {
    // Cancel and Wait run before any member is destroyed, so the job thread has ended while Queue_
    // and the callbacks' this still exist.
    Job_.Cancel();
    Job_.Wait();
}

bool TBacktestLogic::Open(const TWorkspaceLogic& workspace) {
    // During a run the window is left as it is and still counts as opened.
    if (Running()) return true;
    // Only an export loaded from a file can be backtested: typed prices or an empty source get the
    // message and nothing changes.
    if (workspace.LongTermMode() != ModeFromFile || workspace.LongTermSource().Empty()) {
        ShowMessage("Information", NoExportText, TMsgIcon::Information);
        return false;
    }
    // Reopening with the same export keeps the typed parameters and the result on show; a
    // different export falls through and replaces both.
    if (Opened_ && workspace.LongTermSource() == History_) return true;

    Opened_ = true;
    History_ = workspace.LongTermSource();
    // Row times are kept only when they describe exactly these rows; a mismatch in row count
    // leaves them empty.
    RowTimes_ = workspace.SourceTimes().Rows == History_.Count() ? workspace.SourceTimes() : TRowTimes{};
    const std::string& caption = workspace.Caption;
    Title_ = caption.starts_with(WorkspaceCaption)
                 ? std::string(Caption) + " - " + caption.substr(std::string_view(WorkspaceCaption).size())
                 : std::string(Caption);
    // Decimals 4 gives index 3, and 0 or less gives index 0. Stop loss and take profit come from
    // the workspace, while the other parameter texts keep what was typed before.
    DecimalIndex_ = std::clamp(workspace.Decimals() - 1, 0, static_cast<int>(DecimalItems.size()) - 1);
    StopLoss_ = workspace.StopLossText();
    TakeProfit_ = workspace.TakeProfitText();
    // Rows to evaluate: what was typed (200 at first), at most as many as the export allows.
    const int evaluable = EvaluableRows();
    // Bars shrinks only when it parses and exceeds a positive limit: "500" with 320 evaluable
    // becomes "320". A text that is no number, or a limit of 0, is left as typed.
    if (const std::optional<int> bars = TryParseInteger(Bars_); bars && evaluable > 0 && *bars > evaluable)
        Bars_ = FormatInt(evaluable);
    ExportFile_.clear();
    // The export name follows the workspace's file; any other caption gives an empty name, and so
    // "backtest-trades.csv".
    Reset(caption.starts_with(WorkspaceCaption) ? caption.substr(std::string_view(WorkspaceCaption).size())
                                                : std::string());
    return true;
}

void TBacktestLogic::Open(const TBacktestExport& source) {
    if (Running()) return;
    TLineList history;
    try {
        // The export is read into a local list, so a failure leaves History_ and everything else
        // untouched. The rethrown error keeps its code and adds the file's name.
        ReadPriceExport(source.File, history, TColumnPrompt::Ask);
    } catch (const EInOutError& e) {
        throw EInOutError(e.Code, std::string(e.what()) + ": " + source.File);
    }
    Opened_ = true;
    History_ = std::move(history);
    RowTimes_ = ReadRowTimes(source.File, History_.Count());
    ExportFile_ = source.File;
    Title_ = std::string(Caption) + " - " + FileNameOf(source.File);
    DecimalIndex_ = std::clamp(source.Decimals - 1, 0, static_cast<int>(DecimalItems.size()) - 1);
    StopLoss_ = FormatInt(source.StopLoss);
    TakeProfit_ = FormatInt(source.TakeProfit);
    // Seed 0 becomes the text "0", a fixed seed, not the empty text that means the clock.
    Seed_ = fmt::format("{}", source.Seed);
    Bars_ = FormatInt(source.Bars);
    Hold_ = FormatInt(source.Hold);
    // Unlike opening from a workspace, horizon, cost and one-position go back to their defaults
    // here.
    Horizon_ = BacktestBothTerms;
    Cost_ = "0";
    OnePosition_ = false;
    Reset(source.File);
}

void TBacktestLogic::Reset(const std::string& fileName) {
    ExportName_ = fileName.empty() ? std::string() : FileNameOf(fileName);
    // Only the last extension goes: "eurusd.h1.csv" gives "eurusd.h1". A dot at position 0 is
    // kept, so ".csv" stays whole.
    if (const auto dot = ExportName_.rfind('.'); dot != std::string::npos && dot > 0) ExportName_.resize(dot);
    State_ = TBacktestState::Idle;
    Progress_ = {};
    Error_.clear();
    Result_.reset();
    ResultCloses_.clear();
    ChartStrategy_ = 0;
    Changed();
}

// ---- Parameters ------------------------------------------------------------------------------------

// A parameter text or selection is stored, and the view told, only when it really changes.
void TBacktestLogic::SetText(std::string& field, const std::string& text) {
    // An equal text changes nothing and calls no OnChange.
    if (text == field) return;
    field = text;
    Changed();
}

void TBacktestLogic::SetIndex(int& field, int index, std::size_t count) {
    // An index below 0, such as a selector with no selection, or at or past count is ignored
    // silently.
    if (index < 0 || index >= static_cast<int>(count) || index == field) return;
    field = index;
    Changed();
}

void TBacktestLogic::SetBarsEdit(const std::string& text) {
    SetText(Bars_, text);
}
void TBacktestLogic::SetHoldEdit(const std::string& text) {
    SetText(Hold_, text);
}
void TBacktestLogic::SetHorizonComboBox(int index) {
    SetIndex(Horizon_, index, HorizonItems.size());
}
void TBacktestLogic::SetDecimalComboBox(int index) {
    SetIndex(DecimalIndex_, index, DecimalItems.size());
}
void TBacktestLogic::SetStopLossEdit(const std::string& text) {
    SetText(StopLoss_, text);
}
void TBacktestLogic::SetTakeProfitEdit(const std::string& text) {
    SetText(TakeProfit_, text);
}
void TBacktestLogic::SetSeedEdit(const std::string& text) {
    SetText(Seed_, text);
}
void TBacktestLogic::SetCostEdit(const std::string& text) {
    SetText(Cost_, text);
}
void TBacktestLogic::SetOnePositionCheckBox(bool checked) {
    if (checked == OnePosition_) return;
    OnePosition_ = checked;
    Changed();
}
void TBacktestLogic::SetChartStrategyComboBox(int index) {
    // ChartStrategies is empty without a result, so every index is refused until a run finishes.
    SetIndex(ChartStrategy_, index, ChartStrategies().size());
}

int TBacktestLogic::EvaluableRows() const {
    const std::optional<int> hold = TryParseInteger(Hold_);
    // A hold that is no number or below 1 gives 0 without asking EvaluableRowCount.
    if (!hold || *hold < 1) return 0;
    const long long evaluable = EvaluableRowCount(static_cast<long long>(History_.Count()), *hold);
    // Clamped so that an export with more rows than an int holds still gives a valid int.
    return static_cast<int>(std::min<long long>(evaluable, std::numeric_limits<int>::max()));
}

TBacktestSettings TBacktestLogic::Settings() const {
    TBacktestSettings s;
    // ParseInteger throws on the first text that is no number, so fields are checked in this
    // order: bars, hold, stop loss, take profit, seed, cost.
    s.Bars = ParseInteger(Bars_);
    s.Hold = ParseInteger(Hold_);
    s.Short = Horizon_ != BacktestLongTerm;
    s.Long = Horizon_ != BacktestShortTerm;
    s.Decimals = DecimalIndex_ + 1;
    s.StopLossPips = ParseInteger(StopLoss_);
    s.TakeProfitPips = ParseInteger(TakeProfit_);
    s.Seed = ParseSeed(Seed_);
    s.Threads = 0;
    s.CostPips = ParsePrice(Cost_);
    // Written as a negated range so that a NaN cost, which fails both comparisons, is refused too;
    // "-0.5" is refused the same way.
    if (!(s.CostPips >= 0 && s.CostPips < 1e9))
        throw EKestrovaError("The cost is a number of pips from 0 up, not " + Cost_ + ".");
    s.OnePosition = OnePosition_;
    return s;
}

// ---- State ---------------------------------------------------------------------------------------------

std::string TBacktestLogic::ProgressText() const {
    // Built once for all states: "57 of 200 rows".
    const std::string rows = fmt::format("{} of {} rows", Progress_.Done, Progress_.Total);
    switch (State_) {
    case TBacktestState::Idle:
        return {};
    case TBacktestState::Running:
        if (Cancelling_) return "Cancelling after " + rows + "...";
        // Without an estimate of the time left, only the counts show.
        if (Progress_.SecondsLeft) return rows + ", " + Duration(*Progress_.SecondsLeft) + " left";
        return rows;
    case TBacktestState::Done:
        return rows + " in " + Duration(Seconds_);
    case TBacktestState::Cancelled:
        return "Cancelled after " + rows;
    case TBacktestState::Failed:
        return "Failed: " + Error_;
    }
    return {};
}

// ---- Result
// ------------------------------------------------------------------------------------------------

std::string TBacktestLogic::SummaryText() const {
    if (!Result_) {
        // With no result and no export the summary is empty. With 2000 prices and hold "10" it
        // reads "The export holds 2000 prices; N rows can be evaluated with 10 rows to hold."
        if (History_.Empty()) return {};
        const std::string prices = fmt::format("The export holds {} prices", History_.Count());
        const std::optional<int> hold = TryParseInteger(Hold_);
        if (!hold || *hold < 1) return prices + ".";
        // A row needs nine before it and the held rows after it.
        return fmt::format("{}; {} can be evaluated with {} to hold.", prices, Rows(EvaluableRows()),
                           Rows(*hold));
    }
    const TBacktestResult& r = *Result_;
    // ResultSettings_ rather than the current texts, so the summary keeps describing the run that
    // made the result even after the parameters are edited.
    const TBacktestSettings& s = ResultSettings_;
    const std::string seed = s.Seed ? "seed " + fmt::format("{}", *s.Seed) : "seed from the clock";
    return fmt::format(
        "Rows {} to {} of {}, trades held at most {} rows{}, {} decimals, stop loss {} and take "
        "profit {} pips, cost {} pips a trade, {}; took {}. Pips are net of the cost.",
        r.FirstRow, r.FirstRow + r.Bars - 1, r.Rows, r.Hold, r.OnePosition ? ", one at a time" : "",
        r.Decimals, s.StopLossPips, s.TakeProfitPips, FormatGeneral(r.CostPips), seed,
        Duration(ResultSeconds_));
}

TStatisticsTable TBacktestLogic::StatisticsTable() const {
    TStatisticsTable table;
    table.Rows = {"Verdict",
                  "Buy",
                  "Sell",
                  "No trade",
                  "Trades",
                  "Wins",
                  "Win rate",
                  "Wilson 95%",
                  "Bootstrap 95%",
                  "Total pips",
                  "Average pips",
                  "Bootstrap 95%",
                  "p-value",
                  "Detectable edge (pips)",
                  "Bootstrap block (rows)",
                  "Minus Last move",
                  "Minus Opposite move",
                  "Total in price",
                  "Average % of entry",
                  "Profit factor",
                  "Max drawdown (pips)",
                  "Direction, next close",
                  "Direction over hold",
                  "1st quarter: trades, win rate, avg pips",
                  "2nd quarter: trades, win rate, avg pips",
                  "3rd quarter: trades, win rate, avg pips",
                  "4th quarter: trades, win rate, avg pips"};
    // RowTips has one entry per row. tip finds the first row with that label, so of the two
    // "Bootstrap 95%" rows only the win-rate one could get a tip by name, and an unknown label is
    // ignored.
    table.RowTips.assign(table.Rows.size(), "");
    auto tip = [&table](const std::string& row, std::string text) {
        const auto at = std::find(table.Rows.begin(), table.Rows.end(), row);
        if (at != table.Rows.end())
            table.RowTips[static_cast<std::size_t>(at - table.Rows.begin())] = std::move(text);
    };
    tip("p-value",
        "The share of bootstrap resamples whose average pips after costs are at or below zero: how "
        "often an average this good turns up without any edge. None below 10 trades.");
    tip("Detectable edge (pips)",
        "Half the width of the average pips' 95% interval: an edge smaller than this, "
        "in pips a trade, could not be told from none in these rows.");
    tip("Bootstrap block (rows)", "The rows of each block the bootstrap resamples, chosen from how far the "
                                  "trades' results depend on each other, never fewer than the rows held.");
    if (!Result_) return table;
    // Integer division makes the quarters contiguous and covers every row. FirstRow 1790 with Bars
    // 10 gives 1790-1791, 1792-1794, 1795-1796 and 1797-1799. Their tips fill the last four rows,
    // which are the quarter rows.
    for (int q = 0; q < 4; ++q) {
        const int from = Result_->FirstRow + Result_->Bars * q / 4;
        const int to = Result_->FirstRow + Result_->Bars * (q + 1) / 4 - 1;
        table.RowTips[table.Rows.size() - 4 + static_cast<std::size_t>(q)] = fmt::format(
            "The trades opened in rows {} to {}, a quarter of the evaluated rows: how many, the share "
            "that won, and their average pips after costs.",
            from, to);
    }
    const int decimals = Result_->Decimals;
    table.Cells.assign(table.Rows.size(), {});
    // Columns are the horizons, then the baselines. EquityCurves, TradeLines, ChartStrategies and
    // PriceChart walk the same order, which is the order ChartStrategy_ indexes.
    for (const auto* group : {&Result_->Horizons, &Result_->Baselines}) {
        for (const TStrategyResult& s : *group) {
            table.Columns.push_back(StrategyTitle(s.Name));
            const TBacktestStatistics& st = s.Statistics;
            const std::string wilson =
                st.WinRate ? fmt::format("{}-{}", PercentText(st.WinRateLow), PercentText(st.WinRateHigh))
                           : "-";
            // Only the first two Versus entries are shown, as "Minus Last move" and "Minus
            // Opposite move"; a missing one shows "-".
            std::string versus[2] = {"-", "-"};
            for (std::size_t i = 0; i < st.Versus.size() && i < 2; ++i)
                versus[i] = PipsInterval(st.Versus[i].second);
            // Cells must follow the order of Rows exactly: 23 fixed figures, then one per quarter.
            // A new row needs its cell at the same position. Total in price gets one decimal more
            // than the prices, so 4 decimals give 5 places.
            std::vector<std::string> cells = {st.Verdict ? st.Verdict->Text : "-",
                                              FormatInt(st.Buy),
                                              FormatInt(st.Sell),
                                              FormatInt(st.NoTrade),
                                              FormatInt(st.Trades),
                                              FormatInt(st.Wins),
                                              PercentText(st.WinRate),
                                              wilson,
                                              RateInterval(st.WinRateInterval),
                                              fmt::format("{:.1f}", st.TotalPips),
                                              FixedText(st.AveragePips, 2),
                                              PipsInterval(st.AveragePipsInterval),
                                              FixedText(st.PValue, 4),
                                              FixedText(st.DetectablePips, 2),
                                              st.BootstrapBlock ? FormatInt(*st.BootstrapBlock) : "-",
                                              versus[0],
                                              versus[1],
                                              fmt::format("{:.{}f}", st.TotalPrice, decimals + 1),
                                              st.AveragePercent ? fmt::format("{:.4f}%", *st.AveragePercent)
                                                                : "-",
                                              FixedText(st.ProfitFactor, 2),
                                              fmt::format("{:.1f}", st.MaxDrawdownPips),
                                              PercentText(st.DirectionAccuracy),
                                              PercentText(st.HoldDirectionAccuracy)};
            // A quarter with no trades shows just "0".
            for (const TQuarterStatistics& q : st.Quarters)
                cells.push_back(q.Trades ? fmt::format("{}, {}, {}", q.Trades, PercentText(q.WinRate),
                                                       FixedText(q.AveragePips, 2))
                                         : "0");
            // Transposes one strategy's list into the [row][column] layout, adding one column to
            // each row.
            for (std::size_t row = 0; row < table.Rows.size(); ++row)
                table.Cells[row].push_back(cells[row]);
        }
    }
    return table;
}

std::vector<TEquityCurve> TBacktestLogic::EquityCurves() const {
    std::vector<TEquityCurve> curves;
    if (!Result_) return curves;
    for (const auto* group : {&Result_->Horizons, &Result_->Baselines}) {
        for (const TStrategyResult& s : *group) {
            TEquityCurve curve;
            curve.Title = StrategyTitle(s.Name);
            // Found by which group is being walked, not by the strategy's name.
            curve.Baseline = group == &Result_->Baselines;
            // The trades are walked once alongside the rows, so a trade is added only when it is
            // met in ascending row order. The curve gets one point per evaluated row: 200 points
            // for Bars 200.
            double cumulative = 0;
            auto trade = s.Trades.begin();
            for (int row = Result_->FirstRow; row < Result_->FirstRow + Result_->Bars; ++row) {
                for (; trade != s.Trades.end() && trade->Row == row; ++trade)
                    cumulative += trade->Pips;
                curve.Points.emplace_back(row, cumulative);
            }
            curves.push_back(std::move(curve));
        }
    }
    return curves;
}

std::vector<TTradeLine> TBacktestLogic::TradeLines() const {
    std::vector<TTradeLine> lines;
    if (!Result_) return lines;
    for (const auto* group : {&Result_->Horizons, &Result_->Baselines})
        for (const TStrategyResult& s : *group)
            for (const TTrade& t : s.Trades)
                lines.push_back({StrategyTitle(s.Name), t});
    return lines;
}

std::vector<TVerdictLine> TBacktestLogic::Verdicts() const {
    std::vector<TVerdictLine> lines;
    if (!Result_) return lines;
    for (const TStrategyResult& h : Result_->Horizons) {
        if (!h.Statistics.Verdict) continue;
        const TVerdict& v = *h.Statistics.Verdict;
        std::string detectable;
        // Without a detectable edge the line's Detectable stays empty.
        if (h.Statistics.DetectablePips)
            detectable = fmt::format("an edge below {} pips a trade could not be seen in these {} rows",
                                     FixedText(h.Statistics.DetectablePips, 1), Result_->Bars);
        lines.push_back({StrategyTitle(h.Name), v.Edge,
                         StrategyTitle(h.Name) + ": " + v.Text + " (" + v.Reason + ")", detectable});
    }
    return lines;
}

std::vector<std::string> TBacktestLogic::ChartStrategies() const {
    std::vector<std::string> titles;
    if (!Result_) return titles;
    for (const auto* group : {&Result_->Horizons, &Result_->Baselines})
        for (const TStrategyResult& s : *group)
            titles.push_back(StrategyTitle(s.Name));
    return titles;
}

TTradesChart TBacktestLogic::PriceChart() const {
    TTradesChart chart;
    if (!Result_) return chart;
    // The chart covers the evaluated rows plus the hold after the last one, clipped to the
    // history's end. FirstRow 1790, Bars 200, Hold 10 and 2000 closes give rows 1790 to 1999.
    const int last = std::min(Result_->FirstRow + Result_->Bars - 1 + Result_->Hold,
                              static_cast<int>(ResultCloses_.size()) - 1);
    for (int row = Result_->FirstRow; row <= last; ++row)
        chart.Closes.emplace_back(row, ResultCloses_[static_cast<std::size_t>(row)]);
    int index = 0;
    for (const auto* group : {&Result_->Horizons, &Result_->Baselines}) {
        for (const TStrategyResult& s : *group) {
            // index counts across both groups in column order; only the chosen strategy fills
            // title and trades, so an index past the end leaves the chart without trades.
            if (index++ != ChartStrategy_) continue;
            chart.Title = StrategyTitle(s.Name);
            chart.Trades = s.Trades;
        }
    }
    return chart;
}

std::string TBacktestLogic::ExportFileName() const {
    return (ExportName_.empty() ? std::string("backtest") : ExportName_) + "-trades.csv";
}

// ---- Handlers --------------------------------------------------------------------------------------------

void TBacktestLogic::StartRun() {
    if (Running()) return;
    // The settings are parsed first, so a bad text throws before any state changes.
    const TBacktestSettings settings = Settings();
    if (History_.Count() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        const int firstRow =
            FirstEvaluatedRow(static_cast<int>(History_.Count()), settings.Bars, settings.Hold);
        // A distance out of range or a price out of bounds in the rows read is refused, as Calculate does.
        const int firstRead = std::max(0, firstRow - static_cast<int>(MaxLongTermPrices) + 1);
        if (std::string refusal = CalculationRefusal(settings.StopLossPips, settings.TakeProfitPips, History_,
                                                     static_cast<std::size_t>(firstRead));
            !refusal.empty())
            throw EKestrovaError(refusal);
    }

    // The thread of the run before has reported its end; it may still be on its way out.
    Job_.Wait();
    // Each run gets a new number that its callbacks carry, so late reports of an earlier run are
    // dropped by JobProgress and JobFinished.
    const std::uint64_t run = ++Run_;
    // These run on the job thread and only hand the report over; no state is touched there.
    Job_.OnProgress = [this, run](const TBacktestProgress& progress) {
        Report([this, run, progress] { JobProgress(run, progress); });
    };
    Job_.OnFinished = [this, run](const TBacktestCompletion& completion) {
        Report([this, run, completion] { JobFinished(run, completion); });
    };
    State_ = TBacktestState::Running;
    Cancelling_ = false;
    Progress_ = {};
    // Total is set ahead of the first report, so the text reads "0 of 200 rows" at once.
    Progress_.Total = settings.Bars;
    Seconds_ = 0;
    Error_.clear();
    // Kept apart from ResultSettings_ and copied over only on Finished, so the summary of the
    // result on show stays true during and after this run.
    RunSettings_ = settings;
    Job_.Start(History_, settings);
    Changed();
}

void TBacktestLogic::CancelRun() {
    // A second cancel is ignored; Cancelling_ is cleared when JobFinished handles the end of the
    // run.
    if (!Running() || Cancelling_) return;
    Cancelling_ = true;
    Job_.Cancel();
    Changed();
}

void TBacktestLogic::ExportTrades() {
    if (!Result_) return;
    const std::optional<std::string> file =
        Prompt().SaveFileNamed({{"CSV", {"*.csv"}}}, true, ExportFileName());
    // No file means the dialog was cancelled, and nothing is written.
    if (!file) return;
    WriteFileAtomically(*file, TradesCsv(*Result_));
}

void TBacktestLogic::CloseWindow() {
    // Cancel and Wait run even when no run is going. After Wait, the final report may be queued or
    // posted but not yet handled, so State_ can still be Running here.
    Job_.Cancel();
    Job_.Wait();
    if (!Running()) return;
    // Makes the report still pending fail the run check, so the Cancelled set here stays.
    ++Run_; // what the run still reports is of no interest now
    State_ = TBacktestState::Cancelled;
    Cancelling_ = false;
    Changed();
}

// ---- Reports of the run ------------------------------------------------------------------------------

void TBacktestLogic::Report(std::function<void()> report) {
    // With Post, the report goes to the owner's thread; without it, it is queued under the lock,
    // since the job thread calls this.
    if (Post) {
        Post(std::move(report));
        return;
    }
    std::lock_guard lock(QueueLock_);
    Queue_.push_back(std::move(report));
}

void TBacktestLogic::DeliverQueued() {
    // The lock is held only to take one report, which then runs unlocked. A report that throws, as
    // JobFinished does on failure, leaves the rest queued for the next DeliverQueued.
    for (;;) {
        std::function<void()> report;
        {
            std::lock_guard lock(QueueLock_);
            if (Queue_.empty()) return;
            report = std::move(Queue_.front());
            Queue_.pop_front();
        }
        report();
    }
}

void TBacktestLogic::JobProgress(std::uint64_t run, const TBacktestProgress& progress) {
    // Reports of an older run, or arriving after the run ended, are ignored.
    if (run != Run_ || !Running()) return;
    Progress_ = progress;
    Changed();
}

void TBacktestLogic::JobFinished(std::uint64_t run, const TBacktestCompletion& completion) {
    if (run != Run_ || !Running()) return;
    Cancelling_ = false;
    Seconds_ = completion.Seconds;
    switch (completion.Outcome) {
    case TBacktestOutcome::Finished:
        State_ = TBacktestState::Done;
        Result_ = completion.Result;
        ResultSettings_ = RunSettings_;
        ResultSeconds_ = completion.Seconds;
        // Sized to the whole history. Rows before FirstRow, and prices that do not parse, stay 0;
        // PriceChart reads only from FirstRow on.
        ResultCloses_.assign(History_.Count(), 0.0);
        for (std::size_t i = static_cast<std::size_t>(std::max(0, Result_->FirstRow)); i < History_.Count();
             ++i)
            ResultCloses_[i] = TryParsePrice(History_[i]).value_or(0.0);
        // The chosen strategy stays if it is still a column of the new result; otherwise the first
        // one is chosen.
        if (ChartStrategy_ >= static_cast<int>(ChartStrategies().size())) ChartStrategy_ = 0;
        // Done is set equal to Total so the text reads "200 of 200 rows in 1:23".
        Progress_.Done = Progress_.Total;
        break;
    case TBacktestOutcome::Cancelled:
        State_ = TBacktestState::Cancelled;
        break;
    case TBacktestOutcome::Failed:
        State_ = TBacktestState::Failed;
        Error_ = completion.Error;
        break;
    }
    Changed();
    // Thrown only after Changed, so the view already shows Failed when the error reaches whoever
    // ran the report.
    if (State_ == TBacktestState::Failed) throw EKestrovaError(Error_);
}

void TBacktestLogic::Changed() {
    // OnChange is optional; without it changes are just stored.
    if (OnChange) OnChange();
}

} // namespace kestrova
