// Workspaces in states that only a calculation or a workspace file gives, made the way a workspace
// file gives them: from a document.
#pragma once

#include "forms/WorkspaceLogic.h"

#include <functional>

namespace kestrova {

// The workspace as it is, with `change` applied to its document, shown again.
inline void Reshow(TWorkspaceLogic& ws, const std::function<void(TWorkspaceDocument&)>& change) {
    TWorkspaceDocument document = ws.Document();
    document.ShortTermNoData = ws.Horizon(THorizon::Short).NoData;
    document.LongTermNoData = ws.Horizon(THorizon::Long).NoData;
    change(document);
    ws.ShowDocument(document);
}

// The workspace counts as calculated (its results stand as they are).
inline void MarkCalculated(TWorkspaceLogic& ws) {
    Reshow(ws, [](TWorkspaceDocument& d) { d.NotCalculated = false; });
}

} // namespace kestrova
