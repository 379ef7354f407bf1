// The time frames a workspace works on, as traders name them. Files and selectors keep their
// position 0..6 ("5 Min" is 0, "1 Week" 6); everything else speaks of a TTimeFrame.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

enum class TTimeFrame { M5, M15, M30, H1, H4, D1, W1 };

inline constexpr int TimeFrameCount = 7;

inline constexpr std::array<TTimeFrame, TimeFrameCount> AllTimeFrames{
    TTimeFrame::M5, TTimeFrame::M15, TTimeFrame::M30, TTimeFrame::H1,
    TTimeFrame::H4, TTimeFrame::D1,  TTimeFrame::W1};

// Its position in the options file ("StopLoss3"), a workspace file and the selectors: 0..6.
constexpr int TimeFrameIndex(TTimeFrame frame) {
    return static_cast<int>(frame);
}

// The time frame at a stored position; none outside 0..6.
constexpr std::optional<TTimeFrame> TimeFrameAt(int index) {
    if (index < 0 || index >= TimeFrameCount) return std::nullopt;
    return static_cast<TTimeFrame>(index);
}

// The time frame at a stored position, the nearest one for a position outside 0..6.
constexpr TTimeFrame ClampedTimeFrame(int index) {
    return static_cast<TTimeFrame>(index < 0 ? 0 : (index >= TimeFrameCount ? TimeFrameCount - 1 : index));
}

// "H1", as traders and file names write it.
constexpr std::string_view TimeFrameCode(TTimeFrame frame) {
    constexpr std::array<std::string_view, TimeFrameCount> codes{"M5", "M15", "M30", "H1", "H4", "D1", "W1"};
    return codes[static_cast<std::size_t>(frame)];
}

// "1 Hour", as the selectors show it.
constexpr std::string_view TimeFrameName(TTimeFrame frame) {
    constexpr std::array<std::string_view, TimeFrameCount> names{"5 Min",   "15 Min", "30 Min", "1 Hour",
                                                                 "4 Hours", "1 Day",  "1 Week"};
    return names[static_cast<std::size_t>(frame)];
}

// The length of a row in minutes.
constexpr long long TimeFrameMinutes(TTimeFrame frame) {
    constexpr std::array<long long, TimeFrameCount> minutes{5, 15, 30, 60, 240, 1440, 10080};
    return minutes[static_cast<std::size_t>(frame)];
}

// The time frame of a code ("h1", any letter case); none for anything else.
std::optional<TTimeFrame> TimeFrameOfCode(std::string_view code);

// The time frame whose rows are this many minutes apart, when it is one of the seven.
std::optional<TTimeFrame> TimeFrameOfMinutes(long long minutes);

} // namespace kestrova
