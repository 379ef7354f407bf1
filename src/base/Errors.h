// Exceptions that carry the program's own message texts. A command that throws ends;
// the application's single handler shows the message in an error box.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrova {

// Root of every error the program reports by its message.
class EKestrovaError : public std::runtime_error {
public:
    explicit EKestrovaError(const std::string& message) : std::runtime_error(message) {}
};

// A text that is not a number of the expected kind.
class EConvertError : public EKestrovaError {
public:
    using EKestrovaError::EKestrovaError;
    static EConvertError NotFloat(const std::string& text);   // "'%s' is not a valid floating point value"
    static EConvertError NotInteger(const std::string& text); // "'%s' is not a valid integer value"
};

// An index outside a list: "List index out of bounds (%d)".
class EListError : public EKestrovaError {
public:
    explicit EListError(long long index);
};

// A file that cannot be opened or read: "File not found" or "I/O error %d".
class EInOutError : public EKestrovaError {
public:
    EInOutError(int code, const std::string& message) : EKestrovaError(message), Code(code) {}
    static EInOutError FromErrno(int err);
    int Code;
};

// A file that cannot be written: "Unable to write to %s".
class EWriteError : public EKestrovaError {
public:
    explicit EWriteError(const std::string& path);
};

// A floating-point failure such as a division by zero.
class EMathError : public EKestrovaError {
public:
    using EKestrovaError::EKestrovaError;
};

} // namespace kestrova
