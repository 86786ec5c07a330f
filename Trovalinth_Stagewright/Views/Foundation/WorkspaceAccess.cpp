/*
 * Decides whether a workspace folder may be read. allow runs the installable check and remembers a
 * refusal for that workspace path, so a refused folder answers at once without asking again until
 * the path differs or reset is called.
 */
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"

#include "Trovalinth_Stagewright/Model/PermissionManager.h"

namespace stagewright {

WorkspaceAccessGate::Check& WorkspaceAccessGate::check() {
    // Access counts as granted only when the permission manager calls the callback before it
    // returns; an exception's text becomes the refusal reason.
    static Check installed = [](const std::string& workspace) -> std::optional<std::string> {
        bool granted = false;
        try {
            permissionManager().accessAndIfNeededAskUserForSecurityScope(workspace, true,
                                                                         [&granted] { granted = true; });
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        if (!granted) return std::string("Access to the workspace folder was not granted.");
        return std::nullopt;
    };
    return installed;
}

WorkspaceAccessGate& WorkspaceAccessGate::shared() {
    static WorkspaceAccessGate gate;
    return gate;
}

bool WorkspaceAccessGate::allow(const std::string& workspace, std::string* reason) {
    if (workspace.empty()) {
        if (reason) *reason = "No workspace is open.";
        return false;
    }
    // For the same refused path the stored reason comes back and the check is skipped, so checks_
    // does not grow.
    if (refused_ && refusedWorkspace_ == workspace) {
        if (reason) *reason = refusal_;
        return false;
    }
    ++checks_;
    // An empty Check allows every workspace.
    const std::optional<std::string> refusal = check() ? check()(workspace) : std::nullopt;
    if (refusal) {
        refused_ = true;
        refusedWorkspace_ = workspace;
        refusal_ = *refusal;
        if (reason) *reason = *refusal;
        return false;
    }
    refused_ = false;
    return true;
}

void WorkspaceAccessGate::reset() {
    refused_ = false;
    refusedWorkspace_.clear();
    refusal_.clear();
}

} // namespace stagewright
