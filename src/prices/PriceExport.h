// An export read whole, once: its price texts as a workspace's import takes them, and what it
// tells of itself. The workspace's import, kestrova-cli and the watchlist read exports here.
#pragma once

#include "base/LineList.h"
#include "prices/ExportDetection.h"
#include "prices/PriceFileReaders.h"

#include <optional>
#include <string>

namespace kestrova {

struct TPriceExport {
    TLineList History; // the price texts, oldest first
    TExportDetection Detection;
    std::optional<long long> LastTimestamp; // of the last row, minutes since 1970
};

// Reads the export at path with the reader of its extension. Throws what the reader throws, an
// EInOutError ("File not found" and its kin) naming the file, and EKestrovaError for an
// extension that is no export's.
TPriceExport ReadPriceExportFile(const std::string& path, const TColumnPrompt& column);

} // namespace kestrova
