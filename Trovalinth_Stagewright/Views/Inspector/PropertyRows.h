#pragma once
// The inspector's editable rows: a bold caption and one control bound to a field of an edit model that
// the row's creator owns (the open tab's selectedObject, selectedDeviceObject or selectedAnimationObject,
// or a model of the creator's own).
//
// Using a row: create it with every argument; the caption, property identifiers, model kind, ranges,
// steps and places are fixed from then on. Nothing else is needed: the row watches its bound value and
// sends each real change, as (property, value), to the scene of the open tab through the live edit
// operation of its model kind (routeEdit). The edit value has the row's own type: text, CGFloat
// (double), Boolean, 64-bit integer, CGPoint, CGSize or CGVector.
//
// What is sent, and when (the commit engine, UpdatePass, decides):
//   - never the value the row is first shown with;
//   - once per change of the bound value between two passes, whoever changed it (the control, the
//     creator, an operation on the user's behalf): a value that comes back to where it was sends nothing;
//   - nothing for values the scene writes under UpdateGuard (selecting, filling, reloading): the row
//     takes them as seen, so a selection is never sent back as an edit;
//   - the range row watches each bound on its own: a pass that changed both sends two edits;
//   - the text row writes on every keystroke (passes coalesce per event-loop turn);
//   - a value a control refuses (a stepper's validator) is put back before anything is sent.
// Without a tab or a scene the edit is dropped silently; the creator's model keeps the value.

#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include "Trovalinth/Extensions/textparsers.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;

namespace stagewright {

// Bindings to one field of a tab's edit models (writing it stores the whole model back into the tab).
template <class M> Binding<M> objectField(const projectTabPtr& tab, M selectedObjectModel::*field) {
    return Binding<selectedObjectModel>::of(tab.get(), &projectTab::selectedObject,
                                            &projectTab::setSelectedObject)
        .member(field);
}
template <class M> Binding<M> deviceField(const projectTabPtr& tab, M selectedDeviceModel::*field) {
    return Binding<selectedDeviceModel>::of(tab.get(), &projectTab::selectedDeviceObject,
                                            &projectTab::setSelectedDeviceObject)
        .member(field);
}
template <class M> Binding<M> animationField(const projectTabPtr& tab, M selectedAnimationModel::*field) {
    return Binding<selectedAnimationModel>::of(tab.get(), &projectTab::selectedAnimationObject,
                                               &projectTab::setSelectedAnimationObject)
        .member(field);
}

class LabelledCGFloatStepper;
class LabelledIntStepper;
class LabelledPointStepper;
class LabelledRangeStepper;
class LabelledSizeStepper;
class LabelledVectorStepper;
class TextLabel;
class ToggleSwitch;

// What the nine rows share: the caption, the model kind and the commit.
class InspectorRow : public QWidget {
    Q_OBJECT
public:
    QString caption() const { return caption_; }
    modelType kind() const { return kind_; }
    TextLabel* captionLabel() const { return captionLabel_; }

protected:
    InspectorRow(const QString& caption, modelType kind, QWidget* parent);

    // The tab whose scene receives the edits now (none: the edit is dropped).
    virtual projectTab* tabForCommit() const = 0;
    // The commit step: routes the value to the tab's scene, if there is one.
    void commit(publishedElementList property, const EditValue& value) const;
    // Watches a bound value and commits each change under the property.
    template <class T> void watch(const Binding<T>& value, publishedElementList property) {
        UpdatePass::shared().watch(
            this, watcherName(), [value] { return value.get(); },
            [this, property](const T&, const T& now) { commit(property, EditValue(now)); });
    }

    // Caption (150 wide), flexible space, control.
    void layOutWide(QWidget* control);
    // A line with the caption (at its own width, or in a frame that wide) over the control.
    void layOutTall(QWidget* control, int captionWidth = 0);

private:
    std::string watcherName() const;

    QString caption_;
    modelType kind_;
    TextLabel* captionLabel_ = nullptr;
};

// A row that commits to the scene of the tab it was made for; a change the tab publishes redraws it.
class TabRow : public InspectorRow {
    Q_OBJECT
public:
    const projectTabPtr& selectedTab() const { return selectedTab_; }

protected:
    TabRow(projectTabPtr selectedTab, const QString& caption, modelType kind, QWidget* parent);
    projectTab* tabForCommit() const override { return selectedTab_.get(); }

private:
    projectTabPtr selectedTab_;
};

// Text: a field whose placeholder is the caption, right-aligned; every keystroke writes.
class textfieldRowViewHelper : public TabRow {
    Q_OBJECT
public:
    textfieldRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                           Binding<std::string> value, publishedElementList property, modelType kind,
                           QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }

private:
    void refresh();
    Binding<std::string> value_;
    QLineEdit* field_;
};

