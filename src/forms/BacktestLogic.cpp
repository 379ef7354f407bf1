#include "forms/BacktestLogic.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "forms/WorkspaceLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace kestrova {

const std::array<const char*, 3> TFrmBacktest::HorizonItems = {"Short term", "Long term", "Both"};
const std::array<const char*, 5> TFrmBacktest::DecimalItems = {"1", "2", "3", "4", "5"};
const char* const TFrmBacktest::NoExportText =
    "A backtest needs a loaded price export, and this workspace has typed prices. Load an export "
    "into it (File > Open... or \"From File\"), then open the backtest again.";

namespace {

constexpr const char* WorkspaceCaption = "Calculate - ";

// A seed is a whole number from 0 up; blanks around it are allowed, nothing else.
std::optional<std::uint64_t> ParseSeed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(' ');
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    std::uint64_t seed = 0;
    const auto [ptr, error] = std::from_chars(begin, end, seed);
    if (error != std::errc() || ptr != end) throw EConvertError::NotInteger(text);
    return seed;
}

// "0:42", "12:05", "1:02:03".
std::string Duration(double seconds) {
    const long long total = std::llround(std::max(0.0, seconds));
    if (total >= 3600) return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

// "1 row", "12 rows".
std::string Rows(long long count) {
    return fmt::format("{} {}", count, count == 1 ? "row" : "rows");
}

std::string Percent(const std::optional<double>& share) {
    return share ? fmt::format("{:.1f}%", *share * 100) : "-";
}

std::string Fixed(const std::optional<double>& value, int decimals) {
    return value ? fmt::format("{:.{}f}", *value, decimals) : "-";
}

} // namespace

TFrmBacktest::TFrmBacktest() = default;

TFrmBacktest::~TFrmBacktest() {
    Job_.Cancel();
    Job_.Wait();
}

bool TFrmBacktest::Open(const TWorkspaceLogic& workspace) {
    if (Running()) return true;
    if (workspace.LongTermMode() != ModeFromFile || workspace.LongTermSource().Empty()) {
        ShowMessage("Information", NoExportText, TMsgIcon::Information);
        return false;
    }
    if (Opened_ && workspace.LongTermSource() == History_) return true;

    Opened_ = true;
    History_ = workspace.LongTermSource();
    const std::string& caption = workspace.Caption;
    Title_ = caption.starts_with(WorkspaceCaption)
                 ? std::string(Caption) + " - " + caption.substr(std::string_view(WorkspaceCaption).size())
                 : std::string(Caption);
    DecimalIndex_ = std::clamp(workspace.Decimals() - 1, 0, static_cast<int>(DecimalItems.size()) - 1);
    StopLoss_ = workspace.StopLossText();
    TakeProfit_ = workspace.TakeProfitText();
    State_ = TBacktestState::Idle;
    Progress_ = {};
    Error_.clear();
    Result_.reset();
    Changed();
    return true;
}

// ---- Parameters ------------------------------------------------------------------------------------

// A parameter text or selection is stored, and the view told, only when it really changes.
void TFrmBacktest::SetText(std::string& field, const std::string& text) {
    if (text == field) return;
    field = text;
    Changed();
}

void TFrmBacktest::SetIndex(int& field, int index, std::size_t count) {
    if (index < 0 || index >= static_cast<int>(count) || index == field) return;
    field = index;
    Changed();
}

void TFrmBacktest::SetBarsEdit(const std::string& text) {
    SetText(Bars_, text);
}
void TFrmBacktest::SetHoldEdit(const std::string& text) {
    SetText(Hold_, text);
}
void TFrmBacktest::SetHorizonComboBox(int index) {
    SetIndex(Horizon_, index, HorizonItems.size());
}
void TFrmBacktest::SetDecimalComboBox(int index) {
    SetIndex(DecimalIndex_, index, DecimalItems.size());
}
void TFrmBacktest::SetStopLossEdit(const std::string& text) {
    SetText(StopLoss_, text);
}
void TFrmBacktest::SetTakeProfitEdit(const std::string& text) {
    SetText(TakeProfit_, text);
}
void TFrmBacktest::SetSeedEdit(const std::string& text) {
    SetText(Seed_, text);
}

