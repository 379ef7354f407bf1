// A workspace as the side tools see it, with every value set by the test, and a guard that makes
// it the active workspace for the test's duration.
#pragma once

#include "forms/ToolWorkspace.h"

#include <string>
#include <vector>

namespace kestrova::test {

class TFakeWorkspace : public TToolWorkspace {
public:
    // What a horizon's result column shows.
    struct THorizonResult {
        TSignalKind Kind = TSignalKind::Buy;
        std::string StopLoss, TakeProfit;
    };

    std::vector<double> LongPrices; // the short term's prices are never read by the tools
    bool LongNoData = false;
    int Decimals_ = 4;
    bool NotCalculated_ = true;
    std::string CurrentPrice;
    THorizonResult Short, Long;
    std::string InstrumentName; // of the export shown; empty for typed prices

    const std::vector<double>& Prices(THorizon horizon) const override {
        static const std::vector<double> none;
        return horizon == THorizon::Long ? LongPrices : none;
    }
    bool NoData(THorizon horizon) const override { return horizon == THorizon::Long && LongNoData; }
    int Decimals() const override { return Decimals_; }
    bool NotCalculated() const override { return NotCalculated_; }
    TSignalKind SignalKind(THorizon horizon) const override { return Of(horizon).Kind; }
    std::string CurrentPriceText() const override { return CurrentPrice; }
    std::string StopLossLevelText(THorizon horizon) const override { return Of(horizon).StopLoss; }
    std::string TakeProfitLevelText(THorizon horizon) const override { return Of(horizon).TakeProfit; }
    std::string Instrument() const override { return InstrumentName; }

private:
    const THorizonResult& Of(THorizon horizon) const { return horizon == THorizon::Short ? Short : Long; }
};

class TActiveWorkspaceGuard {
public:
    explicit TActiveWorkspaceGuard(TToolWorkspace* workspace) {
        SetActiveWorkspaceProvider([workspace] { return workspace; });
    }
    ~TActiveWorkspaceGuard() { SetActiveWorkspaceProvider(nullptr); }
    TActiveWorkspaceGuard(const TActiveWorkspaceGuard&) = delete;
    TActiveWorkspaceGuard& operator=(const TActiveWorkspaceGuard&) = delete;
};

} // namespace kestrova::test
