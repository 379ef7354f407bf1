/*
 * Names each row state for display; Error, and any value outside the listed cases, falls through
 * to "error".
 */
#include "watch/WatchTypes.h"

namespace kestrova {

const char* WatchStateName(TWatchState state) {
    switch (state) {
    case TWatchState::Waiting:
        return "waiting";
    case TWatchState::Writing:
        return "being written";
    case TWatchState::Calculating:
        return "calculating";
    case TWatchState::UpToDate:
        return "up to date";
    case TWatchState::Error:
        break;
    }
    return "error";
}

} // namespace kestrova
