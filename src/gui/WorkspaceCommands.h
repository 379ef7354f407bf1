// What the main window asks of a workspace window: the file and clear commands it passes on to
// the active workspace, re-reading the stored options after the options dialog, and its unsaved
// results when the program ends.
#pragma once

#include "base/TimeFrame.h"

#include <optional>
#include <string>

namespace kestrova::gui {

class TWorkspaceCommands {
public:
    virtual ~TWorkspaceCommands() = default;
    virtual void Load() = 0;
    // Load of a file named beforehand (the command line, recent files, a dropped file).
    virtual void Open(const std::string& file) = 0;
    virtual void Save() = 0;
    virtual void ClearAll() = 0;
    virtual void ApplyTimeFrame() = 0;
    virtual bool HasUnsavedResults() const = 0;
    // Saves through the save dialog; false when nothing was saved (cancelled or failed).
    virtual bool SaveResults() = 0;
    // The workspace's time frame, where it has one: the options dialog opens at it.
    virtual std::optional<TTimeFrame> WorkspaceTimeFrame() const { return std::nullopt; }
    // Fit distances to this export: offered while the workspace shows an export.
    virtual bool CanFitDistances() const { return false; }
    virtual void FitDistances() {}
};

} // namespace kestrova::gui
