#pragma once
// The inspector's "Device" tab: the selected element's base device values (read only) and, for one
// device chosen from the list of device models, the values that override them on that device.
//
// Everything shown lives in the tab's selectedDeviceObject, which the scene fills when an element is
// selected and reloads when another device is chosen; the panel keeps only whether the override
// section is open. Each override row switches its property's own value for the chosen device on or off
// (the scene's setDeviceOverride); while it is on, the row shows an editor whose every change goes to
// the scene at once (updateDeviceProperty). Values the scene writes into the model (a selection, a
// device's values after a choice) are shown and never sent back.
//
// Editors are made afresh for each selected element and each device choice, so each starts from the
// values it is to edit (the range row reads its four bounds from the text only when it is made).

#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/KeyedRows.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "Trovalinth_Stagewright/Views/Panels/RecordListing.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace stagewright {

class SectionHeader;
class deviceSpecificPropertyView;

// The override switches: bordered buttons, blue (add) or red (remove), with the text centred in a label
// 120 by 20. The text names the chosen device's relation to the default: "Add" / "Delete" while the
// default device is chosen, "Add as override" / "Delete override" for every other device. A press
// switches the property's own value for the chosen device on (add) or off (remove) in the tab's scene.
class addOverrideButton : public UnifiedButton {
    Q_OBJECT
public:
    addOverrideButton(projectTabPtr selectedTab, publishedElementList element, QWidget* parent = nullptr);
    static QString text(deviceName device);
    publishedElementList element() const { return element_; }

private:
    publishedElementList element_;
};

class removeOverrideButton : public UnifiedButton {
    Q_OBJECT
public:
    removeOverrideButton(projectTabPtr selectedTab, publishedElementList element, QWidget* parent = nullptr);
    static QString text(deviceName device);
    publishedElementList element() const { return element_; }

private:
    publishedElementList element_;
};

// One override row: the caption in bold, a flexible space and the override button; below it, while the
// chosen device holds a value of its own for the property (`inherited` lists it), the row's editor.
class deviceOverrideRow : public QWidget {
    Q_OBJECT
public:
    ~deviceOverrideRow() override;

    QString labelText() const { return labelText_; }
    publishedElementList element() const { return element_; }
    // The add or the remove button shown now.
    UnifiedButton* overrideButton() const { return button_; }
    bool isOverridden() const { return overridden_; }
    // The editor (null while the property is not overridden).
    QWidget* editor() const { return editor_; }

    // Follows the model: the button for the state and device, the editor for the state; `editorKey`
    // names what the editor was made for (the element and the device choice): a new key makes it anew.
    void sync(const std::string& editorKey);

protected:
    deviceOverrideRow(projectTabPtr selectedTab, const QString& labelText, publishedElementList element,
                      QWidget* parent);
    const projectTabPtr& selectedTab() const { return selectedTab_; }
    // The editor bound to the row's field; it sends each change of the field to the scene.
    virtual QWidget* makeEditor() = 0;

private:
    void dropEditor();

    projectTabPtr selectedTab_;
    QString labelText_;
    publishedElementList element_;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* headerLine_ = nullptr;
    UnifiedButton* button_ = nullptr;
    std::optional<std::pair<bool, deviceName>> buttonShown_;
    bool overridden_ = false;
    QPointer<QWidget> editor_;
    std::string editorKey_;
};

// A point: steps of 1 from 0 up.
class deviceCGPointView : public deviceOverrideRow {
    Q_OBJECT
public:
    deviceCGPointView(projectTabPtr selectedTab, const QString& labelText, publishedElementList element,
                      CGPoint selectedDeviceModel::*value, QWidget* parent = nullptr);

protected:
    QWidget* makeEditor() override;

private:
    CGPoint selectedDeviceModel::*value_;
};

// A size, with the "Maintain aspect ratio" switch where the row asks for it (its ratio is the model's
// aspectRatio).
class deviceCGSizeView : public deviceOverrideRow {
    Q_OBJECT
public:
    deviceCGSizeView(projectTabPtr selectedTab, const QString& labelText, publishedElementList element,
                     CGSize selectedDeviceModel::*value, bool showMaintainAspectRatio,
                     QWidget* parent = nullptr);

protected:
    QWidget* makeEditor() override;

private:
    CGSize selectedDeviceModel::*value_;
    bool showMaintainAspectRatio_;
};

