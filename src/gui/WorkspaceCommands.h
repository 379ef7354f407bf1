// What the main window asks of a workspace window: the file and clear commands it passes on to
// the active workspace, and re-reading the stored options after the options dialog.
#pragma once

namespace kestrova::gui {

class TWorkspaceCommands {
public:
    virtual ~TWorkspaceCommands() = default;
    virtual void LoadButtonClick() = 0;
    virtual void SaveButtonClick() = 0;
    virtual void ClearButtonClick() = 0;
    virtual void TimeFrameComboBoxChange() = 0;
};

} // namespace kestrova::gui
