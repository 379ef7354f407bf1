/*
 * Turns an export's settings into warnings about its distances and time frame. DistanceWarning and
 * RarelyReachedWarning convert a pip count into a price distance and compare it with a move
 * measured on the export. SettingsWarningsOf collects each non-empty text with its kind, in a
 * fixed order. SettingsFitWarnings keeps only the texts, and CommandLineHint gives the flag suffix
 * for a kind. Throughout, an empty string means no warning, so a missing measurement silences its
 * check.
 */
#include "prices/SettingsWarnings.h"

#include "base/NumberText.h"
#include "prices/ExportDetection.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace kestrova {

namespace {

// A move in price written with the digits of the prices (at least those of a pip).
std::string MoveText(double move, int decimals, std::optional<int> digits) {
    // Uses the price digits when they are known, else one place more than a pip, but never fewer
    // places than a pip. With decimals 2, unknown digits give 3 places, and digits 1 is raised to
    // 2 places.
    return FormatFixed(move, std::max(digits.value_or(decimals + 1), decimals), 0);
}

// "30 minutes", "an hour", "4 hours", "a day", "a week".
std::string SpacingText(TTimeFrame frame) {
    // Exact hour, day and week counts get words. Larger counts are written as hours by integer
    // division (240 gives "4 hours"), and anything up to an hour is written as minutes (30 gives
    // "30 minutes").
    const long long minutes = TimeFrameMinutes(frame);
    if (minutes == 60) return "an hour";
    if (minutes == 1440) return "a day";
    if (minutes == 10080) return "a week";
    if (minutes > 60) return fmt::format("{} hours", minutes / 60);
    return fmt::format("{} minutes", minutes);
}

} // namespace

std::string DistanceWarning(std::string_view name, int pips, int decimals, std::optional<double> rowMove,
                            std::optional<int> digits) {
    if (!rowMove) return {};
    // Pips become price units: 50 pips at decimals 2 is 0.50.
    const double distance = pips / std::pow(10.0, decimals);
    // A distance equal to the median move still fits, so only a strictly smaller one warns.
    if (distance >= *rowMove) return {};
    return fmt::format("The {} of {} pips ({}) is below the export's median move from one row to the next "
                       "({}): an ordinary row decides the trade.",
                       name, pips, FormatFixed(distance, decimals, 0), MoveText(*rowMove, decimals, digits));
}

std::string RarelyReachedWarning(int pips, int decimals, std::optional<double> holdMoveHigh,
                                 std::optional<int> digits) {
    if (!holdMoveHigh) return {};
    const double distance = pips / std::pow(10.0, decimals);
    // Only a distance strictly beyond the high move warns; equal still counts as reachable.
    if (distance <= *holdMoveHigh) return {};
    return fmt::format("The take profit of {} pips ({}) lies beyond 95 in 100 of the export's moves over {} "
                       "rows ({}): it is rarely reached within the rows a trade is held.",
                       pips, FormatFixed(distance, decimals, 0), HoldRows,
                       MoveText(*holdMoveHigh, decimals, digits));
}

std::vector<TSettingsWarning> SettingsWarningsOf(const TExportSettings& s) {
    std::vector<TSettingsWarning> warnings;
    // Drops empty texts, so a helper that finds nothing to say adds no entry.
    const auto add = [&warnings](TSettingsWarningKind kind, std::string text) {
        if (!text.empty()) warnings.push_back({kind, std::move(text)});
    };
    // Warns only when the export was read, no time frame was detected, and the user did not pass
    // one by flag; the text names the time frame used instead.
    if (s.ExportRead && !s.TimeFrameDetected && s.TimeFrameFrom != TSettingSource::Flag)
        add(TSettingsWarningKind::TimeFrameUnknown,
            fmt::format("Neither the export's file name nor its rows tell its time frame: the {} distances "
                        "are used.",
                        TimeFrameCode(s.TimeFrame)));
    // Needs both the name and the rows to give a time frame. The rows' time frame is the one
    // reported as deciding.
    if (s.NameTimeFrame && s.RowsTimeFrame && *s.NameTimeFrame != *s.RowsTimeFrame)
        add(TSettingsWarningKind::TimeFramesDisagree,
            fmt::format("The file name says {} but the rows are {} apart: the rows decide, {}.",
                        TimeFrameCode(*s.NameTimeFrame), SpacingText(*s.RowsTimeFrame),
                        TimeFrameCode(*s.RowsTimeFrame)));
    // The order of these calls fixes the order of the returned warnings.
    add(TSettingsWarningKind::StopLossBelowRowMove,
        DistanceWarning("stop loss", s.StopLoss, s.Decimals, s.TypicalMove, s.Digits));
    add(TSettingsWarningKind::TakeProfitBelowRowMove,
        DistanceWarning("take profit", s.TakeProfit, s.Decimals, s.TypicalMove, s.Digits));
    add(TSettingsWarningKind::TakeProfitRarelyReached,
        RarelyReachedWarning(s.TakeProfit, s.Decimals, s.HoldMoveHigh, s.Digits));
    return warnings;
}

std::vector<std::string> SettingsFitWarnings(const TExportSettings& settings) {
    std::vector<std::string> texts;
    for (TSettingsWarning& w : SettingsWarningsOf(settings))
        texts.push_back(std::move(w.Text));
    return texts;
}

std::string CommandLineHint(TSettingsWarningKind kind, const TExportSettings& settings) {
    // Distances already fitted are not fitted again by asking for it.
    const bool fitted =
        settings.StopLossFrom == TSettingSource::Fitted && settings.TakeProfitFrom == TSettingSource::Fitted;
    // The fit suggestion is left out only when both the stop loss and the take profit came from
    // fitting. If either came from elsewhere, it is offered.
    const std::string fit = fitted ? "." : ", or --fit-distances.";
    switch (kind) {
    case TSettingsWarningKind::TimeFrameUnknown:
        return " Give --timeframe.";
    case TSettingsWarningKind::TimeFramesDisagree:
        return " Give --timeframe to choose another.";
    case TSettingsWarningKind::StopLossBelowRowMove:
        return " Give a larger --stop-loss" + fit;
    case TSettingsWarningKind::TakeProfitBelowRowMove:
        return " Give a larger --take-profit" + fit;
    case TSettingsWarningKind::TakeProfitRarelyReached:
        return " Give a smaller --take-profit" + fit;
    }
    // Reached only for a value outside the listed kinds, which gets no hint.
    return {};
}

} // namespace kestrova
