// A shown horizon and an export's settings as kestrova-cli prints them, and read back.
#include "watch/SignalJson.h"

#include "base/Version.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Every field of the horizon is set, so a round trip that dropped any one of them would fail the
// equality check below.
TShownHorizon BuyHorizon() {
    TShownHorizon h;
    h.Kind = TSignalKind::Buy;
    h.Buy = 57.12;
    h.Sell = 42.88;
    h.Probability = "Buy 57.12% Sell 42.88%";
    h.Predicted = "1.10012";
    h.StopLoss = "1.09950";
    h.TakeProfit = "1.10100";
    h.Series = {1.1, 1.1001, 1.10012};
    return h;
}

// The stop loss is given no source, and the expected JSON below prints that default as "options".
// The take profit is marked as coming from a flag.
TExportSettings ExportSettings() {
    TExportSettings s;
    s.File = "EURUSD60.csv";
    s.Instrument = "EURUSD";
    s.TimeFrame = TTimeFrame::H1;
    s.Decimals = 4;
    s.Digits = 5;
    s.StopLoss = 50;
    s.TakeProfit = 70;
    s.TimeFrameFrom = TSettingSource::Export;
    s.DecimalsFrom = TSettingSource::Export;
    s.TakeProfitFrom = TSettingSource::Flag;
    return s;
}

} // namespace

TEST(SignalJson, HorizonsReadBackAsWritten) {
    const TShownHorizon buy = BuyHorizon();
    const nlohmann::json json = HorizonJson(buy);
    EXPECT_EQ(json.at("signal"), "Buy");
    // The signal is written both as a name and as the numeric code of its kind.
    EXPECT_EQ(json.at("kind"), SignalKindCode(TSignalKind::Buy));
    EXPECT_EQ(HorizonOfJson(json), buy);

    TShownHorizon none;
    none.NoData = true;
    // A horizon without data is written as that flag alone, with none of the other keys.
    EXPECT_EQ(HorizonJson(none), nlohmann::json({{"no_data", true}}));
    EXPECT_EQ(HorizonOfJson(HorizonJson(none)), none);

    nlohmann::json unknownKind = json;
    unknownKind["kind"] = 9;
    // A kind code outside the known kinds, or a missing series, throws a json exception instead of
    // yielding a partial horizon.
    EXPECT_THROW(HorizonOfJson(unknownKind), nlohmann::json::exception);
    nlohmann::json missing = json;
    missing.erase("series");
    EXPECT_THROW(HorizonOfJson(missing), nlohmann::json::exception);
}

TEST(SignalJson, SettingsHaveTheShapeOfTheSignalCommandAndReadBack) {
    const TExportSettings s = ExportSettings();
    const nlohmann::json json = ExportSettingsJson(s, 42);
    // The program version is spliced into the expected text, so the comparison holds whatever
    // ProgramVersion returns.
    EXPECT_EQ(json, nlohmann::json::parse(std::string(R"({"file": "EURUSD60.csv", "instrument": "EURUSD",
        "time_frame": "H1", "decimals": 4, "digits": 5, "stop_loss": 50, "take_profit": 70,
        "seed": 42, "version": ")") + ProgramVersion() +
                                          R"(", "source": {"decimals": "export",
        "time_frame": "export", "stop_loss": "options", "take_profit": "flag"}})"));

    std::optional<std::uint64_t> seed;
    // The seed comes back through the out parameter, not inside the settings.
    const TExportSettings back = ExportSettingsOfJson(json, seed);
    EXPECT_EQ(seed, 42u);
    EXPECT_EQ(ExportSettingsJson(back, seed), json);

    // Typed prices without a seed: no file, no instrument, no digits, no seed.
    const TExportSettings typed;
    const nlohmann::json typedJson = ExportSettingsJson(typed, std::nullopt);
    // Absent values must appear as JSON null, not be left out of the object.
    for (const char* key : {"file", "instrument", "digits", "seed"})
        EXPECT_TRUE(typedJson.at(key).is_null()) << key;
    EXPECT_EQ(ExportSettingsJson(ExportSettingsOfJson(typedJson, seed), seed), typedJson);
    // Reading settings whose seed is null clears the seed that the earlier read had set to 42.
    EXPECT_FALSE(seed);

    // Each pair breaks one field: an unknown time frame, text where a number belongs, a decimals
    // count far beyond an int, a stop loss above 32 bits (4294967346 is 2^32 + 50), a negative
    // seed and a fractional digit count.
    for (const auto& [key, value] : {std::pair<const char*, nlohmann::json>{"time_frame", "H2"},
                                     {"decimals", "four"},
                                     {"decimals", 1e300},
                                     {"stop_loss", 4294967346u},
                                     {"seed", -1},
                                     {"digits", 2.5}}) {
        nlohmann::json wrong = json;
        wrong[key] = value;
        EXPECT_THROW(ExportSettingsOfJson(wrong, seed), nlohmann::json::exception) << key;
    }
    nlohmann::json wrongSource = json;
    // An unknown source name throws too, just as a bad value does.
    wrongSource["source"]["decimals"] = "guess";
    EXPECT_THROW(ExportSettingsOfJson(wrongSource, seed), nlohmann::json::exception);
}
