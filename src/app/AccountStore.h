// The trader's account as the options file keeps it: its size, its currency and the risk of one
// trade in percent of it, in a section "[Account]" of the options file that older versions of the
// program pass over. The position sizes of the workspaces, the money manager and the watchlist all
// read it here.
#pragma once

#include "tools/PositionSize.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

struct TAccountSettings {
    std::optional<double> Size;          // "Size", > 0
    std::optional<std::string> Currency; // "Currency", three capital letters
    std::optional<double> RiskPercent;   // "RiskPercent", above 0, at most 100
    // All three are set: a position can be sized.
    bool Complete() const { return Size && Currency && RiskPercent; }
    bool operator==(const TAccountSettings&) const = default;
};

// The account a position is sized at: the stored one when all three are set, else none.
std::optional<TAccount> SizingAccountOf(const TAccountSettings& account);

// The account stored in the options file. A missing file, section or key, or a value out of its
// bounds, reads as not set.
TAccountSettings ReadAccountSettings();

// Stores the account (keys not set are removed); while the options file is only read, the account
// is kept in memory instead. Throws EWriteError "Unable to write to %s" and leaves the old file
// whole when it cannot write.
void WriteAccountSettings(const TAccountSettings& account);

// Why a typed value cannot be stored ("The account size must be a number above 0, not 'abc'."),
// empty when it can. An empty text is no refusal: the value is not set.
std::string AccountSizeRefusal(std::string_view text);
std::string AccountCurrencyRefusal(std::string_view text);
std::string RiskPercentRefusal(std::string_view text);

} // namespace kestrova
