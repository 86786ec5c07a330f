#pragma once
// The one access check the pictures of a list make per build: the workspace folder is asked for once
// (the user may be prompted). After a refusal nothing asks again until another workspace is open.

#include <functional>
#include <optional>
#include <string>

namespace stagewright {

class WorkspaceAccessGate {
public:
    // The check itself: nothing when the folder may be read, else the reason. The default goes through
    // the permission manager, asking the user when needed; tests script it.
    using Check = std::function<std::optional<std::string>(const std::string& workspace)>;
    static Check& check();

    // The gate the library and the image picker share.
    static WorkspaceAccessGate& shared();

    // True when the pictures of the workspace may be read now: asks once, unless this workspace was
    // already refused (then false at once, with the earlier reason). No workspace: false.
    bool allow(const std::string& workspace, std::string* reason = nullptr);
    // Forgets a refusal (a new workspace asks again anyway).
    void reset();
    int checks() const { return checks_; }

private:
    std::string refusedWorkspace_;
    std::string refusal_;
    bool refused_ = false;
    int checks_ = 0;
};

} // namespace stagewright
