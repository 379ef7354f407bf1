/*
 * Loads a file into a workspace for the subcommands and checks their option texts. The validators
 * turn option texts into plain decimal text before CLI11 converts them, or return a refusal
 * message. AddParameterOptions binds them to a TSettingFlags, which Given later turns into the
 * settings handed to the workspace. OpenInWorkspace passes those settings and the --column answer
 * to TWorkspaceLogic::Open and rewords some load errors. It then turns any message box shown
 * during the load into an error. Last, it fills the run settings from the import or from what the
 * workspace holds. The flags must be parsed before OpenInWorkspace or TypeFlags reads them.
 */
#include "cli/LoadFile.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/TimeFrame.h"
#include "prices/InputLimits.h"
#include "prices/PriceFileReaders.h"

#include <charconv>
#include <cstdint>
#include <fmt/format.h>
#include <limits>
#include <optional>

namespace kestrova::cli {

namespace {

// "H1" → "3", "3" → "3"; anything else is refused naming the time frames.
std::string TimeFrameIndexText(std::string& text) {
    // A code such as "H1" is replaced by its position, so CLI11 stores the position in the int
    // option; the empty return tells CLI11 the text was accepted.
    if (const std::optional<TTimeFrame> frame = TimeFrameOfCode(text)) {
        text = FormatInt(TimeFrameIndex(*frame));
        return {};
    }
    // A plain number is accepted only as a position from 0 to TimeFrameCount - 1, and is rewritten
    // in plain decimal digits.
    if (const std::optional<int> index = TryParseInteger(text);
        index && *index >= 0 && *index < TimeFrameCount) {
        text = FormatInt(*index);
        return {};
    }
    return fmt::format("'{}' is no time frame: M5, M15, M30, H1, H4, D1 or W1 (or 0..{})", text,
                       TimeFrameCount - 1);
}

// Where a setting came from, for the settings the workspace holds after typed prices or a
// workspace file: the flag, else the options (or the workspace file), the built-in values when
// there is no options file.
TSettingSource SourceOf(bool flagged) {
    // With no flag, the source is whatever OptionsOrDefaults reports.
    return flagged ? TSettingSource::Flag : OptionsOrDefaults();
}

TRunSettings SettingsHeld(const TWorkspaceLogic& ws, const TSettingFlags& flags) {
    TRunSettings s;
    s.TimeFrame = ws.TimeFrame();
    s.Decimals = ws.Decimals();
    // A stop-loss or take-profit text the workspace holds but that does not read as a whole number
    // is recorded as 0.
    s.StopLoss = TryParseInteger(ws.StopLossText()).value_or(0);
    s.TakeProfit = TryParseInteger(ws.TakeProfitText()).value_or(0);
    // Each source depends only on whether the flag was given, not on whether the workspace kept
    // its value.
    s.TimeFrameFrom = SourceOf(flags.TimeFrame.has_value());
    s.DecimalsFrom = SourceOf(flags.Decimals.has_value());
    s.StopLossFrom = SourceOf(flags.StopLoss.has_value());
    s.TakeProfitFrom = SourceOf(flags.TakeProfit.has_value());
    return s;
}

} // namespace

TGivenSettings TSettingFlags::Given() const {
    TGivenSettings given;
    // The time-frame position is mapped through TimeFrameAt; the other settings pass on unchanged,
    // and an absent flag stays absent.
    if (TimeFrame) given.TimeFrame = TimeFrameAt(*TimeFrame);
    given.Decimals = Decimals;
    given.StopLoss = StopLoss;
    given.TakeProfit = TakeProfit;
    given.FitDistances = FitDistances;
    return given;
}

void AddColumnOption(CLI::App& sub, std::optional<std::string>& column) {
    sub.add_option("--column", column,
                   "answer to the column prompt of an unusual export (the zero-based column of the price)");
}

CLI::Validator PipDistance() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Whole numbers as the workspace reads them ("12", " 12", "0x0C") within the bounds,
            // handed on in decimal digits.
            const std::optional<int> pips = TryParseInteger(text);
            // A text made only of spaces, signs and digits that still does not parse, such as
            // "99999999999", is reported as out of range rather than as not a number.
            if (!pips) {
                if (!text.empty() && text.find_first_not_of(" +-0123456789") == std::string::npos)
                    return fmt::format("'{}' is outside {}..{} pips", text, MinPipDistance, MaxPipDistance);
                return fmt::format("'{}' is no whole number of pips", text);
            }
            if (*pips < MinPipDistance || *pips > MaxPipDistance)
                return fmt::format("{} is outside {}..{} pips", *pips, MinPipDistance, MaxPipDistance);
            // Rewriting the text in decimal digits lets CLI11 read forms such as "0x0C" as 12.
            text = FormatInt(*pips);
            return {};
        },
        fmt::format("PIPS {}..{}", MinPipDistance, MaxPipDistance));
}

