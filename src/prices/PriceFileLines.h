// Reads a price export line by line without holding the whole file: exports of minute data run
// to millions of rows. Lines end in CR LF, LF or a lone CR; a UTF-8 byte-order mark at the start
// is skipped; every other byte is taken as it stands (8-bit text). A line longer than any price
// row could be is refused rather than held, so that a damaged file cannot take the memory.
#pragma once

#include "base/Errors.h"
#include "base/RegularFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// A file that is no plain text file: it holds NUL bytes (a binary file) or is a device or pipe.
class ENotTextFile : public EKestrovaError {
public:
    explicit ENotTextFile(const std::string& path);
};

// A file with a line longer than MaxPriceLineLength: "'%s' has a line longer than %d characters".
class ELineTooLong : public EKestrovaError {
public:
    ELineTooLong(const std::string& path, std::size_t limit);
};

// The longest line a price export may hold: far beyond any row of prices.
inline constexpr std::size_t MaxPriceLineLength = 4u << 20;

class TPriceFileLines {
public:
    // Opens the file. Throws EInOutError ("File not found", "I/O error %d"; a folder gives the
    // error of reading a folder) or ENotTextFile. Reading throws ELineTooLong for a line longer
    // than maxLine.
    explicit TPriceFileLines(const std::string& path, std::size_t chunkSize = 256 * 1024,
                             std::size_t maxLine = MaxPriceLineLength);
    TPriceFileLines(const TPriceFileLines&) = delete;
    TPriceFileLines& operator=(const TPriceFileLines&) = delete;

    // The next line without its line end, valid until the next call; false after the last line.
    bool Next(std::string_view& line);

private:
    // Reads more of the file behind the unread bytes; false at the end of the file.
    bool Fill();

    std::string Path_;
    TRegularFile File_;
    std::size_t ChunkSize_;
    std::size_t MaxLine_;
    std::vector<char> Buffer_;
    std::size_t Begin_ = 0; // first unread byte
    std::size_t End_ = 0;   // end of the bytes read
    bool AtEof_ = false;
    bool Started_ = false;
};

} // namespace kestrova
