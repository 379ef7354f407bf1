// The message of the program's error that a read throws, or "no error".
#pragma once

#include "base/Errors.h"

#include <functional>
#include <string>

namespace kestrova::test {

inline std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const EKestrovaError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace kestrova::test