TBacktestSettings TFrmBacktest::Settings() const {
    TBacktestSettings s;
    s.Bars = ParseInteger(Bars_);
    s.Hold = ParseInteger(Hold_);
    s.Short = Horizon_ != BacktestLongTerm;
    s.Long = Horizon_ != BacktestShortTerm;
    s.Decimals = DecimalIndex_ + 1;
    s.StopLossPips = ParseInteger(StopLoss_);
    s.TakeProfitPips = ParseInteger(TakeProfit_);
    s.Seed = ParseSeed(Seed_);
    s.Threads = 0;
    return s;
}

// ---- State ---------------------------------------------------------------------------------------------

std::string TFrmBacktest::ProgressText() const {
    const std::string rows = fmt::format("{} of {} rows", Progress_.Done, Progress_.Total);
    switch (State_) {
    case TBacktestState::Idle:
        return {};
    case TBacktestState::Running:
        if (Cancelling_) return "Cancelling after " + rows + "...";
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

std::string TFrmBacktest::StrategyTitle(const std::string& name) {
    if (name == "short") return "Short term";
    if (name == "long") return "Long term";
    if (name == "last_move") return "Last move";
    if (name == "opposite_move") return "Opposite move";
    return name;
}

std::string TFrmBacktest::SummaryText() const {
    if (!Result_) {
        if (History_.Empty()) return {};
        const std::string prices = fmt::format("The export holds {} prices", History_.Count());
        const std::optional<int> hold = TryParseInteger(Hold_);
        if (!hold || *hold < 1) return prices + ".";
        // A row needs nine before it and the held rows after it.
        const long long evaluable = std::max(0LL, static_cast<long long>(History_.Count()) - *hold - 9);
        return fmt::format("{}; {} can be evaluated with {} to hold.", prices, Rows(evaluable), Rows(*hold));
    }
    const TBacktestResult& r = *Result_;
    const TBacktestSettings& s = RunSettings_;
    const std::string seed = s.Seed ? "seed " + fmt::format("{}", *s.Seed) : "seed from the clock";
    return fmt::format("Rows {} to {} of {}, trades held at most {} rows, {} decimals, stop loss {} and take "
                       "profit {} pips, {}; took {}.",
                       r.FirstRow, r.FirstRow + r.Bars - 1, r.Rows, r.Hold, r.Decimals, s.StopLossPips,
                       s.TakeProfitPips, seed, Duration(Seconds_));
}

TStatisticsTable TFrmBacktest::StatisticsTable() const {
    TStatisticsTable table;
    table.Rows = {"Buy",
                  "Sell",
                  "No trade",
                  "Trades",
                  "Wins",
                  "Win rate",
                  "95% interval",
                  "Total pips",
                  "Average pips",
                  "Profit factor",
                  "Max drawdown (pips)",
                  "Direction accuracy"};
    if (!Result_) return table;
    std::vector<const TStrategyResult*> strategies;
    for (const auto* group : {&Result_->Horizons, &Result_->Baselines})
        for (const TStrategyResult& s : *group)
            strategies.push_back(&s);
    table.Cells.assign(table.Rows.size(), {});
    for (const TStrategyResult* s : strategies) {
        table.Columns.push_back(StrategyTitle(s->Name));
        const TBacktestStatistics& st = s->Statistics;
        const std::string interval =
            st.WinRate ? fmt::format("{}-{}", Percent(st.WinRateLow), Percent(st.WinRateHigh)) : "-";
        const std::string cells[] = {FormatInt(st.Buy),
                                     FormatInt(st.Sell),
                                     FormatInt(st.NoTrade),
                                     FormatInt(st.Trades),
                                     FormatInt(st.Wins),
                                     Percent(st.WinRate),
                                     interval,
                                     fmt::format("{:.1f}", st.TotalPips),
                                     Fixed(st.AveragePips, 2),
                                     Fixed(st.ProfitFactor, 2),
                                     fmt::format("{:.1f}", st.MaxDrawdownPips),
                                     Percent(st.DirectionAccuracy)};
        for (std::size_t row = 0; row < table.Rows.size(); ++row)
            table.Cells[row].push_back(cells[row]);
    }
    return table;
}

std::vector<TEquityCurve> TFrmBacktest::EquityCurves() const {
    std::vector<TEquityCurve> curves;
    if (!Result_) return curves;
    for (const auto* group : {&Result_->Horizons, &Result_->Baselines}) {
        for (const TStrategyResult& s : *group) {
            TEquityCurve curve;
            curve.Title = StrategyTitle(s.Name);
            curve.Baseline = group == &Result_->Baselines;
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

std::vector<TTradeLine> TFrmBacktest::TradeLines() const {
    std::vector<TTradeLine> lines;
    if (!Result_) return lines;
    for (const auto* group : {&Result_->Horizons, &Result_->Baselines})
        for (const TStrategyResult& s : *group)
            for (const TTrade& t : s.Trades)
                lines.push_back({StrategyTitle(s.Name), t});
    return lines;
}

// ---- Handlers --------------------------------------------------------------------------------------------

void TFrmBacktest::RunButtonClick() {
    if (Running()) return;
    const TBacktestSettings settings = Settings();
    if (History_.Count() <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        FirstEvaluatedRow(static_cast<int>(History_.Count()), settings.Bars, settings.Hold);

    // The thread of the run before has reported its end; it may still be on its way out.
    Job_.Wait();
    const std::uint64_t run = ++Run_;
    Job_.OnProgress = [this, run](const TBacktestProgress& progress) {
        Report([this, run, progress] { JobProgress(run, progress); });
    };
    Job_.OnFinished = [this, run](const TBacktestCompletion& completion) {
        Report([this, run, completion] { JobFinished(run, completion); });
    };
    State_ = TBacktestState::Running;
    Cancelling_ = false;
    Progress_ = {};
    Progress_.Total = settings.Bars;
    Seconds_ = 0;
    Error_.clear();
    Result_.reset();
    RunSettings_ = settings;
    Job_.Start(History_, settings);
    Changed();
}

void TFrmBacktest::CancelButtonClick() {
    if (!Running() || Cancelling_) return;
    Cancelling_ = true;
    Job_.Cancel();
    Changed();
}

void TFrmBacktest::ExportButtonClick() {
    if (!Result_) return;
    const std::optional<std::string> file = Prompt().SaveFile({{"CSV", {"*.csv"}}}, true);
    if (!file) return;
    WriteFileAtomically(*file, TradesCsv(*Result_));
}

void TFrmBacktest::FormClose() {
    Job_.Cancel();
    Job_.Wait();
    if (!Running()) return;
    ++Run_; // what the run still reports is of no interest now
    State_ = TBacktestState::Cancelled;
    Cancelling_ = false;
    Changed();
}

// ---- Reports of the run ------------------------------------------------------------------------------

void TFrmBacktest::Report(std::function<void()> report) {
    if (Post) {
        Post(std::move(report));
        return;
    }
    std::lock_guard lock(QueueLock_);
    Queue_.push_back(std::move(report));
}

void TFrmBacktest::DeliverQueued() {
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

void TFrmBacktest::JobProgress(std::uint64_t run, const TBacktestProgress& progress) {
    if (run != Run_ || !Running()) return;
    Progress_ = progress;
    Changed();
}

void TFrmBacktest::JobFinished(std::uint64_t run, const TBacktestCompletion& completion) {
    if (run != Run_ || !Running()) return;
    Cancelling_ = false;
    Seconds_ = completion.Seconds;
    switch (completion.Outcome) {
    case TBacktestOutcome::Finished:
        State_ = TBacktestState::Done;
        Result_ = completion.Result;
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
    if (State_ == TBacktestState::Failed) throw EKestrovaError(Error_);
}

void TFrmBacktest::Changed() {
    if (OnChange) OnChange();
}

} // namespace kestrova
