// The trader's account as the options file keeps it, in its section "Account": the size of the
// account ("Size"), its currency ("Currency", three letters) and the risk of one trade in percent
// of it ("RiskPercent"). A key that is absent, no number or out of bounds reads as the built-in
// value: 10,000 USD at 1 %.
#pragma once

#include "base/IniFile.h"
#include "tools/PositionSize.h"

namespace kestrova {

inline constexpr const char* AccountSection = "Account";
inline constexpr double DefaultAccountSize = 10000;
inline constexpr double DefaultRiskPercent = 1;
inline constexpr const char* DefaultAccountCurrency = "USD";

// The account of these options.
TAccount ReadAccountSettings(const TIniFile& options);
// The account of the options file (LoadOptions).
TAccount ReadAccountSettings();
// Whether the options name an account of their own (the section exists).
bool HasAccountSettings(const TIniFile& options);

} // namespace kestrova
