// The exit rule, the statistics of a strategy and the trades file of a backtest.
#include "backtest/Backtest.h"

#include "base/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kestrova {

namespace {

// The shortest text that reads back to the same number, as the JSON output writes numbers.
std::string NumberText(double value) {
    // Thirty-two characters hold the longest shortest-form text of any double (sign, up to 17
    // digits, a point and an exponent), so to_chars always succeeds here and the pointer it
    // returns marks the end of the text.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

// Each signal other than NoTrade enters at the close of its own row and watches the next `hold`
// closes, so closes must reach at least Row + hold for every trading signal. With hold 3 and a
// signal at row 10, rows 11 to 13 are checked, and the trade leaves at row 13 by Time when none of
// them crosses a level.
std::vector<TTrade> TradesOf(const std::vector<TRowSignal>& signals, const std::vector<double>& closes,
                             int hold, int decimals) {
    // Turns a price move into pips: with 4 decimals a move of 0.0001 counts 0.0001 x 10000 = 1
    // pip.
    const double pipsPerUnit = std::pow(10.0, decimals);
    std::vector<TTrade> trades;
    for (const TRowSignal& s : signals) {
        if (s.Kind == TSignalKind::NoTrade) continue;
        TTrade t;
        t.Row = s.Row;
        t.Kind = s.Kind;
        t.Entry = closes[static_cast<std::size_t>(s.Row)];
        t.StopLoss = s.StopLoss;
        t.TakeProfit = s.TakeProfit;
        const bool buy = s.Kind == TSignalKind::Buy;
        // Time at the end of the hold is the default; the first close that crosses a level below
        // overrides it.
        t.ExitRow = s.Row + hold;
        t.Reason = TExitReason::Time;
        for (int r = s.Row + 1; r <= s.Row + hold; ++r) {
            const double close = closes[static_cast<std::size_t>(r)];
            // Only closes are compared, inclusively, and on each row the stop loss is tested
            // before the take profit.
            if (buy ? close <= s.StopLoss : close >= s.StopLoss) {
                t.ExitRow = r;
                t.Reason = TExitReason::StopLoss;
                break;
            }
            if (buy ? close >= s.TakeProfit : close <= s.TakeProfit) {
                t.ExitRow = r;
                t.Reason = TExitReason::TakeProfit;
                break;
            }
        }
        t.Exit = closes[static_cast<std::size_t>(t.ExitRow)];
        // The sign flips for a sell, so a falling price earns: a sell entered at 1.2000 and left
        // at 1.1980 with 4 decimals gives -1 x -0.0020 x 10000 = +20 pips.
        t.Pips = (buy ? 1 : -1) * (t.Exit - t.Entry) * pipsPerUnit;
        trades.push_back(t);
    }
    return trades;
}

// The Wilson score interval of wins / n at 95 %; n must be above 0. With 6 wins of 10: p = 0.6,
// z2n = 0.384, centre 0.572, half 0.260, giving 0.313 to 0.832.
std::pair<double, double> WilsonInterval(int wins, int n) {
    constexpr double z = 1.959963984540054; // the 97.5 % point of the normal distribution
    const double p = static_cast<double>(wins) / n;
    const double z2n = z * z / n;
    const double centre = (p + z2n / 2) / (1 + z2n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2n / (4.0 * n)) / (1 + z2n);
    // The clamps keep rounding from pushing the ends past 0 or 1 when wins is 0 or n.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Direction accuracy is counted only when `horizon` is set, and only on rows with a predicted
// price, each of which needs the close of the following row.
TBacktestStatistics StatisticsOf(const std::vector<TRowSignal>& signals, const std::vector<TTrade>& trades,
                                 const std::vector<double>& closes, bool horizon) {
    TBacktestStatistics st;
    int moved = 0, agreed = 0;
    for (const TRowSignal& s : signals) {
        (s.Kind == TSignalKind::Buy ? st.Buy : s.Kind == TSignalKind::Sell ? st.Sell : st.NoTrade) += 1;
        if (!horizon || !s.Predicted) continue;
        const auto t = static_cast<std::size_t>(s.Row);
        const double predicted = ParsePrice(*s.Predicted);
        const double close = closes[t];
        const double next = closes[t + 1];
        // A row where the prediction or the next close equals the current close counts as neither
        // right nor wrong.
        if (predicted == close || next == close) continue;
        ++moved;
        agreed += (predicted > close) == (next > close);
    }
    if (moved > 0) st.DirectionAccuracy = static_cast<double>(agreed) / moved;

    // The peak starts at 0, so losses from the very first trade count as drawdown: pips +10, -30,
    // +5 make cumulative 10, -20, -15 and a largest drawdown of 30.
    double won = 0, lost = 0, cumulative = 0, peak = 0;
    for (const TTrade& t : trades) {
        ++st.Trades;
        if (t.Pips > 0) {
            ++st.Wins;
            won += t.Pips;
        } else {
            lost += t.Pips;
        }
        cumulative += t.Pips;
        peak = std::max(peak, cumulative);
        st.MaxDrawdownPips = std::max(st.MaxDrawdownPips, peak - cumulative);
    }
    st.TotalPips = cumulative;
    if (st.Trades > 0) {
        st.WinRate = static_cast<double>(st.Wins) / st.Trades;
        const auto [low, high] = WilsonInterval(st.Wins, st.Trades);
        st.WinRateLow = low;
        st.WinRateHigh = high;
        st.AveragePips = cumulative / st.Trades;
    }
    // ProfitFactor is set only when some trade lost: won 60 and lost -20 give 3.
    if (lost < 0) st.ProfitFactor = won / -lost;
    return st;
}

// One line per trade, the horizons' trades before the baselines', with the strategy's name in the
// horizon column; names are written as they stand, without quoting.
std::string TradesCsv(const TBacktestResult& result) {
    std::string csv = "horizon,row,signal,entry,stop_loss,take_profit,exit_row,exit,reason,pips\n";
    for (const auto* group : {&result.Horizons, &result.Baselines}) {
        for (const TStrategyResult& strategy : *group) {
            for (const TTrade& t : strategy.Trades) {
                csv += strategy.Name + ',' + std::to_string(t.Row) + ',' + SignalKindName(t.Kind) + ',' +
                       NumberText(t.Entry) + ',' + NumberText(t.StopLoss) + ',' + NumberText(t.TakeProfit) +
                       ',' + std::to_string(t.ExitRow) + ',' + NumberText(t.Exit) + ',' +
                       ExitReasonName(t.Reason) + ',' + NumberText(t.Pips) + '\n';
            }
        }
    }
    return csv;
}

} // namespace kestrova
