#pragma once
// The cycle-end effect editor, shown as a sheet by the animation editor: the cycle-end entries of the
// selected element's animation, listed by id, added, deleted, chosen and edited, and the physics-shape
// editor for the chosen entry.
//
// It holds no copy of the entries: it shows and binds the End_ fields of the open tab's
// selectedAnimationObject and sends every change to the tab's scene through updateCycleEndProperty.
// What is sent, and when:
//   - Add / Delete: End_list_add / End_list_delete with the empty text, then, once the scene has
//     answered, End_SelectedId with the id the scene chose (the empty text when none is left). The scene
//     shows the chosen entry's values in the model itself; those values are shown, never sent back.
//   - a choice in the entry menu: End_SelectedId with the id (choosing the chosen entry sends nothing);
//   - the six rows (duration, size, fade, obstacle affected, remove at end, depth) send their own edits;
//   - every change of End_atlasName (the image chooser's pick included) calls setAtlasName, so a pick
//     reaches the scene twice, once from the chooser and once from here;
//   - a change of one of the four case lists sends the whole list as the model holds it, in declaration
//     order.
// Without a scene nothing is sent and the model keeps what the control wrote. Add and Delete act only for
// obstacles and characters (the scene keeps cycle-end entries for no other kind).
//
// The toolbar: Add, Delete, the physics tile (hidden while the chosen entry has no image, keeping its
// place so Close never moves) and Close, which clears the presenter's flag.

#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QPushButton;
class QVBoxLayout;

namespace stagewright {

class CommandTile;
class MultiSelectDropdownBase;
class Popover;
class sceneEditor;

class animationCycleEndView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize physicsSheetSize{1100, 600};

    animationCycleEndView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                          Binding<bool> isCycleEndPresented, QWidget* parent = nullptr);
    ~animationCycleEndView() override;

    // The commands.
    void sendListCommand(publishedElementList command);
    void selectItem(const std::string& id);
    void setAtlasName(const std::string& name);
    void setCategory();
    void setCollision();
    void setContact();
    void setObjectClassType();

    // The toolbar.
    CommandTile* addTile() const { return addTile_; }
    CommandTile* deleteTile() const { return deleteTile_; }
    CommandTile* physicsTile() const { return physicsTile_; }
    CommandTile* closeTile() const { return closeTile_; }
    bool isImagePhysicsPresented() const { return isImagePhysicsPresented_.get(); }
    QDialog* physicsSheet() const;

    // The list line's menu of entry ids.
    QComboBox* entryMenu() const { return entryMenu_; }

    // The item editor (null while the list is empty) and its rows by caption, top to bottom.
    QWidget* itemEditor() const { return itemEditor_; }
    QStringList rowCaptions() const;
    QWidget* row(const QString& caption) const;
    // The image line's button and popover; the dropdown of a case-list row.
    QPushButton* imageButton() const;
    Popover* imagePopover() const;
    bool showingImagePopover() const { return showingImagePopover_.get(); }
    MultiSelectDropdownBase* dropdown(const QString& caption) const;

private:
    void sync();
    void refresh();
    void buildItemEditor();
    void dropItemEditor();
    QWidget* imageLine();
    QWidget* imagePickerPopover();
    template <class E>
    QWidget* dropdownRow(const QString& caption, std::vector<E> selectedAnimationModel::*member,
                         void (animationCycleEndView::*commit)());
    // The scene of the shown tab of the shared settings (the image and case-list commands), and of this
    // editor's own tab (the list commands and the choice of entry).
    std::shared_ptr<sceneEditor> settingsScene() const;
    std::shared_ptr<sceneEditor> tabScene() const;
    void send(sceneEditor& scene, publishedElementList property, const EditValue& value) const;
    bool entriesEditable() const;
    void openPhysicsSheet();

    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    Binding<bool> isCycleEndPresented_;
    Binding<bool> isImagePhysicsPresented_ = Binding<bool>::state(false);
    Binding<bool> showingImagePopover_ = Binding<bool>::state(false);

    CommandTile* addTile_ = nullptr;
    CommandTile* deleteTile_ = nullptr;
    CommandTile* physicsTile_ = nullptr;
    CommandTile* closeTile_ = nullptr;
    QWidget* physicsBox_ = nullptr;
    QComboBox* entryMenu_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> itemEditor_;
    QPointer<QDialog> physicsSheet_;
};

} // namespace stagewright
