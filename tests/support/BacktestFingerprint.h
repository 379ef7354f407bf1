// A backtest result as one text: its rows, its trades and every row's signal and prediction, so
// that two runs compare with one EXPECT_EQ.
#pragma once

#include "backtest/Backtest.h"
#include "base/NumberText.h"

#include <string>

namespace kestrova::test {

inline std::string Fingerprint(const TBacktestResult& r) {
    std::string text = FormatInt(r.FirstRow) + "/" + FormatInt(r.Rows) + "\n" + TradesCsv(r);
    for (const auto* group : {&r.Horizons, &r.Baselines})
        for (const TStrategyResult& s : *group)
            for (const TRowSignal& signal : s.Signals)
                text +=
                    s.Name + FormatInt(SignalKindCode(signal.Kind)) + signal.Predicted.value_or("-") + ";";
    return text;
}

} // namespace kestrova::test