// A decimal from 0 up, steps of 1, one place shown.
class deviceFloatView : public deviceOverrideRow {
    Q_OBJECT
public:
    deviceFloatView(projectTabPtr selectedTab, const QString& labelText, publishedElementList element,
                    CGFloat selectedDeviceModel::*value, QWidget* parent = nullptr);

protected:
    QWidget* makeEditor() override;

private:
    CGFloat selectedDeviceModel::*value_;
};

// A whole number from 0 up, steps of 1.
class deviceIntView : public deviceOverrideRow {
    Q_OBJECT
public:
    deviceIntView(projectTabPtr selectedTab, const QString& labelText, publishedElementList element,
                  int64_t selectedDeviceModel::*value, QWidget* parent = nullptr);

protected:
    QWidget* makeEditor() override;

private:
    int64_t selectedDeviceModel::*value_;
};

// A point range text "{<xl...xu>,<yl...yu>}": the four bounds read from the text when the editor is
// made (a text that does not give two readable ranges shows 0...0 for what is missing), the whole text
// written back after every change of a bound and sent to the scene.
class deviceRandomCGPointRangeView : public deviceOverrideRow {
    Q_OBJECT
public:
    deviceRandomCGPointRangeView(projectTabPtr selectedTab, const QString& labelText,
                                 publishedElementList element, std::string selectedDeviceModel::*value,
                                 QWidget* parent = nullptr);

protected:
    QWidget* makeEditor() override;

private:
    std::string selectedDeviceModel::*value_;
};

class deviceSpecificPropertyView : public QWidget {
    Q_OBJECT
public:
    // `property` and `modelType` as the inspector gives them (deviceName, Primary); the base section shows
    // only for Primary.
    deviceSpecificPropertyView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                               publishedElementList property = publishedElementList::deviceName,
                               modelType kind = modelType::Primary, bool showingDeviceProperties = true,
                               QWidget* parent = nullptr);
    ~deviceSpecificPropertyView() override;

    static QString noSelectionMessage();
    static QString backgroundMessage();
    static QString noPropertiesMessage();

    // The override rows in display order: caption and identifier.
    struct OverrideRow {
        const char* caption;
        publishedElementList element;
    };
    static const std::vector<OverrideRow>& overrideRows();
    // The devices the picker lists, in order (every case but none).
    static std::vector<deviceName> pickerDevices();

    // The message shown instead of the list (empty while the list shows).
    QString message() const;
    QScrollArea* scrollArea() const { return scroll_; }
    // The base section (null when not shown), its message ("" when it lists rows) and its rows.
    QWidget* baseSection() const { return baseSection_; }
    QString baseMessage() const;
    std::vector<RecordRow> baseRows() const;

    SectionHeader* overrideHeader() const { return overrideHeader_; }
    bool showingDeviceProperties() const { return showingDeviceProperties_.get(); }
    // Null while the override section is closed.
    QComboBox* devicePicker() const { return picker_; }
    // The override rows shown, by caption, top to bottom.
    QStringList rowCaptions() const;
    deviceOverrideRow* row(publishedElementList element) const;

private:
    enum class Mode { noSelection, background, list };

    void sync();
    void showMode(Mode mode, sceneObjectType kind);
    void clearList();
    void syncBase();
    void syncOverride();
    void buildOverrideContent();
    void dropOverrideContent();
    deviceOverrideRow* makeRow(publishedElementList element, QWidget* parent);
    // What the editors are made for now.
    std::string editorKey() const;

    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    publishedElementList property_;
    modelType modelType_;
    Binding<bool> showingDeviceProperties_;

    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool built_ = false;
    Mode mode_ = Mode::noSelection;
    sceneObjectType kind_ = sceneObjectType::none;

    QPointer<QWidget> baseSection_;
    QVBoxLayout* baseBody_ = nullptr;
    std::optional<std::optional<DeviceProperties>> baseShown_;
    QPointer<QLabel> baseMessage_;
    std::vector<RecordRow> baseRows_;

    QPointer<QWidget> overrideSection_;
    SectionHeader* overrideHeader_ = nullptr;
    QVBoxLayout* overrideLayout_ = nullptr;
    QPointer<QWidget> overrideContent_;
    QComboBox* picker_ = nullptr;
    std::unique_ptr<KeyedRows<publishedElementList>> rows_;
    // Counts the device choices: the editors are made anew after each, from the values the scene loaded.
    uint64_t deviceChoices_ = 0;
};

} // namespace stagewright
