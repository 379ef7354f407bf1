// The order an epoch teaches its patterns in: numbers 0 .. n-1 drawn from the network's random
// source until each has come once, every pattern placed where it first came. A rejected draw is
// still a draw: the source moves on by every one.
#pragma once

#include "base/Random.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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

// The pattern orders of a network's whole teaching, drawn ahead on one thread while the network is
// taught on another: for each epoch, its order and the source as that order leaves it. The network
// takes an epoch's order from the feed when it is ready and draws it itself when it is not, so it
// never waits, and both give the same order and leave the source the same. An order is given only
// while the network's source stands exactly where the feed's stood before that epoch (and the
// pattern count is the same): once it does not, the feed gives nothing more.
class TOrderFeed {
public:
    // For `epochs` epochs of `patterns` patterns; a feed for more than 256 patterns gives nothing.
    TOrderFeed(int patterns, int epochs);
    TOrderFeed(const TOrderFeed&) = delete;
    TOrderFeed& operator=(const TOrderFeed&) = delete;

    // Draws every epoch's order from `random`, the source as the first epoch finds it, each made
    // ready to take as soon as it is drawn. Runs on the drawing thread.
    void Draw(TRandomSource random);

    // The next epoch's order of `patterns` into `order`, and the source as it leaves it into `random`
    // (which must be the network's source as the epoch finds it), when the feed has it; false, with
    // nothing written, when it is not ready yet or does not fit. Each call is the next epoch either
    // way. Runs on the teaching thread.
    bool TakeNext(int patterns, int* order, TRandomSource& random);
    // How many epochs' orders the feed gave.
    int Given() const { return Given_; }

private:
    using TWords = std::array<std::uint64_t, 4>;
    int Patterns_;
    int Epochs_;
    TRandomSource Start_;
    // Left unwritten until drawn, so that making the feed touches none of its pages: a pattern
    // number a byte (a feed is for at most 256 patterns), the generator's words after each epoch.
    std::unique_ptr<std::uint8_t[]> Orders_;
    std::unique_ptr<TWords[]> Words_;
    std::atomic<int> Ready_{0};
    int Taken_ = 0;
    int Given_ = 0;
    bool Off_ = false;
};

} // namespace kestrova