CLI::Validator WholeNumberIn(int min, int max, const std::string& unit) {
    return CLI::Validator(
        [min, max, unit](std::string& text) -> std::string {
            const std::optional<int> value = TryParseInteger(text);
            // The refusal covers both unreadable text and a value outside min..max; on success the
            // text is rewritten in plain decimal digits.
            if (!value || *value < min || *value > max)
                return fmt::format("'{}' is no whole number from {} to {} {}", text, min, max, unit);
            text = FormatInt(*value);
            return {};
        },
        fmt::format("{}..{}", min, max));
}

CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t seed = 0;
            // from_chars takes no sign, leading space or '+', and reports
            // errc::result_out_of_range above 2^64 - 1. The end check refuses trailing text such
            // as "12x". The text is checked only, never rewritten.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                return fmt::format("'{}' is no seed: a whole number from 0 to {} is needed", text,
                                   std::numeric_limits<std::uint64_t>::max());
            return {};
        },
        fmt::format("0..{}", std::numeric_limits<std::uint64_t>::max()));
}

void AddParameterOptions(CLI::App& sub, TSettingFlags& flags) {
    // The decimals of a pip are limited to 1..5 by CLI11's own Range check.
    sub.add_option("--decimals", flags.Decimals, "decimals of a pip (default: read from the export)")
        ->check(CLI::Range(1, 5));
    sub.add_option("--timeframe", flags.TimeFrame,
                   "time frame M5 M15 M30 H1 H4 D1 W1, or 0..6 (default: read from the export)")
        ->transform(CLI::Validator(TimeFrameIndexText, "M5|M15|M30|H1|H4|D1|W1", ""));
    sub.add_option("--stop-loss", flags.StopLoss, "stop-loss distance in pips")->transform(PipDistance());
    sub.add_option("--take-profit", flags.TakeProfit, "take-profit distance in pips")
        ->transform(PipDistance());
    sub.add_flag("--fit-distances", flags.FitDistances,
                 "fit the distances not given to the export: stop loss twice the median move over 10 rows "
                 "of the last 500, take profit 1.4 times it");
}

TRunSettings TypeFlags(TWorkspaceLogic& ws, const TSettingFlags& flags) {
    // The flags are typed in first and then read back, so the run settings show what the workspace
    // actually holds.
    ws.TypeSettings(flags.Given());
    return SettingsHeld(ws, flags);
}

TRunSettings OpenInWorkspace(TWorkspaceLogic& ws, TScriptedPrompt& prompt, const std::string& file,
                             const TSettingFlags& flags, const std::optional<std::string>& column) {
    // The number of boxes already shown is taken before the load, so only boxes the load itself
    // shows end the command.
    const std::size_t shownBefore = prompt.Shown.size();
    try {
        // Without --column nobody can answer the column prompt: a row too short for the price
        // column ends the load with an error naming the row instead of reading another column.
        ws.Open(file, flags.Given(), column ? TColumnPrompt::Answered(*column) : TColumnPrompt::NobodyToAsk);
    } catch (const EShortPriceRow& e) {
        // The row-length error keeps its own text and gains a hint on --column.
        throw EShortPriceRow(std::string(e.what()) +
                             "; --column N names the column to read, 0 for the first field");
    } catch (const EPriceColumnError&) {
        // Price-column errors are thrown on unchanged.
        throw;
    } catch (const EListError&) {
        // A list error on a source with fewer than MinimumPriceRows rows becomes ETooFewPriceRows
        // carrying the row count. With enough rows, the original error passes on.
        const std::size_t rows = ws.LongTermSource().Count();
        if (rows >= MinimumPriceRows) throw;
        throw ETooFewPriceRows(rows);
    }
    // Reached only when the load threw nothing.
    ThrowMessageShown(prompt, shownBefore);
    return SettingsOfOpenedFile(ws, file, flags);
}

void ThrowMessageShown(const TScriptedPrompt& prompt, std::size_t since) {
    // Only the first box of kind "message" at or after `since` is thrown; other kinds of prompt
    // are passed over.
    for (std::size_t i = since; i < prompt.Shown.size(); ++i)
        if (prompt.Shown[i].Kind == "message") throw EKestrovaError(prompt.Shown[i].Text);
}

TRunSettings SettingsOfOpenedFile(const TWorkspaceLogic& ws, const std::string& file,
                                  const TSettingFlags& flags) {
    TRunSettings s;
    // A price export leaves ImportSettings set, and its TExportSettings part is copied into s.
    // Otherwise the settings come from the workspace and the flags. The file name is set in both
    // cases.
    if (ws.ImportSettings())
        static_cast<TExportSettings&>(s) = *ws.ImportSettings();
    else
        s = SettingsHeld(ws, flags);
    s.File = file;
    return s;
}

} // namespace kestrova::cli
