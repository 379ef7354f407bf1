/*
 * Converts backtest statistics and record-sized results to JSON objects and back. Absent values
 * become null and intervals become [low, high] arrays, so every key is always written. The readers
 * fetch each key with at(), reject other shapes with nlohmann exceptions, and read counts through
 * WholeNumberOf. Whole results keep only each strategy's name and statistics; per-row signals and
 * trades are neither written nor restored. The versus and verdict keys travel together: they are
 * written only when a verdict is set, and read back only when "verdict" is present.
 */
#include "backtest/BacktestJson.h"

#include "backtest/JsonNumbers.h"

namespace kestrova {

namespace {

nlohmann::json Optional(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// A value that is neither null nor a number makes get<double> throw a type error.
std::optional<double> OptionalOf(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    return value.get<double>();
}

nlohmann::json IntervalJson(const std::optional<TInterval>& interval) {
    return interval ? nlohmann::json::array({interval->first, interval->second}) : nlohmann::json(nullptr);
}

// Anything but null or a two-element array, for example [0.1], throws type_error 302.
std::optional<TInterval> IntervalOf(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_array() || value.size() != 2)
        throw nlohmann::json::type_error::create(302, "an interval", &value);
    return TInterval{value.at(0).get<double>(), value.at(1).get<double>()};
}

// Signals and Trades are left out, so a record stays small whatever the number of rows.
nlohmann::json StrategiesJson(const std::vector<TStrategyResult>& strategies) {
    nlohmann::json list = nlohmann::json::array();
    for (const TStrategyResult& s : strategies)
        list.push_back({{"name", s.Name}, {"statistics", StatisticsJson(s.Statistics)}});
    return list;
}

// The rebuilt strategies keep the stored order but have empty Signals and Trades.
std::vector<TStrategyResult> StrategiesOf(const nlohmann::json& list) {
    std::vector<TStrategyResult> strategies;
    for (const nlohmann::json& item : list) {
        TStrategyResult s;
        s.Name = item.at("name").get<std::string>();
        s.Statistics = StatisticsOfJson(item.at("statistics"));
        strategies.push_back(std::move(s));
    }
    return strategies;
}

} // namespace

// The four quarters are written as an array in their original order, each with its trades, win
// rate and average pips.
nlohmann::json StatisticsJson(const TBacktestStatistics& st) {
    nlohmann::json quarters = nlohmann::json::array();
    for (const TQuarterStatistics& q : st.Quarters)
        quarters.push_back({{"trades", q.Trades},
                            {"win_rate", Optional(q.WinRate)},
                            {"average_pips", Optional(q.AveragePips)}});
    nlohmann::json json = {
        {"buy", st.Buy},
        {"sell", st.Sell},
        {"no_trade", st.NoTrade},
        {"trades", st.Trades},
        {"wins", st.Wins},
        {"win_rate", Optional(st.WinRate)},
        {"win_rate_low", Optional(st.WinRateLow)},
        {"win_rate_high", Optional(st.WinRateHigh)},
        {"total_pips", st.TotalPips},
        {"average_pips", Optional(st.AveragePips)},
        {"profit_factor", Optional(st.ProfitFactor)},
        {"max_drawdown_pips", st.MaxDrawdownPips},
        {"direction_accuracy", Optional(st.DirectionAccuracy)},
        {"total_price", st.TotalPrice},
        {"average_percent", Optional(st.AveragePercent)},
        {"hold_direction_accuracy", Optional(st.HoldDirectionAccuracy)},
        {"win_rate_interval", IntervalJson(st.WinRateInterval)},
        {"average_pips_interval", IntervalJson(st.AveragePipsInterval)},
        {"bootstrap_block", st.BootstrapBlock ? nlohmann::json(*st.BootstrapBlock) : nlohmann::json(nullptr)},
        {"p_value", Optional(st.PValue)},
        {"detectable_pips", Optional(st.DetectablePips)},
        {"quarters", quarters}};
    // Only horizons that have been through AddBootstrapStatistics carry a verdict, so baselines
    // get no versus, verdict or verdict_reason keys. versus becomes an object keyed by baseline
    // name, and nlohmann's default object keeps its keys sorted.
    if (st.Verdict) {
        nlohmann::json versus = nlohmann::json::object();
        for (const auto& [baseline, interval] : st.Versus)
            versus[baseline] = IntervalJson(interval);
        json["versus"] = versus;
        json["verdict"] = st.Verdict->Text;
        json["verdict_reason"] = st.Verdict->Reason;
    }
    return json;
}

// Every other key is fetched with at(), so a missing one throws instead of silently reading as
// zero.
TBacktestStatistics StatisticsOfJson(const nlohmann::json& json) {
    TBacktestStatistics st;
    st.Buy = WholeNumberOf<int>(json.at("buy"));
    st.Sell = WholeNumberOf<int>(json.at("sell"));
    st.NoTrade = WholeNumberOf<int>(json.at("no_trade"));
    st.Trades = WholeNumberOf<int>(json.at("trades"));
    st.Wins = WholeNumberOf<int>(json.at("wins"));
    st.WinRate = OptionalOf(json.at("win_rate"));
    st.WinRateLow = OptionalOf(json.at("win_rate_low"));
    st.WinRateHigh = OptionalOf(json.at("win_rate_high"));
    st.TotalPips = json.at("total_pips").get<double>();
    st.AveragePips = OptionalOf(json.at("average_pips"));
    st.ProfitFactor = OptionalOf(json.at("profit_factor"));
    st.MaxDrawdownPips = json.at("max_drawdown_pips").get<double>();
    st.DirectionAccuracy = OptionalOf(json.at("direction_accuracy"));
    st.TotalPrice = json.at("total_price").get<double>();
    st.AveragePercent = OptionalOf(json.at("average_percent"));
    st.HoldDirectionAccuracy = OptionalOf(json.at("hold_direction_accuracy"));
    st.WinRateInterval = IntervalOf(json.at("win_rate_interval"));
    st.AveragePipsInterval = IntervalOf(json.at("average_pips_interval"));
    // A null block leaves BootstrapBlock empty; any other value has to be a whole number.
    if (!json.at("bootstrap_block").is_null())
        st.BootstrapBlock = WholeNumberOf<int>(json.at("bootstrap_block"));
    st.PValue = OptionalOf(json.at("p_value"));
    st.DetectablePips = OptionalOf(json.at("detectable_pips"));
    const nlohmann::json& quarters = json.at("quarters");
    // The array must have exactly as many entries as Quarters, which is four, or the read is
    // rejected.
    if (!quarters.is_array() || quarters.size() != st.Quarters.size())
        throw nlohmann::json::type_error::create(302, "four quarters", &quarters);
    for (std::size_t i = 0; i < st.Quarters.size(); ++i) {
        st.Quarters[i].Trades = WholeNumberOf<int>(quarters[i].at("trades"));
        st.Quarters[i].WinRate = OptionalOf(quarters[i].at("win_rate"));
        st.Quarters[i].AveragePips = OptionalOf(quarters[i].at("average_pips"));
    }
    // The baselines come back in the object's key order, not necessarily the order in which they
    // were written.
    if (json.contains("verdict")) {
        for (const auto& [baseline, interval] : json.at("versus").items())
            st.Versus.emplace_back(baseline, IntervalOf(interval));
        TVerdict verdict;
        verdict.Text = json.at("verdict").get<std::string>();
        verdict.Reason = json.at("verdict_reason").get<std::string>();
        // Edge is not stored; it is derived from the text, which VerdictOf sets to "edge" only
        // when it finds one.
        verdict.Edge = verdict.Text == "edge";
        st.Verdict = verdict;
    }
    return st;
}

// "cost" holds the cost in pips, as CostPips does.
nlohmann::json RecordResultJson(const TBacktestResult& r) {
    return {{"rows", r.Rows},
            {"bars", r.Bars},
            {"hold", r.Hold},
            {"decimals", r.Decimals},
            {"cost", r.CostPips},
            {"one_position", r.OnePosition},
            {"first_row", r.FirstRow},
            {"horizons", StrategiesJson(r.Horizons)},
            {"baselines", StrategiesJson(r.Baselines)}};
}

// Each field is read back from the key RecordResultJson wrote for it; the result has no per-row
// lists.
TBacktestResult RecordResultOfJson(const nlohmann::json& json) {
    TBacktestResult r;
    r.Rows = WholeNumberOf<int>(json.at("rows"));
    r.Bars = WholeNumberOf<int>(json.at("bars"));
    r.Hold = WholeNumberOf<int>(json.at("hold"));
    r.Decimals = WholeNumberOf<int>(json.at("decimals"));
    r.CostPips = json.at("cost").get<double>();
    r.OnePosition = json.at("one_position").get<bool>();
    r.FirstRow = WholeNumberOf<int>(json.at("first_row"));
    r.Horizons = StrategiesOf(json.at("horizons"));
    r.Baselines = StrategiesOf(json.at("baselines"));
    return r;
}

} // namespace kestrova
