// The kind of a signal: Buy, Sell or No trade. Files and the command line's JSON keep the codes
// 0, 1 and 2; everything else in the program speaks of the kind.
#pragma once

#include <optional>

namespace kestrova {

enum class TSignalKind { Buy = 0, Sell = 1, NoTrade = 2 };

// "Buy", "Sell" or "No trade".
const char* SignalKindName(TSignalKind kind);

// The code a file stores: 0, 1 or 2.
constexpr int SignalKindCode(TSignalKind kind) {
    return static_cast<int>(kind);
}

// The kind of a stored code; none for any other number.
constexpr std::optional<TSignalKind> SignalKindOfCode(long long code) {
    if (code < 0 || code > 2) return std::nullopt;
    return static_cast<TSignalKind>(code);
}

// +1 for Buy, -1 for Sell, 0 for No trade: the sign of a trade's profit per price move.
constexpr int SignalDirection(TSignalKind kind) {
    return kind == TSignalKind::Buy ? 1 : kind == TSignalKind::Sell ? -1 : 0;
}

} // namespace kestrova
