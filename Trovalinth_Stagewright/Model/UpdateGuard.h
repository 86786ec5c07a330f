#pragma once
// The guard under which the scene rewrites the edit models (selecting an element, filling, reloading).
// While one is held, the commit engine (UpdatePass) takes every value that changes as already seen:
// neither validators nor commit watchers run for it, so a selection is never mistaken for an edit.
//
// Header-only and free of Qt: the model and the scene, which do not link the widgets, hold it, and the
// engine installs its hooks when it is created; without an engine the guard does nothing.
//
// Open the guard before the selection changes: edits made through a control before it commit first,
// to the element that was selected when they were made.

namespace stagewright {

class UpdateGuard {
public:
    struct Hooks {
        void (*begin)(void* context) = nullptr;
        void (*end)(void* context) = nullptr;
        void* context = nullptr;
    };
    static Hooks& hooks() {
        static Hooks installed;
        return installed;
    }

    UpdateGuard() {
        const Hooks& h = hooks();
        if (h.begin) h.begin(h.context);
    }
    ~UpdateGuard() {
        const Hooks& h = hooks();
        if (h.end) h.end(h.context);
    }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;
};

} // namespace stagewright
