// The result area of a workspace: emptied before a calculation, filled one horizon at a time.
#include "forms/WorkspaceLogic.h"

#include "app/AccountStore.h"
#include "base/NumberText.h"
#include "tools/PositionSize.h"

#include <cmath>
#include <fmt/format.h>

namespace kestrova {

// Clears every horizon's texts and hides both its signal and its chart, then reports a single
// change through Changed() rather than one per horizon.
void TWorkspaceLogic::ResetResults() {
    for (TWorkspaceHorizon& horizon : Horizons_) {
        horizon.Texts = {};
        horizon.Column.SignalVisible = false;
        horizon.Column.ChartVisible = false;
    }
    Changed();
}

void TWorkspaceLogic::ShowResult(THorizon horizon, TSignalKind kind, const TSignalTexts& texts) {
    TWorkspaceHorizon& shown = Row(horizon);
    shown.Column.Kind = kind;
    shown.Texts.Probability = texts.Probability;
    shown.Texts.Predicted = texts.Predicted;
    // Stop loss and take profit are copied only for a Buy or Sell signal; a NoTrade result keeps
    // the texts the row already held, which are the ones ResetResults left.
    if (kind != TSignalKind::NoTrade) {
        shown.Texts.StopLoss = texts.StopLoss;
        shown.Texts.TakeProfit = texts.TakeProfit;
    }
    shown.Column.SignalVisible = true;
    shown.Column.ChartVisible = true;
    Changed();
}

TWorkspaceLogic::TPositionNotice TWorkspaceLogic::PositionNotice(THorizon horizon) const {
    const std::string instrument = InstrumentShown();
    const TWorkspaceHorizon& h = Horizon(horizon);
    // No notice at all when no instrument is shown, the signal is hidden, no kind has been set
    // yet, or the signal is NoTrade.
    if (instrument.empty() || !h.Column.SignalVisible || !h.Column.Kind ||
        *h.Column.Kind == TSignalKind::NoTrade)
        return {};
    const std::optional<TAccount> account = SizingAccountOf(ReadAccountSettings());
    if (!account)
        return {"set the account in Options",
                "Give the account's size, currency and risk per trade (Options, Account) to see the lots "
                "this stop loss allows."};
    // The stop loss as the signal shows it: its distance from the row's current price.
    const std::optional<double> current = TryParsePrice(PriceText(horizon, PricesPerRow - 1));
    const std::optional<double> stop = TryParsePrice(h.Texts.StopLoss);
    // StopLossPips_ is used whenever either the current price or the shown stop loss fails to
    // parse.
    double stopPips = StopLossPips_;
    if (current && stop)
        stopPips = std::round(std::fabs(*current - *stop) * std::pow(10.0, Decimals_) * 1e6) / 1e6;
    const TInstrumentFacts facts = InstrumentFactsOf(instrument, Options_.InstrumentSection(instrument));
    const TPositionSize size = SizePosition(*account, PositionRequestOf(facts, Decimals_, stopPips, current));
    // No lots, or zero lots, shows the sizer's reason instead of a lot count.
    if (!size.Lots || *size.Lots == 0) return {size.Reason, PositionText(size)};
    std::string text =
        fmt::format("{} lots, risk {:.2f} {}", FormatGeneral(*size.Lots), size.RiskMoney, size.Currency);
    // A non-empty warning from SizePosition is shown only as the short mark "(capped)".
    if (!size.Warning.empty()) text += " (capped)";
    return {text, PositionText(size)};
}

} // namespace kestrova
