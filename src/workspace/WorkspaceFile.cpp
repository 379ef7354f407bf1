// Saving and reopening workspace files. (Being written: until then they report that they cannot.)
#include "base/Errors.h"
#include "workspace/Workspace.h"

namespace kestrova {

void TfrmNeuralNetExtend::SaveButtonClick() {
    throw EKestrovaError("Saving workspaces is not available yet");
}
void TfrmNeuralNetExtend::ReadWorkspaceFile(const std::string&) {
    throw EKestrovaError("Opening workspaces is not available yet");
}
void TfrmNeuralNetExtend::WriteWorkspaceFile(const std::string&) {
    SaveButtonClick();
}

} // namespace kestrova
