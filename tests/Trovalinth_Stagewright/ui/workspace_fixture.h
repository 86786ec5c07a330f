/*
 * Test fixtures that point global editor state at test-owned values and put the old values back on
 * destruction. WorkspaceFolder makes a temporary directory the workspace path while it lives,
 * saving the previous path, library objects and access-gate check. It restores them once
 * background work has ended. Its picture method writes solid-colour images under Assets/Images of
 * that workspace. RecordedOperations swaps the current scene operations for lambdas that append
 * each call to a list, and restores the replaced set when destroyed.
 */
#pragma once
// A small workspace folder for the widget tests: image folders with a few solid-colour pictures, made
// in a temporary directory and opened as the workspace (workingSpacePath) while the fixture lives.

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <string>
#include <vector>

namespace stagewright::test {

class WorkspaceFolder {
public:
    WorkspaceFolder() {
        // The folder is not created here; picture makes directories as it writes, so a test that
        // adds no pictures gets a workspace path that does not exist yet.
        path = dir.path().toStdString() + "/Work space/";
        savedPath = workingSpacePath;
        savedLibrary = workspaceLibraryObjects;
        savedCheck = WorkspaceAccessGate::check();
        // The gate's check is saved before the reset, so each test starts from a reset gate; the
        // destructor resets it again after putting the check back.
        WorkspaceAccessGate::shared().reset();
        workingSpacePath = path;
    }
    ~WorkspaceFolder() {
        // Pool tasks may still read the workspace globals or files, so waiting first keeps them
        // from seeing restored values; the temporary directory member is removed only after this
        // body ends.
        QThreadPool::globalInstance()->waitForDone();
        workingSpacePath = savedPath;
        workspaceLibraryObjects = savedLibrary;
        WorkspaceAccessGate::check() = savedCheck;
        WorkspaceAccessGate::shared().reset();
    }
    // Copies are refused because each copy would restore the saved globals again when destroyed.
    WorkspaceFolder(const WorkspaceFolder&) = delete;
    WorkspaceFolder& operator=(const WorkspaceFolder&) = delete;

    // A picture of one colour at "Assets/Images/<relative>".
    void picture(const std::string& relative, QColor color, QSize size = {40, 40}) {
        const QString file = QString::fromStdString(path + "Assets/Images/" + relative);
        // mkpath creates every missing parent, so a relative path such as "set/a.png" also makes
        // the "set" folder.
        QDir().mkpath(QFileInfo(file).path());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        image.save(file);
    }

    QTemporaryDir dir;
    std::string path;

private:
    std::string savedPath;
    std::vector<trovalinth::GenericObject> savedLibrary;
    WorkspaceAccessGate::Check savedCheck;
};

// Records the scene operations while it lives (the standard ones come back afterwards).
struct RecordedOperations {
    struct Call {
        std::string op;
        const void* scene = nullptr;
        std::string text;
        std::optional<EditValue> value;
        std::optional<EditValue> oldValue;
        // True for every updateSelectedElement call, and for updateDeviceProperty only when an old
        // value was passed; false for all other operations.
        bool hasOld = false;
    };

    RecordedOperations() {
        saved = SceneOperations::current();
        SceneOperations& ops = SceneOperations::current();
        // Each lambda captures this, so the installed operations write into this object and must
        // not run after it is gone; the destructor puts the saved set back first.
        ops.selectElement = [this](sceneEditor& s, const std::string& uuid) {
            record("selectElement", &s, uuid);
        };
        ops.setScenePosition = [this](sceneEditor& s, publishedElementList p, const EditValue& v) {
            record("setScenePosition", &s, std::string(toString(p)), v);
            // Only position changes are also passed to the replaced operation, when it has one;
            // every other call is recorded and goes no further.
            if (saved.setScenePosition) saved.setScenePosition(s, p, v);
        };
        ops.addBackground = [this](sceneEditor& s, const std::string& name) {
            record("addBackground", &s, name);
        };
        ops.addElement = [this](sceneEditor& s, const std::string& name, sceneObjectType type) {
            // The text joins the name and the type's name with a bar, so one entry records both
            // arguments.
            record("addElement", &s, name + "|" + std::string(toString(type)));
        };
        ops.updateSelectedElement = [this](sceneEditor& s, publishedElementList p, const EditValue& v,
                                           const EditValue& old) {
            record("updateSelectedElement", &s, std::string(toString(p)), v, old, true);
        };
        ops.updateDeviceProperty = [this](sceneEditor& s, publishedElementList p, const EditValue& v,
                                          const std::optional<EditValue>& old) {
            record("updateDeviceProperty", &s, std::string(toString(p)), v, old, old.has_value());
        };
        ops.updateAnimationProperty = [this](sceneEditor& s, publishedElementList p, const EditValue& v) {
            record("updateAnimationProperty", &s, std::string(toString(p)), v);
        };
        ops.updateCycleEndProperty = [this](sceneEditor& s, publishedElementList p, const EditValue& v) {
            record("updateCycleEndProperty", &s, std::string(toString(p)), v);
        };
    }
    ~RecordedOperations() { SceneOperations::current() = saved; }

    void record(std::string op, const void* scene, std::string text,
                std::optional<EditValue> value = std::nullopt,
                std::optional<EditValue> oldValue = std::nullopt, bool hasOld = false) {
        Call call;
        call.op = std::move(op);
        call.scene = scene;
        call.text = std::move(text);
        call.value = std::move(value);
        call.oldValue = std::move(oldValue);
        call.hasOld = hasOld;
        calls.push_back(std::move(call));
    }

    std::vector<Call> calls;
    SceneOperations saved;
};

} // namespace stagewright::test
