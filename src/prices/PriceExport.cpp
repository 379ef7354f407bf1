#include "prices/PriceExport.h"

#include "base/Errors.h"

#include <vector>

namespace kestrova {

TPriceExport ReadPriceExportFile(const std::string& path, const TColumnPrompt& column) {
    TPriceExport result;
    try {
        ReadPriceExport(path, result.History, column);
    } catch (const EInOutError& e) {
        throw EInOutError(e.Code, std::string(e.what()) + ": " + path);
    }
    std::vector<long long> timestamps;
    try {
        timestamps = ReadExportTimestamps(path, DetectionRows);
    } catch (const EKestrovaError&) {
        // The reader that took the closes reports what is wrong with the file.
    }
    result.Detection = DetectFromRows(path, result.History, timestamps);
    if (!timestamps.empty()) result.LastTimestamp = timestamps.back();
    return result;
}

} // namespace kestrova
