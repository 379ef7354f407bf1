/*
 * Converts a shown horizon and an export's settings to JSON objects and back. Each reader mirrors
 * its writer: the keys HorizonJson and ExportSettingsJson write are the ones HorizonOfJson and
 * ExportSettingsOfJson look up with at(), so a missing key or a wrong type throws a nlohmann::json
 * exception. Enumerations travel as codes or names and come back through their lookup functions.
 * An unknown code or name is raised as type_error 302, so callers catch one kind of failure. The
 * keys "cost" and "time_frame_told_by" are written only in some cases and read only when present.
 */
#include "watch/SignalJson.h"

#include "backtest/JsonNumbers.h"
#include "base/Version.h"

#include <string>

namespace kestrova {

namespace {

// An unknown name becomes type_error 302 rather than a default, so a damaged object fails like any
// other wrong shape.
TSettingSource SettingSourceOf(const nlohmann::json& json) {
    if (const auto source = SettingSourceOfName(json.get<std::string>())) return *source;
    throw nlohmann::json::type_error::create(302, "a setting's source", &json);
}

// null gives none. Integral types are read with WholeNumberOf like the required whole numbers, and
// the rest with get<T>.
template <class T> std::optional<T> OptionalOf(const nlohmann::json& json) {
    if (json.is_null()) return std::nullopt;
    if constexpr (std::is_integral_v<T>)
        return WholeNumberOf<T>(json);
    else
        return json.get<T>();
}

} // namespace

nlohmann::json HorizonJson(const TShownHorizon& h) {
    // Only the flag is stored, so HorizonOfJson hands such a horizon back with its other fields at
    // their defaults.
    if (h.NoData) return {{"no_data", true}};
    // Both the kind's code and its name are written; only "kind" is read back.
    return {{"no_data", false},
            {"kind", SignalKindCode(h.Kind)},
            {"signal", SignalKindName(h.Kind)},
            {"buy", h.Buy},
            {"sell", h.Sell},
            {"probability", h.Probability},
            {"predicted", h.Predicted},
            {"stop_loss", h.StopLoss},
            {"take_profit", h.TakeProfit},
            {"series", h.Series}};
}

TShownHorizon HorizonOfJson(const nlohmann::json& json) {
    TShownHorizon h;
    h.NoData = json.at("no_data").get<bool>();
    if (h.NoData) return h;
    // A code that names no kind throws type_error 302 instead of leaving Kind at its default.
    const std::optional<TSignalKind> kind = SignalKindOfCode(WholeNumberOf<long long>(json.at("kind")));
    if (!kind) throw nlohmann::json::type_error::create(302, "a signal kind", &json);
    h.Kind = *kind;
    h.Buy = json.at("buy").get<double>();
    h.Sell = json.at("sell").get<double>();
    h.Probability = json.at("probability").get<std::string>();
    h.Predicted = json.at("predicted").get<std::string>();
    h.StopLoss = json.at("stop_loss").get<std::string>();
    h.TakeProfit = json.at("take_profit").get<std::string>();
    h.Series = json.at("series").get<TVector>();
    return h;
}

nlohmann::json ExportSettingsJson(const TExportSettings& s, std::optional<std::uint64_t> seed) {
    nlohmann::json json = {{"file", OrNull(s.File)},
                           {"instrument", OrNull(s.Instrument)},
                           {"time_frame", TimeFrameCode(s.TimeFrame)},
                           {"decimals", s.Decimals},
                           {"digits", OrNull(s.Digits)},
                           {"stop_loss", s.StopLoss},
                           {"take_profit", s.TakeProfit},
                           {"seed", OrNull(seed)},
                           {"version", ProgramVersion()},
                           {"source",
                            {{"decimals", SettingSourceName(s.DecimalsFrom)},
                             {"time_frame", SettingSourceName(s.TimeFrameFrom)},
                             {"stop_loss", SettingSourceName(s.StopLossFrom)},
                             {"take_profit", SettingSourceName(s.TakeProfitFrom)}}}};
    // Written only when the export itself told the time frame and a clue is known; when the key is
    // absent, the reader leaves TimeFrameToldBy at its default.
    if (s.TimeFrameFrom == TSettingSource::Export && s.TimeFrameToldBy != TTimeFrameClue::None)
        json["time_frame_told_by"] = TimeFrameClueName(s.TimeFrameToldBy);
    // A cost of 0 is still written when its source is not the defaults, so an explicitly given
    // zero survives the round trip.
    if (s.Cost != 0 || s.CostFrom != TSettingSource::Defaults) {
        json["cost"] = s.Cost;
        json["source"]["cost"] = SettingSourceName(s.CostFrom);
    }
    return json;
}

TExportSettings ExportSettingsOfJson(const nlohmann::json& json, std::optional<std::uint64_t>& seed) {
    TExportSettings s;
    s.File = OptionalOf<std::string>(json.at("file"));
    s.Instrument = OptionalOf<std::string>(json.at("instrument"));
    const std::optional<TTimeFrame> timeFrame = TimeFrameOfCode(json.at("time_frame").get<std::string>());
    if (!timeFrame) throw nlohmann::json::type_error::create(302, "a time frame", &json);
    s.TimeFrame = *timeFrame;
    s.Decimals = WholeNumberOf<int>(json.at("decimals"));
    s.Digits = OptionalOf<int>(json.at("digits"));
    s.StopLoss = WholeNumberOf<int>(json.at("stop_loss"));
    s.TakeProfit = WholeNumberOf<int>(json.at("take_profit"));
    // The seed is stored beside the settings rather than in TExportSettings, so it comes back
    // through the out parameter; null gives none.
    seed = OptionalOf<std::uint64_t>(json.at("seed"));
    const nlohmann::json& source = json.at("source");
    s.DecimalsFrom = SettingSourceOf(source.at("decimals"));
    s.TimeFrameFrom = SettingSourceOf(source.at("time_frame"));
    s.StopLossFrom = SettingSourceOf(source.at("stop_loss"));
    s.TakeProfitFrom = SettingSourceOf(source.at("take_profit"));
    // Without "cost", both Cost and CostFrom keep the defaults of TExportSettings.
    if (json.contains("cost")) {
        s.Cost = json.at("cost").get<double>();
        s.CostFrom = SettingSourceOf(source.at("cost"));
    }
    if (json.contains("time_frame_told_by")) {
        const std::string toldBy = json.at("time_frame_told_by").get<std::string>();
        // Unlike the other enumerations, an unrecognised clue name does not throw; TimeFrameToldBy
        // simply stays as it was.
        for (TTimeFrameClue clue : {TTimeFrameClue::FileName, TTimeFrameClue::Timestamps})
            if (toldBy == TimeFrameClueName(clue)) s.TimeFrameToldBy = clue;
    }
    return s;
}

} // namespace kestrova
