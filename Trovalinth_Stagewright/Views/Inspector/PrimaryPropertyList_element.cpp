// The rows of "Common properties", "Physics based properties" and "Obstacle properties": what the
// element is (name, visibility, image, class, depth, hit count, opacity), its physics switches and
// collision masks, and an obstacle's callback, target and darkening.

#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/customImagePickerView.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"
#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/isPropertyVisible.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace stagewright::primaryrows {

namespace {

using P = publishedElementList;

// The names of the rows, in order, that apply to the kind.
std::vector<QString> visibleNames(std::initializer_list<P> rows, sceneObjectType type) {
    // The result keeps the order of the given properties and skips any that isPropertyVisible
    // rejects for the type; it is empty when none apply. Each name is the caseText of its
    // property, which makeElementRow parses back with from<P>.
    std::vector<QString> names;
    for (P property : rows)
        if (isPropertyVisible(property, type)) names.push_back(caseText(property));
    return names;
}

// Copies allCases<E>() into a vector in the same order; that order becomes the dropdown's option
// order.
template <class E> std::vector<E> casesOf() {
    const auto cases = allCases<E>();
    return std::vector<E>(cases.begin(), cases.end());
}

// A multi-select dropdown over every case of E: no caption of its own, the whole width of the row,
// 4 points above and below. It writes the chosen cases in option order; the list read back from the
// model after the change is what is sent.
template <class E>
QWidget* dropdownRow(primaryPropertyListView& list, P property, const QString& title,
                     std::vector<E> selectedObjectModel::*member) {
    auto* row = new QWidget;
    // The row is named by the property's case text, the same name that makeElementRow receives.
    row->setObjectName(caseText(property));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    const Binding<std::vector<E>> value = list.field(member);
    // The options are every case of E, labelled by caseText, with "Select…" as the placeholder and
    // a 380-by-520 popup size. The light or dark flag is read from the settings once, when the row
    // is built.
    auto* dropdown = new MultiSelectDropdownArrayBinding<E>(
        title, QStringLiteral("Select\u2026"), casesOf<E>(), [](const E& e) { return caseText(e); }, value,
        true, QSize(380, 520), list.sceneSettings().isDark(), row);
    dropdown->setObjectName(QStringLiteral("dropdown"));
    layout->addWidget(dropdown);
    // The binding given to the dropdown is also the one committed; no previous-value mode is
    // passed.
    list.commitOnChange(row, property, value);
    return row;
}

// The image row's popover content: the image picker of the element's kind. While it is shown it also
// watches the model's image; it goes in the same pass in which the popover closes, so a choice made in
// the picker (which sends the edit itself) is not sent a second time.
QWidget* imagePickerPopover(primaryPropertyListView& list) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("imagePickerPopover"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    const Binding<std::string> image = list.field(&selectedObjectModel::image);
    // The picker gets the same showing binding as the image button's popover, along with the
    // selected tab, the element's type and the image property.
    auto* picker =
        new CustomImagePickerView(list.sceneSettings(), list.selectedTab(), image, list.showingImagePopover(),
                                  list.selectedType(), P::image, modelType::Primary, content);
    QPalette palette = picker->palette();
    // In the dark appearance the text is white; otherwise it is black at alpha 128. The colour is
    // applied to the window text, text and button text roles.
    const QColor foreground = list.sceneSettings().isDark() ? QColor(Qt::white) : QColor(0, 0, 0, 128);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, foreground);
    picker->setPalette(palette);
    layout->addWidget(picker);
    list.commitOnChange(content, P::image, image);
    return content;
}

