/*
 * Describes the settings a result was computed with, both as the JSON "settings" object and as the
 * table's one-line header, and adds a flag hint to each settings warning for stderr. It also
 * handles the position-size options: AddPositionOptions registers and checks each option as it is
 * parsed, and CheckPositionFlags must then run to make sure they were given together. PositionOf
 * works out the size from the settings, the flags and a last price, and PositionJson or
 * PositionLine prints it.
 */
#include "cli/RunSettings.h"

#include "app/InstrumentStore.h"
#include "base/NumberText.h"
#include "base/Version.h"
#include "prices/ExportDetection.h"
#include "watch/SignalJson.h"

#include <fmt/format.h>
#include <iostream>

namespace kestrova::cli {

nlohmann::json SettingsJson(const TRunSettings& s) {
    return ExportSettingsJson(s, s.Seed);
}

std::string SettingsLine(const TRunSettings& s) {
    // Without a file the prices were typed, so the line names them "typed prices".
    std::string line = "Settings: " + (s.File ? *s.File : std::string("typed prices"));
    if (s.Instrument) line += ", " + *s.Instrument;
    std::string timeFrameSource = SettingSourceName(s.TimeFrameFrom);
    // The clue is named only when the export set the time frame and some clue told it, as in "H1
    // (export, CLUE)".
    if (s.TimeFrameFrom == TSettingSource::Export && s.TimeFrameToldBy != TTimeFrameClue::None)
        timeFrameSource += std::string(", ") + TimeFrameClueName(s.TimeFrameToldBy);
    line += fmt::format(", {} ({}), {} decimals ({}", TimeFrameCode(s.TimeFrame), timeFrameSource, s.Decimals,
                        SettingSourceName(s.DecimalsFrom));
    // This text goes inside the decimals' parentheses, which the next format closes: "4 decimals
    // (export; prices written with 5 digits)".
    if (s.Digits) line += fmt::format("; prices written with {} digits", *s.Digits);
    line += fmt::format("), stop loss {} pips ({}), take profit {} pips ({})", s.StopLoss,
                        SettingSourceName(s.StopLossFrom), s.TakeProfit, SettingSourceName(s.TakeProfitFrom));
    // A zero cost from the defaults is left out, but a zero cost from a flag or the options file
    // is still shown as "cost 0 pips (options)".
    if (s.Cost != 0 || s.CostFrom != TSettingSource::Defaults)
        line += fmt::format(", cost {} pips ({})", FormatGeneral(s.Cost), SettingSourceName(s.CostFrom));
    if (s.Seed) line += fmt::format(", seed {}", *s.Seed);
    return line + ", version " + ProgramVersion();
}

std::vector<std::string> CommandLineWarnings(const TExportSettings& settings) {
    std::vector<std::string> texts;
    // The hint for each warning's kind is added straight after its text.
    for (const TSettingsWarning& w : SettingsWarningsOf(settings))
        texts.push_back(w.Text + CommandLineHint(w.Kind, settings));
    return texts;
}

void PrintWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& text : warnings)
        std::cerr << "warning: " << text << "\n";
}

void AddPositionOptions(CLI::App& sub, TPositionFlags& flags) {
    sub.add_option("--account", flags.Account, "the account's size, for the size of a position")
        ->check(CLI::PositiveNumber & CLI::Range(0.0, 1e12));
    sub.add_option("--risk", flags.Risk, "the risk of one trade in percent of the account")
        ->check(CLI::Range(0.0, 100.0) & CLI::PositiveNumber);
    sub.add_option("--account-currency", flags.Currency, "the account's currency (three letters, USD)")
        ->transform(CLI::Validator(
            [](std::string& text) -> std::string {
                // The code is upper-cased in place before the check, so "usd" is stored as "USD",
                // while "usdx" is refused for its length.
                for (char& c : text)
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                if (text.size() != 3 ||
                    text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
                    return "'" + text + "' is no currency code of three letters";
                return {};
            },
            "CUR"));
    sub.add_option("--rate", flags.Rates, "a conversion rate PAIR=x (GBPUSD=1.27: one GBP costs 1.27 USD)")
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                // ParseRate is used here only to refuse bad text, and PositionOf parses the text
                // again.
                return ParseRate(text) ? std::string() : "'" + text + "' is no rate PAIR=x (GBPUSD=1.27)";
            },
            "PAIR=x"));
}

void CheckPositionFlags(const TPositionFlags& f) {
    // Exactly zero or three of the options may be given; --account and --risk alone count 2 and
    // are refused.
    const int given = int(f.Account.has_value()) + int(f.Risk.has_value()) + int(f.Currency.has_value());
    if (given != 0 && given != 3)
        throw CLI::ValidationError("--account",
                                   "a position size needs --account, --risk and --account-currency");
    if (given == 0 && !f.Rates.empty())
        throw CLI::ValidationError("--rate",
                                   "a rate is used only with --account, --risk and --account-currency");
}

std::optional<TPositionSize> PositionOf(const TExportSettings& settings, const TPositionFlags& flags,
                                        std::optional<double> lastPrice, const TRates& listed) {
    // Only Account is looked at, which stands for all three once CheckPositionFlags has passed.
    if (!flags.Given()) return std::nullopt;
    // A run without an instrument looks up its facts under an empty name.
    const std::string name = settings.Instrument.value_or("");
    const TInstrumentFacts facts = InstrumentFactsOf(name, ReadInstrumentSettings(name));
    const TPositionRequest request =
        PositionRequestOf(facts, settings.Decimals, settings.StopLoss, lastPrice);
    TRates rates;
    for (const std::string& text : flags.Rates)
        if (const auto rate = ParseRate(text)) rates[rate->first] = rate->second;
    // Rates from --rate come first, and the listed closes fill only the pairs those leave out.
    return SizePosition({*flags.Account, *flags.Risk, *flags.Currency}, request,
                        WithFallbackRates(rates, listed));
}

nlohmann::json PositionJson(const TPositionSize& size) {
    // Without lots only the reason is written, with no money or pip value.
    if (!size.Lots) return {{"lots", nullptr}, {"reason", size.Reason}};
    nlohmann::json json = {{"lots", *size.Lots},
                           {"risk_money", size.RiskMoney},
                           {"pip_value", size.PipValue.value_or(0)},
                           {"currency", size.Currency}};
    if (!size.Reason.empty()) json["reason"] = size.Reason;
    if (!size.Warning.empty()) json["warning"] = size.Warning;
    return json;
}

std::string CostsText(double costPips) {
    // A cost of exactly 0 gives "before costs", and 1.5 gives "net of 1.5 pips a trade".
    return costPips == 0 ? "before costs" : fmt::format("net of {} pips a trade", FormatGeneral(costPips));
}

std::string PositionLine(const TPositionSize& size) {
    return size.Lots ? "position " + PositionText(size) : "position: " + size.Reason;
}

} // namespace kestrova::cli
