// One network taught on a thread of its own while the calling thread goes on with other work:
// the workspace teaches its long term this way beside its short term, and shows the long term's
// epochs on its progress bar while it waits for it.
#pragma once

#include "neural/NeuralNetBP.h"

#include <functional>

namespace kestrova {

// Teaches `beside` on a thread of its own while `here` runs on the calling thread, then waits
// for that teaching to end. While waiting, about every 20 ms, `epochReached` gets the epoch
// `beside` has reached and `idle` runs; `epochReached` runs once more when the teaching has ended.
// Every callback runs on the calling thread.
//
// While it is taught, `beside` runs none of its own epoch or end-of-teaching events; they are
// back in place when this returns, and the caller runs what it needs of them. When `here` or a
// callback throws, the teaching is stopped and waited for, and the exception goes on; an error of
// the teaching itself is thrown once it has ended.
void TeachBeside(TNeuralNetBP& beside, const std::function<void()>& here,
                 const std::function<void(int epoch)>& epochReached, const std::function<void()>& idle);

} // namespace kestrova
