/*
 * Builds the messages of the exceptions declared in Errors.h with fmt::format, one constructor or
 * factory per kind of error.
 */
#include "base/Errors.h"

#include <cerrno>
#include <fmt/format.h>

namespace kestrova {

EConvertError EConvertError::NotFloat(const std::string& text) {
    return EConvertError(fmt::format("'{}' is not a valid floating point value", text));
}

EConvertError EConvertError::NotInteger(const std::string& text) {
    return EConvertError(fmt::format("'{}' is not a valid integer value", text));
}

EListError::EListError(long long index)
    : EKestrovaError(fmt::format("List index out of bounds ({})", index)) {}

EInOutError EInOutError::FromErrno(int err) {
    // Both codes mean the path is missing; any other code keeps its number, so 13 gives "I/O error
    // 13".
    if (err == ENOENT || err == ENOTDIR) return EInOutError(err, "File not found");
    return EInOutError(err, fmt::format("I/O error {}", err));
}

EWriteError::EWriteError(const std::string& path)
    : EKestrovaError(fmt::format("Unable to write to {}", path)) {}

} // namespace kestrova
