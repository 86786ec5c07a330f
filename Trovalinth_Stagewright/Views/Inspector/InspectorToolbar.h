#pragma once
// The head of the inspector pane: a preview of the selected element's image, the commands of its kind
// as tiles (Physics and Base Properties for characters and obstacles, Ground Sort Order for ground
// sections) and the Actions tile with Cut, Copy, Paste and Delete. The tiles come and go with the
// selected element's kind.
//
// Physics and Base Properties flip the pane's sheet flags and hide the floating navigation panel while
// the sheet is up (unless the user hid the panel with its own button); Ground Sort Order asks the shared
// state to rebuild the ground rows, whose sheet the editor body presents.

#include "Trovalinth_Stagewright/Model/NSImage.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <tuple>

class QHBoxLayout;
class QMenu;

namespace stagewright {

// The element's image as the toolbar shows it: on a gray plate with a rounded outline and a soft
// shadow, or nothing. The image is read for a workspace, image name and kind, and read again only when
// one of them changes; the workspace folder is asked for through the shared access gate, so a refused
// folder is not asked again until another workspace is open.
class InspectorPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double side = 60;

    explicit InspectorPreview(QWidget* parent = nullptr);

    // Reads the image again when the workspace, the name or the kind differ from the last read.
    void show(const std::string& image, sceneObjectType kind);
    const std::optional<NSImage>& image() const { return image_; }
    // How many times the image was read.
    int reads() const { return reads_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using Key = std::tuple<std::string, std::string, sceneObjectType>;
    std::optional<Key> key_;
    std::optional<NSImage> image_;
    int reads_ = 0;
};

class InspectorToolbar : public QWidget {
    Q_OBJECT
public:
    InspectorToolbar(SceneSettings& sceneSettings, Binding<bool> isImagePhysicsPresented,
                     Binding<bool> isShowBaseElementsPresented, QWidget* parent = nullptr);
    ~InspectorToolbar() override;

    // The tab the toolbar acts on (the shown one).
    const projectTabPtr& selectedTab() const { return selectedTab_; }

    InspectorPreview* preview() const { return preview_; }
    // The tiles shown now, left to right (nullptr for one that is not shown).
    CommandTile* physicsTile() const { return physics_; }
    CommandTile* baseElementsTile() const { return baseElements_; }
    CommandTile* groundTile() const { return ground_; }
    CommandTile* actionsTile() const { return actions_; }
    QMenu* actionsMenu() const { return menu_; }

    // The tiles' actions.
    void physicsTapped();
    void baseElementsTapped();
    void groundTapped();
    // The menu's items.
    void cut();
    void copy();
    void paste();
    void deleteElement();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followTab();
    void refresh();
    void rebuildTiles(sceneObjectType kind);
    // Hides (or brings back) the floating navigation panel as a sheet opens.
    void toggleFloatingPanel();
    CommandTile* makeTile(const QString& symbol, const QStringList& captions, QSize size, int inset);

    SceneSettings& settings_;
    projectTabPtr selectedTab_;
    QMetaObject::Connection tabConnection_;
    Binding<bool> isImagePhysicsPresented_;
    Binding<bool> isShowBaseElementsPresented_;
    QHBoxLayout* row_ = nullptr;
    InspectorPreview* preview_ = nullptr;
    std::optional<sceneObjectType> tilesKind_;
    QPointer<CommandTile> physics_;
    QPointer<CommandTile> baseElements_;
    QPointer<CommandTile> ground_;
    CommandTile* actions_ = nullptr;
    QMenu* menu_ = nullptr;
};

} // namespace stagewright
