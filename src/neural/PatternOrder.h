// The order an epoch teaches its patterns in: numbers 0 .. n-1 drawn from the network's random
// source until each has come once, every pattern placed where it first came. A rejected draw is
// still a draw: the source moves on by every one.
#pragma once

#include "base/Random.h"

#include <span>

namespace kestrova {

// One network's order: order[0 .. n) from `random`; `marks` is n bytes of scratch.
void DrawPatternOrder(TRandomSource& random, int n, char* marks, int* order);

// One order to draw: from Random, of Patterns (at least 1) into Order, with Marks as scratch.
struct TOrderDraw {
    TRandomSource* Random;
    int Patterns;
    int* Order;
    char* Marks;
};

// The orders of several networks, each the order and each source left where DrawPatternOrder
// would leave it, one after another. Where the processor has AVX-512 and the teaching's vectors
// are eight wide, four to eight sources are drawn from at once in vectors, when the sources are
// distinct objects and each network has at most 64 patterns; otherwise one after another.
void DrawPatternOrders(std::span<const TOrderDraw> draws);

// Whether DrawPatternOrders draws side by side on this processor at the chosen vector width.
bool DrawsOrdersSideBySide();

} // namespace kestrova
