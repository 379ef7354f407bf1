// Bounds on what the engine agrees to build or read. They lie far beyond any network or sample
// file a trader uses, and keep a damaged or hostile file from exhausting the memory: a request
// beyond them ends with an error instead.
#pragma once

#include <cstdint>

namespace kestrova::neural_limits {

inline constexpr int MaxLayerCount = 1000;
inline constexpr int MaxNeuronsInLayer = 100000;
inline constexpr std::int64_t MaxNetworkNeurons = 200000;
inline constexpr std::int64_t MaxNetworkWeights = 4000000;
inline constexpr int MaxFieldCount = 1000;
inline constexpr std::int64_t MaxSampleCells = 10000000;  // fields x rows of a sample file
inline constexpr int MaxPatternCount = 1000000;           // rows of the pattern matrices
inline constexpr std::int64_t MaxPatternCells = 20000000; // rows x (inputs + outputs)
inline constexpr std::int64_t MaxNetworkFileBytes = 64ll << 20;
inline constexpr std::int64_t MaxSampleFileBytes = 128ll << 20;

} // namespace kestrova::neural_limits
