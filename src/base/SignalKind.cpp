/*
 * Gives each signal kind the name shown to traders and written to JSON; No trade is the fallback.
 */
#include "base/SignalKind.h"

namespace kestrova {

const char* SignalKindName(TSignalKind kind) {
    switch (kind) {
    case TSignalKind::Buy:
        return "Buy";
    case TSignalKind::Sell:
        return "Sell";
    case TSignalKind::NoTrade:
        break;
    }
    return "No trade";
}

} // namespace kestrova
