/*
 * Turns a watch horizon into its JSON object and back. A no-data horizon carries only its flag
 * both ways. Reading back checks the numeric kind code before it fills the other fields.
 */
#include "watch/WatchJson.h"

namespace kestrova {

nlohmann::json HorizonJson(const TWatchHorizon& h) {
    if (h.NoData) return {{"no_data", true}};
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

TWatchHorizon HorizonOfJson(const nlohmann::json& json) {
    TWatchHorizon h;
    h.NoData = json.at("no_data").get<bool>();
    if (h.NoData) return h;
    const std::optional<TSignalKind> kind = SignalKindOfCode(json.at("kind").get<long long>());
    // An unknown kind code is raised as a JSON type error, so a caller catches it like a missing
    // key from at() or a value of the wrong type.
    if (!kind) throw nlohmann::json::type_error::create(302, "a signal kind", &json);
    h.Kind = *kind;
    h.Buy = json.at("buy").get<double>();
    h.Sell = json.at("sell").get<double>();
    h.Probability = json.at("probability").get<std::string>();
    h.Predicted = json.at("predicted").get<std::string>();
    h.StopLoss = json.at("stop_loss").get<std::string>();
    h.TakeProfit = json.at("take_profit").get<std::string>();
    h.Series = json.at("series").get<std::vector<double>>();
    return h;
}

} // namespace kestrova
