// What the main window asks of a workspace window: the file and clear commands it passes on to
// the active workspace, and re-reading the stored options after the options dialog.
#pragma once

namespace kestrova::gui {

class TWorkspaceCommands {
public:
    virtual ~TWorkspaceCommands() = default;
    virtual void Load() = 0;
    virtual void Save() = 0;
    virtual void ClearAll() = 0;
    virtual void ApplyTimeFrame() = 0;
};

} // namespace kestrova::gui
