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
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

double RoundedAmount(double value, int decimals) {
    // A billionth of the unit, as long as the scaled value still holds whole numbers exactly.
    const double scale = std::pow(10.0, 9 + decimals);
    const double scaled = value * scale;
    if (!(std::fabs(scaled) < 4e15)) return value;
    return std::round(scaled) / scale;
}

double PipsOf(double entry, double exit, int direction, int decimals) {
    return RoundedAmount(direction * (exit - entry) * std::pow(10.0, decimals));
}

std::vector<TTrade> TradesOf(const std::vector<TRowSignal>& signals, const std::vector<double>& closes,
                             int hold, int decimals, double costPips, bool onePosition) {
    const double pipsPerUnit = std::pow(10.0, decimals);
    std::vector<TTrade> trades;
    for (const TRowSignal& s : signals) {
        if (s.Kind == TSignalKind::NoTrade) continue;
        if (onePosition && !trades.empty() && s.Row < trades.back().ExitRow) continue;
        TTrade t;
        t.Row = s.Row;
        t.Kind = s.Kind;
        t.Entry = closes[static_cast<std::size_t>(s.Row)];
        t.StopLoss = s.StopLoss;
        t.TakeProfit = s.TakeProfit;
        const bool buy = s.Kind == TSignalKind::Buy;
        t.ExitRow = s.Row + hold;
        t.Reason = TExitReason::Time;
        for (int r = s.Row + 1; r <= s.Row + hold; ++r) {
            const double close = closes[static_cast<std::size_t>(r)];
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
        t.GrossPips = PipsOf(t.Entry, t.Exit, buy ? 1 : -1, decimals);
        t.Pips = costPips == 0 ? t.GrossPips : RoundedAmount(t.GrossPips - costPips);
        t.PriceMove = RoundedAmount(t.Pips / pipsPerUnit, decimals);
        t.Percent = t.Entry != 0 ? t.PriceMove / t.Entry * 100 : 0;
        trades.push_back(t);
    }
    return trades;
}

std::pair<double, double> WilsonInterval(int wins, int n) {
    constexpr double z = 1.959963984540054; // the 97.5 % point of the normal distribution
    const double p = static_cast<double>(wins) / n;
    const double z2n = z * z / n;
    const double centre = (p + z2n / 2) / (1 + z2n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2n / (4.0 * n)) / (1 + z2n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

namespace {

// The win rate and average pips of some trades; none when there are none.
template <class Trades>
void RateAndAverage(const Trades& trades, int& count, std::optional<double>& winRate,
                    std::optional<double>& average) {
    int wins = 0;
    double pips = 0;
    count = 0;
    for (const TTrade& t : trades) {
        ++count;
        wins += t.Pips > 0;
        pips += t.Pips;
    }
    if (count == 0) return;
    winRate = static_cast<double>(wins) / count;
    average = pips / count;
}

} // namespace

TBacktestStatistics StatisticsOf(const std::vector<TRowSignal>& signals, const std::vector<TTrade>& trades,
                                 const std::vector<double>& closes, bool horizon, int hold, int decimals) {
    TBacktestStatistics st;
    int moved = 0, agreed = 0;
    int movedOverHold = 0, agreedOverHold = 0;
    for (const TRowSignal& s : signals) {
        (s.Kind == TSignalKind::Buy ? st.Buy : s.Kind == TSignalKind::Sell ? st.Sell : st.NoTrade) += 1;
        const auto t = static_cast<std::size_t>(s.Row);
        if (hold > 0 && s.Kind != TSignalKind::NoTrade &&
            t + static_cast<std::size_t>(hold) < closes.size()) {
            const double close = closes[t];
            const double later = closes[t + static_cast<std::size_t>(hold)];
            if (later != close) {
                ++movedOverHold;
                agreedOverHold += (s.Kind == TSignalKind::Buy) == (later > close);
            }
        }
        if (!horizon || !s.Predicted) continue;
        const double predicted = ParsePrice(*s.Predicted);
        const double close = closes[t];
        const double next = closes[t + 1];
        if (predicted == close || next == close) continue;
        ++moved;
        agreed += (predicted > close) == (next > close);
    }
    if (moved > 0) st.DirectionAccuracy = static_cast<double>(agreed) / moved;
    if (movedOverHold > 0) st.HoldDirectionAccuracy = static_cast<double>(agreedOverHold) / movedOverHold;

    double won = 0, lost = 0, cumulative = 0, peak = 0, price = 0, percent = 0;
    for (const TTrade& t : trades) {
        ++st.Trades;
        if (t.Pips > 0) {
            ++st.Wins;
            won += t.Pips;
        } else {
            lost += t.Pips;
        }
        cumulative += t.Pips;
        price += t.PriceMove;
        percent += t.Percent;
        peak = std::max(peak, cumulative);
        st.MaxDrawdownPips = std::max(st.MaxDrawdownPips, peak - cumulative);
    }
    st.TotalPips = RoundedAmount(cumulative);
    st.TotalPrice = RoundedAmount(price, decimals);
    st.MaxDrawdownPips = RoundedAmount(st.MaxDrawdownPips);
    if (st.Trades > 0) {
        st.WinRate = static_cast<double>(st.Wins) / st.Trades;
        const auto [low, high] = WilsonInterval(st.Wins, st.Trades);
        st.WinRateLow = low;
        st.WinRateHigh = high;
        st.AveragePips = cumulative / st.Trades;
        st.AveragePercent = percent / st.Trades;
    }
    if (lost < 0) st.ProfitFactor = won / -lost;

    // Four consecutive blocks of the evaluated rows, as equal as the count of rows allows; a
    // trade belongs to the block of the row it opened at.
    if (!signals.empty()) {
        const long long first = signals.front().Row;
        const long long rows = static_cast<long long>(signals.size());
        for (std::size_t q = 0; q < st.Quarters.size(); ++q) {
            const long long from = first + rows * static_cast<long long>(q) / 4;
            const long long to = first + rows * static_cast<long long>(q + 1) / 4;
            std::vector<TTrade> inside;
            for (const TTrade& t : trades)
                if (t.Row >= from && t.Row < to) inside.push_back(t);
            TQuarterStatistics& quarter = st.Quarters[q];
            RateAndAverage(inside, quarter.Trades, quarter.WinRate, quarter.AveragePips);
        }
    }
    return st;
}

std::string TradesCsv(const TBacktestResult& result) {
    std::string csv = "horizon,row,signal,entry,stop_loss,take_profit,exit_row,exit,reason,pips,gross_pips,"
                      "price_move,percent\n";
    for (const auto* group : {&result.Horizons, &result.Baselines}) {
        for (const TStrategyResult& strategy : *group) {
            for (const TTrade& t : strategy.Trades) {
                csv += strategy.Name + ',' + std::to_string(t.Row) + ',' + SignalKindName(t.Kind) + ',' +
                       NumberText(t.Entry) + ',' + NumberText(t.StopLoss) + ',' + NumberText(t.TakeProfit) +
                       ',' + std::to_string(t.ExitRow) + ',' + NumberText(t.Exit) + ',' +
                       ExitReasonName(t.Reason) + ',' + NumberText(t.Pips) + ',' + NumberText(t.GrossPips) +
                       ',' + NumberText(t.PriceMove) + ',' + NumberText(t.Percent) + '\n';
            }
        }
    }
    return csv;
}

} // namespace kestrova
