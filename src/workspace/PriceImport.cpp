// Loading price files into a workspace. (Being written: until then a load reports that it cannot.)
#include "base/Errors.h"
#include "workspace/Workspace.h"

namespace kestrova {

void TfrmNeuralNetExtend::ImportPriceFile() {
    throw EKestrovaError("Loading price files is not available yet");
}
void TfrmNeuralNetExtend::ReadCsvPrices(const std::string&) {
    ImportPriceFile();
}
void TfrmNeuralNetExtend::ReadTxtPrices(const std::string&) {
    ImportPriceFile();
}
void TfrmNeuralNetExtend::ReadXmlPrices(const std::string&) {
    ImportPriceFile();
}

} // namespace kestrova
