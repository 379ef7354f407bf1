// The vector and matrix types the network engine works with: inputs, outputs, weights, patterns.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrova {

using TVectorFloat = std::vector<double>;
using TVectorInt = std::vector<int32_t>;
// Rows of values, indexed [row][column].
using TMatrixFloat = std::vector<TVectorFloat>;

} // namespace kestrova