// A caption, a flexible space and a button titled with the image name. The button toggles a
// popover whose picker content exists only while it is open.
QWidget* imageRow(primaryPropertyListView& list) {
    auto* row = new QWidget;
    row->setObjectName(caseText(P::image));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(kRowSpacing);
    line->addWidget(makeCaption(QStringLiteral("Image"), CaptionWeight::bold100, row));
    line->addStretch(1);
    auto* button = new QPushButton(row);
    button->setObjectName(QStringLiteral("imageButton"));
    // The button is drawn with the shared custom button style instead of the platform default.
    button->setStyle(CustomButtonStyle::shared());
    line->addWidget(button);

    const Binding<std::string> image = list.field(&selectedObjectModel::image);
    const Binding<bool> showing = list.showingImagePopover();
    auto* popover = new Popover(button, showing);
    popover->setObjectName(QStringLiteral("imagePopover"));
    popover->setContentSize(QSize(340, 300));

    // The title is reset only when it differs from the model's image name, so a pass with no
    // change does not touch the button.
    const auto refresh = [button, image] {
        const QString title = QString::fromStdString(image.get());
        if (button->text() != title) button->setText(title);
    };
    // The button gets its title immediately, then the same closure is registered with the shared
    // update pass for later changes.
    refresh();
    UpdatePass::shared().present(button, refresh);
    QObject::connect(button, &QPushButton::clicked, button, [showing] { showing.set(!showing.get()); });

    // The picker exists only while the popover is open.
    QPointer<primaryPropertyListView> owner(&list);
    // Unlike the ground angle popover, this content is built whenever the flag is set and does not
    // require a selected tab. A destroyed list makes the callback return at once.
    UpdatePass::shared().structure(row, "primaryPropertyListView image popover", [owner, popover, showing] {
        if (!owner) return;
        const bool open = showing.get();
        QWidget* content = popover->content();
        if (open && !content) {
            // A new picker is built on each transition to open.
            popover->setContent(imagePickerPopover(*owner));
        } else if (!open && content) {
            // On closing, the picker is released from the update pass before the popover drops it.
            UpdatePass::shared().release(content);
            popover->setContent(nullptr);
        }
        popover->sync();
    });
    return row;
}

// The entries come from the CharClassType value picker; the row commits without a previous-value
// mode.
QWidget* charClassTypeRow(primaryPropertyListView& list) {
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(caseText(P::charClassType), &line);
    line->addWidget(makeCaption(QStringLiteral("Character Class Type"), CaptionWeight::bold150, row));
    line->addStretch(1);
    const Binding<characterClassType> value = list.field(&selectedObjectModel::charClassType);
    line->addWidget(makeMenuPicker(list, pickerType::CharClassType, value, row));
    list.commitOnChange(row, P::charClassType, value);
    return row;
}

QWidget* zPositionRow(primaryPropertyListView& list) {
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(caseText(P::zPosition), &line);
    line->addWidget(makeCaption(QStringLiteral("zPosition"), CaptionWeight::bold150, row));
    line->addStretch(1);
    const Binding<CGFloat> value = list.field(&selectedObjectModel::zPosition);
    // zPosition runs from -500 to 100000, in steps of 1 with one decimal place.
    auto* stepper = new LabelledCGFloatStepper(value, QString(), QString(), {-500, 100000}, 1, 1,
                                               Style::defaultStyle(), row);
    stepper->setObjectName(QStringLiteral("stepper"));
    line->addWidget(stepper);
    list.commitOnChange(row, P::zPosition, value);
    return row;
}

} // namespace

// Eight candidate rows, filtered by the element's type, in this order.
std::vector<QString> commonRowNames(sceneObjectType type) {
    return visibleNames({P::observedname, P::isVisible, P::image, P::charClassType, P::objectClassType,
                         P::zPosition, P::allowedTimesToHit, P::alpha},
                        type);
}

// Seven candidate physics rows, filtered by the element's type.
std::vector<QString> physicsRowNames(sceneObjectType type) {
    return visibleNames(
        {P::usePhysics, P::useGravity, P::category, P::collision, P::contact, P::isDynamic, P::usePrecision},
        type);
}

// Three candidate obstacle rows, filtered by the element's type.
std::vector<QString> obstacleRowNames(sceneObjectType type) {
    return visibleNames({P::callbackFunction, P::objectActsOn, P::darken}, type);
}