// A point: steps of 1, from 0 up.
class pointRowViewHelper : public TabRow {
    Q_OBJECT
public:
    pointRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue, Binding<CGPoint> value,
                       publishedElementList property, modelType kind, QWidget* parent = nullptr);
    LabelledPointStepper* stepper() const { return stepper_; }

private:
    LabelledPointStepper* stepper_;
};

// A lower and an upper bound, whole numbers from 0 up, each sent under its own identifier. The bounds
// never cross (the stepper refuses it).
class rangeRowViewHelper : public TabRow {
    Q_OBJECT
public:
    rangeRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue, Binding<CGFloat> lower,
                       Binding<CGFloat> upper, publishedElementList propertyLower,
                       publishedElementList propertyUpper, modelType kind, QWidget* parent = nullptr);
    LabelledRangeStepper* stepper() const { return stepper_; }

private:
    LabelledRangeStepper* stepper_;
};

// A decimal number in a range, with a step and a number of places shown.
class floatRowViewHelper : public TabRow {
    Q_OBJECT
public:
    floatRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue, Binding<CGFloat> value,
                       trovalinth::ClosedRange<CGFloat> range, CGFloat step, int64_t roundedPlaces,
                       publishedElementList property, modelType kind, QWidget* parent = nullptr);
    LabelledCGFloatStepper* stepper() const { return stepper_; }

private:
    LabelledCGFloatStepper* stepper_;
};

// A switch.
class toggleRowViewHelper : public TabRow {
    Q_OBJECT
public:
    toggleRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue, Binding<bool> value,
                        publishedElementList property, modelType kind, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return toggle_; }

private:
    void refresh();
    Binding<bool> value_;
    ToggleSwitch* toggle_;
};

// A whole number in a range, steps of 1.
class intRowViewHelper : public TabRow {
    Q_OBJECT
public:
    intRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue, Binding<int64_t> value,
                     trovalinth::ClosedRange<int64_t> range, publishedElementList property, modelType kind,
                     QWidget* parent = nullptr);
    LabelledIntStepper* stepper() const { return stepper_; }

private:
    LabelledIntStepper* stepper_;
};

// A vector; the caption in a frame 100 wide.
class vectorRowViewHelper : public TabRow {
    Q_OBJECT
public:
    vectorRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue, Binding<CGVector> value,
                        publishedElementList property, modelType kind, QWidget* parent = nullptr);
    LabelledVectorStepper* stepper() const { return stepper_; }

private:
    LabelledVectorStepper* stepper_;
};

// A size, with the "Maintain aspect ratio" switch while showMaintainAspectRatio is on.
class sizeRowViewHelper : public TabRow {
    Q_OBJECT
public:
    sizeRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue, Binding<CGSize> value,
                      publishedElementList property, modelType kind, bool showMaintainAspectRatio,
                      CGFloat aspectRatio, QWidget* parent = nullptr);
    LabelledSizeStepper* stepper() const { return stepper_; }

private:
    LabelledSizeStepper* stepper_;
};

// The menu of a picker row: its entries are read afresh whenever it opens.
class PickerMenu : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> beforeOpening;
    void showPopup() override;
};

// A choice from a list: the entries of the picker kind (getPickerContent) for the selected tab of the
// shared settings; choosing an entry writes its tag (for enumeration lists, the case name). The edit goes
// to the scene of the tab selected when it is sent.
class pickerRowViewHelper : public InspectorRow {
    Q_OBJECT
public:
    pickerRowViewHelper(SceneSettings& sceneSettings, const QString& textFieldValue,
                        Binding<std::string> value, publishedElementList property, pickerType picker,
                        modelType kind, QWidget* parent = nullptr);
    PickerMenu* menu() const { return menu_; }
    pickerType picker() const { return picker_; }

protected:
    projectTab* tabForCommit() const override;
    void showEvent(QShowEvent* event) override;

private:
    void fillMenu();
    QPointer<SceneSettings> sceneSettings_;
    Binding<std::string> value_;
    pickerType picker_;
    PickerMenu* menu_;
};

} // namespace stagewright
