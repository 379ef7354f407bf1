// A workspace as the side tools see it, with every value set by the test, and a guard that makes
// it the active workspace for the test's duration.
#pragma once

#include "forms/ToolWorkspace.h"

#include <string>
#include <vector>

namespace kestrova::test {

class TFakeWorkspace : public TToolWorkspace {
public:
    std::vector<double> Prices;
    bool NoData = false;
    int Decimals_ = 4;
    bool NotCalculated_ = true;
    TSignalKind Kind = TSignalKind::Buy;
    TSignalKind Kind2 = TSignalKind::Buy;
    std::string CurrentPrice, StopLossShort, TakeProfitShort, StopLossLong, TakeProfitLong;

    const std::vector<double>& LongPrices() const override { return Prices; }
    bool LongTermNoData() const override { return NoData; }
    int Decimals() const override { return Decimals_; }
    bool NotCalculated() const override { return NotCalculated_; }
    TSignalKind ShortSignalKind() const override { return Kind; }
    TSignalKind LongSignalKind() const override { return Kind2; }
    std::string CurrentPriceText() const override { return CurrentPrice; }
    std::string StopLossShortText() const override { return StopLossShort; }
    std::string TakeProfitShortText() const override { return TakeProfitShort; }
    std::string StopLossLongText() const override { return StopLossLong; }
    std::string TakeProfitLongText() const override { return TakeProfitLong; }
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