// The name must parse back into a property: an unparseable name, or a property not handled below,
// gives nullptr.
QWidget* makeElementRow(primaryPropertyListView& list, const QString& name) {
    const std::optional<P> property = from<P>(name.toStdString());
    if (!property) return nullptr;
    using M = selectedObjectModel;
    switch (*property) {
    // Common properties
    case P::observedname:
        return makeTextFieldRow(list, name, QStringLiteral("Name"), CaptionWeight::bold150,
                                QStringLiteral("objectName"), list.field(&M::property_objectName),
                                P::observedname);
    case P::isVisible:
        return makeSwitchRow(list, name, QStringLiteral("Is visible?"), CaptionWeight::bold150,
                             list.field(&M::isVisible), P::isVisible);
    case P::image:
        return imageRow(list);
    case P::charClassType:
        return charClassTypeRow(list);
    case P::objectClassType:
        return dropdownRow(list, P::objectClassType, QStringLiteral("Class Type (object)"),
                           &M::objectClassType);
    case P::zPosition:
        return zPositionRow(list);
    case P::allowedTimesToHit: {
        // This helper row comes from the shared row classes, bound to the selected tab and
        // allowing 0 to 1000 hits. It is renamed to the row name so it matches the name list.
        auto* row = new intRowViewHelper(list.selectedTab(), QStringLiteral("Allowed times to hit"),
                                         list.field(&M::allowedTimesToHit), {0, 1000}, P::allowedTimesToHit,
                                         modelType::Primary);
        row->setObjectName(name);
        return row;
    }
    case P::alpha: {
        // Alpha runs from 0 to 1 in steps of 0.05, rounded to 2 places: one step up from 0.95
        // gives 1.00.
        auto* row = new floatRowViewHelper(list.selectedTab(), QStringLiteral("Alpha"), list.field(&M::alpha),
                                           {0, 1}, 0.05, 2, P::alpha, modelType::Primary);
        row->setObjectName(name);
        return row;
    }
    // Physics based properties
    case P::usePhysics:
        return makeSwitchRow(list, name, QStringLiteral("Use physics"), CaptionWeight::bold150,
                             list.field(&M::usePhysics), P::usePhysics);
    case P::useGravity:
        return makeSwitchRow(list, name, QStringLiteral("Affected by gravity"), CaptionWeight::bold150,
                             list.field(&M::useGravity), P::useGravity);
    case P::category:
        // Category, collision and contact share the multi-select dropdown over every case of their
        // field's enum.
        return dropdownRow(list, P::category, QStringLiteral("Category"), &M::category);
    case P::collision:
        return dropdownRow(list, P::collision, QStringLiteral("Collision"), &M::collision);
    case P::contact:
        return dropdownRow(list, P::contact, QStringLiteral("Contact"), &M::contact);
    case P::isDynamic:
        return makeSwitchRow(list, name, QStringLiteral("Is dynamic"), CaptionWeight::bold150,
                             list.field(&M::isDynamic), P::isDynamic);
    case P::usePrecision:
        return makeSwitchRow(list, name, QStringLiteral("Use precision"), CaptionWeight::bold150,
                             list.field(&M::usePrecision), P::usePrecision);
    // Obstacle properties
    case P::callbackFunction:
        return makeTextFieldRow(list, name, QStringLiteral("Callback function"), CaptionWeight::bold150,
                                QStringLiteral("callbackFunction"), list.field(&M::callbackFunction),
                                P::callbackFunction);
    case P::objectActsOn:
        return makeTextFieldRow(list, name, QStringLiteral("Object acts on"), CaptionWeight::bold150,
                                QStringLiteral("objectActsOn"), list.field(&M::objectActsOn),
                                P::objectActsOn);
    case P::darken:
        return makeSwitchRow(list, name, QStringLiteral("Darken?"), CaptionWeight::bold150,
                             list.field(&M::darken), P::darken);
    default:
        return nullptr;
    }
}

} // namespace stagewright::primaryrows
