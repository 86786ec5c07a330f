#pragma once
// The row shapes the Primary list's sections share: a caption, a flexible space and a control; the
// read-only value text; switches, text fields and menu pickers bound to a field of the selected
// element, each committing its own edits.

#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include <QComboBox>
#include <QLabel>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;

namespace stagewright {

class ToggleSwitch;

namespace primaryrows {

// How a caption is set: bold in a leading frame of 150 (or 100) points, bold at its natural width, or
// in the regular weight.
enum class CaptionWeight { bold150, bold100, bold, regular };

// A row widget named `name`, laid out horizontally, its items centred vertically.
QWidget* makeRowWidget(const QString& name, QHBoxLayout** layout);
TextLabel* makeCaption(const QString& text, CaptionWeight weight, QWidget* parent);

// A read-only value: the secondary foreground colour, aligned to the trailing edge, wrapping onto
// further lines where it is too long (between words, and inside a word longer than a line, such as a
// comma-separated list or an id). The text shown is the value itself, so a copy of it is the value.
class ValueText : public TextLabel {
    Q_OBJECT
public:
    explicit ValueText(QWidget* parent = nullptr);
    QString value() const { return text(); }
    void setValue(const QString& value) { setText(value); }
};

// The caption, a flexible space and a read-only value that follows `read`.
QWidget* makeValueRow(const QString& name, const QString& captionText, CaptionWeight weight,
                      std::function<QString()> read);

// A caption and a switch bound to the field; a change sends the Bool with the previous value "none".
QWidget* makeSwitchRow(primaryPropertyListView& list, const QString& name, const QString& captionText,
                       CaptionWeight weight, Binding<bool> value, publishedElementList property);

// A caption and a text field (placeholder, rounded border, trailing alignment, 2 points of padding)
// bound to the field; every keystroke writes the field, and each change sends the text, untrimmed, with
// the previous value "none". Return adds nothing.
QWidget* makeTextFieldRow(primaryPropertyListView& list, const QString& name, const QString& captionText,
                          CaptionWeight weight, const QString& placeholder, Binding<std::string> value,
                          publishedElementList property);

// A menu picker whose entries are the value picker of the kind, built on the shown tab of the shared
// state (and not at all without one); the entry whose tag is the value's case name is checked, and a
// choice writes the named case into the value.
template <class E>
QComboBox* makeMenuPicker(primaryPropertyListView& list, pickerType kind, Binding<E> value, QWidget* parent) {
    auto* picker = new QComboBox(parent);
    picker->setObjectName(QStringLiteral("menuPicker"));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    SceneSettings* settings = &list.sceneSettings();
    const auto refresh = [settings, picker, kind, value] {
        const projectTabPtr tab = settings->selectedProjectTab();
        if (!tab) return;
        getPickerContent::fill(picker, getPickerContent(*settings, tab, kind).rows(),
                               getPickerContent::tag(value.get()));
    };
    refresh();
    UpdatePass::shared().present(picker, refresh);
    QObject::connect(picker, &QComboBox::activated, picker, [picker, value](int) {
        const std::string tag = getPickerContent::selectedTag(picker).toStdString();
        if (const std::optional<E> chosen = from<E>(tag)) value.set(*chosen);
    });
    return picker;
}

} // namespace primaryrows
} // namespace stagewright
