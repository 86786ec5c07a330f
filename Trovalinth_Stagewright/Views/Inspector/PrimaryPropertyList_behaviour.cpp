// The rows of the sections that edit what an element does: repetition and stacking, rotation, a
// shield's timing, an artifact's element name and the ground settings (type, distance or repeat count
// and physics angle types, by the ground type).

#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyRows.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace stagewright::primaryrows {

namespace {

using P = publishedElementList;
using Section = primaryPropertyListView::Section;
using PreviousValue = primaryPropertyListView::PreviousValue;
using M = selectedObjectModel;

// "Repeat count": a whole-number stepper; the count before the change goes with the edit.
QWidget* repeatCountRow(primaryPropertyListView& list, int64_t upper) {
    // The row is built with the shared row helper, which supplies the horizontal layout through
    // `line`; the caption, the flexible space and then the stepper go into it in that order.
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(QStringLiteral("repeatCount"), &line);
    line->addWidget(makeCaption(QStringLiteral("Repeat count"), CaptionWeight::bold150, row));
    line->addStretch(1);
    // The stepper and commitOnChange get the same binding to the model's repeatCount, so the value
    // the stepper writes is the value that is committed.
    const Binding<int64_t> value = list.field(&M::repeatCount);
    auto* stepper =
        new LabelledIntStepper(value, QString(), QString(), {0, upper}, 1, Style::defaultStyle(), row);
    stepper->setObjectName(QStringLiteral("stepper"));
    line->addWidget(stepper);
    list.commitOnChange(row, P::repeatCount, value, PreviousValue::old);
    return row;
}

// "Stack": the model's `stacked`, sent as `stack`.
QWidget* stackRow(primaryPropertyListView& list, CaptionWeight weight) {
    // The caller picks the caption weight: a coin section gets the regular weight, and repeatable
    // and ground sections get bold.
    return makeSwitchRow(list, QStringLiteral("stack"), QStringLiteral("Stack"), weight,
                         list.field(&M::stacked), P::stack);
}

// A decimal stepper with one place, steps of 1; titled steppers stand alone after a flexible space.
QWidget* decimalRow(primaryPropertyListView& list, const QString& name, const QString& captionText,
                    const QString& stepperTitle, ClosedRange<CGFloat> range, CGFloat M::*member, P property,
                    PreviousValue previous) {
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(name, &line);
    // An empty caption leaves out the leading label entirely. The rotation rows pass none and put
    // their title inside the stepper, while "Timed" has a caption and no stepper title.
    if (!captionText.isEmpty()) line->addWidget(makeCaption(captionText, CaptionWeight::bold150, row));
    line->addStretch(1);
    const Binding<CGFloat> value = list.field(member);
    auto* stepper =
        new LabelledCGFloatStepper(value, stepperTitle, QString(), range, 1, 1, Style::defaultStyle(), row);
    stepper->setObjectName(QStringLiteral("stepper"));
    // A titled stepper gets stretch factor 1 and takes the width left after the space, as with
    // "Rotation" and "Duration of rotation". An untitled one, such as "Timed", gets 0 and keeps
    // its natural width.
    line->addWidget(stepper, stepperTitle.isEmpty() ? 0 : 1);
    // The previous-value mode comes from the caller: rotation and duration send none, and timed
    // sends old.
    list.commitOnChange(row, property, value, previous);
    return row;
}

// A menu row for an enum field: a bold caption at its natural width, a flexible space and a menu
// picker of `kind` bound to the field. It is committed with the caller's previous-value mode,
// which is none for rotateType and old for groundType.
template <class E>
QWidget* menuRow(primaryPropertyListView& list, const QString& name, const QString& captionText,
                 pickerType kind, E M::*member, P property, PreviousValue previous) {
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(name, &line);
    line->addWidget(makeCaption(captionText, CaptionWeight::bold, row));
    line->addStretch(1);
    const Binding<E> value = list.field(member);
    // The picker writes into `value` only when the chosen entry's tag parses as a case of E; any
    // other tag leaves the field unchanged.
    line->addWidget(makeMenuPicker(list, kind, value, row));
    list.commitOnChange(row, property, value, previous);
    return row;
}

// A read-only row with no commit. On every read it asks the selected tab's selected object for its
// elementName picker value, and it shows empty text once the tab no longer exists.
QWidget* artifactElementNameRow(primaryPropertyListView& list) {
    // The tab is captured weakly, so the reader closure does not keep the tab alive after the list
    // drops it.
    std::weak_ptr<projectTab> weak = list.selectedTab();
    return makeValueRow(QStringLiteral("elementName"), QStringLiteral("elementName"), CaptionWeight::regular,
                        [weak] {
                            const auto tab = weak.lock();
                            return tab ? QString::fromStdString(
                                             tab->selectedObject().pickerValue(defaultValueType::elementName))
                                       : QString();
                        });
}

// The ground distance group: a caption line over a size stepper without the aspect-ratio switch.
QWidget* distanceRow(primaryPropertyListView& list) {
    // The row is built by hand rather than with makeRowWidget because the caption sits on its own
    // line above the stepper. The column has no margins and 4 points between the lines.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("distance"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* captionLine = new QHBoxLayout;
    captionLine->setContentsMargins(0, 0, 0, 0);
    captionLine->addWidget(makeCaption(QStringLiteral("Distance"), CaptionWeight::bold, row));
    captionLine->addStretch(1);
    column->addLayout(captionLine);
    const Binding<CGSize> value = list.field(&M::distance);
    auto* stepper =
        new LabelledSizeStepper(value, QString(), QString(), false, false, 1, Style::defaultStyle(), row);
    stepper->setObjectName(QStringLiteral("stepper"));
    // The stepper is centred horizontally under the caption line.
    column->addWidget(stepper, 0, Qt::AlignHCenter);
    // No previous-value mode is given here, unlike the repeat-count and timed rows.
    list.commitOnChange(row, P::distance, value);
    return row;
}

// A symbol painted into a fixed frame, optionally clipped to a rounded rectangle.
class SymbolImage : public QWidget {
public:
    // The widget keeps the frame as its fixed size. Its colours are functions called at each
    // paint, so the current theme colour is used whenever the widget repaints.
    SymbolImage(QSize frame, SymbolMode mode, std::function<QColor()> primary,
                std::function<QColor()> secondary, qreal cornerRadius, QWidget* parent)
        : QWidget(parent), mode_(mode), primary_(std::move(primary)), secondary_(std::move(secondary)),
          radius_(cornerRadius) {
        setFixedSize(frame);
        // The widget sits inside a push button; letting mouse events through means a click on the
        // symbol reaches the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Setting the same name again returns early and schedules no repaint. The object name follows
    // the symbol, for example "3.circle" for the count ring.
    void setSymbol(const QString& name) {
        if (name == name_) return;
        name_ = name;
        setObjectName(name);
        update();
    }
    const QString& symbol() const { return name_; }

protected:
    // The clip is applied only for a positive radius: the count ring passes 0 and is unclipped,
    // while the chevron passes 5. A null secondary function gives a default-constructed QColor.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (radius_ > 0) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(rect()), radius_, radius_);
            p.setClipPath(clip);
        }
        paintSymbol(p, QRectF(rect()), name_, primary_(), mode_, secondary_ ? secondary_() : QColor());
    }

private:
    // Empty until setSymbol is first called; the count ring gets its name from the row's first
    // refresh.
    QString name_;
    SymbolMode mode_;
    std::function<QColor()> primary_;
    std::function<QColor()> secondary_;
    qreal radius_;
};

// Joins the display text of each type with a bare comma and no space: two types give "a,b", and an
// empty vector gives an empty string.
QString angleTypeNames(const std::vector<groundPhysicsAngleType>& types) {
    QStringList names;
    for (groundPhysicsAngleType type : types)
        names << caseText(type);
    return names.join(QLatin1Char(','));
}

// The angle-type selector: a 180-point button naming the chosen types, their count in a ring and a
// chevron; it opens the check-mark list of the types, which sends its own edits.
QWidget* groundAngleRow(primaryPropertyListView& list) {
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(QStringLiteral("groundPhysicsAngleType"), &line);
    line->addWidget(makeCaption(QStringLiteral("groundPhysicsAngleType"), CaptionWeight::bold, row));
    line->addStretch(1);

    auto* button = new QPushButton(row);
    button->setObjectName(QStringLiteral("groundAngleButton"));
    // The width is fixed at 180, so a long list of names must fit in the stretchable label between
    // the margins and the two symbols.
    button->setFixedWidth(180);
    auto* label = new QHBoxLayout(button);
    label->setContentsMargins(8, 2, 6, 2);
    label->setSpacing(4);
    // The names label takes all spare width (stretch 1) and passes clicks through to the button.
    auto* names =
        new TextLabel(QString(), Theme::font(TextStyle::body), ThemeColor::of(ThemeRole::label), button);
    names->setObjectName(QStringLiteral("angleNames"));
    names->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(names, 1);
    label->addStretch(0);
    // The ring is 3 pixels larger than the title2 text size: a size of 17 gives a 20-by-20 frame.
    const int ring = Theme::pixelSize(TextStyle::title2) + 3;
    // The count symbol is monochrome in the label colour, with no secondary colour and no
    // clipping.
    auto* count = new SymbolImage(
        QSize(ring, ring), SymbolMode::monochrome, [] { return Theme::color(ThemeRole::label); }, nullptr, 0,
        button);
    label->addWidget(count);
    // The chevron is painted white on the accent colour and clipped to corners of radius 5.
    auto* chevron = new SymbolImage(
        QSize(16, 18), SymbolMode::palette, [] { return QColor(Qt::white); },
        [] { return Theme::color(ThemeRole::accent); }, 5, button);
    chevron->setSymbol(QStringLiteral("chevron.up.chevron.down.square.fill"));
    label->addWidget(chevron);
    // The minimum height is the taller of the ring and the chevron's 18 points, plus 8: a 20-point
    // ring gives 28.
    button->setMinimumHeight(std::max(ring, 18) + 8);
    line->addWidget(button);

    const Binding<std::vector<groundPhysicsAngleType>> value = list.field(&M::groundPhysicsAngleType);
    // Each refresh rereads the binding. With three chosen types the names are joined by commas and
    // the symbol becomes "3.circle".
    const auto refresh = [names, count, value] {
        const std::vector<groundPhysicsAngleType> types = value.get();
        names->setText(angleTypeNames(types));
        count->setSymbol(QString::number(types.size()) + QStringLiteral(".circle"));
    };
    // Runs once now so the button shows the current types before any update pass, then registers
    // the same closure with the shared update pass for the button.
    refresh();
    UpdatePass::shared().present(button, refresh);

    const Binding<bool> showing = list.showinggroundAnglePopover();
    // A click only flips the shared showing flag; the popover, built on the same binding, follows
    // it.
    QObject::connect(button, &QPushButton::clicked, button, [showing] { showing.set(!showing.get()); });

    // The popover is fixed at 300 by 160 and starts with no content.
    auto* popover = new Popover(button, showing);
    popover->setObjectName(QStringLiteral("groundAnglePopover"));
    popover->setContentSize(QSize(300, 160));
    // The check-mark list exists only while the popover is open, built on the shown tab of the shared
    // state (never without one); it sends its own edits.
    QPointer<primaryPropertyListView> owner(&list);
    // The structure callback reconciles the popover's content with the flag. The QPointer makes it
    // return without doing anything once the list has been destroyed.
    UpdatePass::shared().structure(
        row, "primaryPropertyListView ground angle popover", [owner, popover, showing] {
            if (!owner) return;
            const projectTabPtr tab = owner->sceneSettings().selectedProjectTab();
            // The list counts as open only while the flag is set and a project tab is selected;
            // losing the tab closes it even if the flag stays set.
            const bool open = showing.get() && tab;
            QWidget* content = popover->content();
            // When content already exists and the list should stay open, nothing is rebuilt, so
            // the same list survives later passes. A fresh list is built only on a transition to
            // open.
            if (open && !content) {
                QWidget* angles =
                    getPickerContent(owner->sceneSettings(), tab, pickerType::GroundAngleList).makeList();
                angles->setObjectName(QStringLiteral("groundAngleList"));
                popover->setContent(angles);
            } else if (!open && content) {
                // On closing, the content is first handed to the update pass's release and only
                // then detached from the popover; a later reopen builds a new list.
                UpdatePass::shared().release(content);
                popover->setContent(nullptr);
            }
            // sync runs on every pass, whether or not the content changed.
            popover->sync();
        });
    return row;
}

} // namespace

// These names are exactly the keys makeBehaviourRow matches. Repeatable and coin share two rows, a
// ground section depends on the model's groundType, and any other section yields an empty list.
std::vector<QString> behaviourRowNames(Section section, const selectedObjectModel& model) {
    // Converts the literal names from Latin-1 into QStrings, keeping their order.
    auto names = [](std::initializer_list<const char*> list) {
        std::vector<QString> out;
        for (const char* name : list)
            out.push_back(QString::fromLatin1(name));
        return out;
    };
    switch (section) {
    case Section::repeatable:
    case Section::coin:
        return names({"repeatCount", "stack"});
    case Section::rotation:
        return names({"rotation", "rotateForever", "rotateDuration", "rotationPin", "rotateType"});
    case Section::shield:
        return names({"timed"});
    case Section::artifact:
        return names({"elementName"});
    case Section::ground:
        // The group after "Stack" follows the ground type.
        if (model.groundType == groundBaseType::Ground)
            return names({"groundType", "stack", "repeatCount", "groundPhysicsAngleType"});
        return names({"groundType", "stack", "distance"});
    default:
        return {};
    }
}

// The name is compared as a std::string against each section's keys. A name that the section does
// not list, or a section with no behaviour rows, gives nullptr.
QWidget* makeBehaviourRow(primaryPropertyListView& list, Section section, const QString& name) {
    const std::string key = name.toStdString();
    switch (section) {
    case Section::repeatable:
    case Section::coin:
        // Repeatable and coin sections allow up to 1000 repeats, ten times the ground limit of
        // 100.
        if (key == "repeatCount") return repeatCountRow(list, 1000);
        if (key == "stack")
            return stackRow(list, section == Section::coin ? CaptionWeight::regular : CaptionWeight::bold);
        return nullptr;
    case Section::rotation:
        if (key == "rotation")
            return decimalRow(list, name, QString(), QStringLiteral("Rotation"), {-360, 360}, &M::rotation,
                              P::rotation, PreviousValue::none);
        if (key == "rotateForever")
            return makeSwitchRow(list, name, QStringLiteral("Rotate Forever?"), CaptionWeight::bold,
                                 list.field(&M::rotateForever), P::rotateForever);
        if (key == "rotateDuration")
            return decimalRow(list, name, QString(), QStringLiteral("Duration of rotation"), {0, 10000},
                              &M::rotateDuration, P::rotateDuration, PreviousValue::none);
        if (key == "rotationPin")
            return makeSwitchRow(list, name, QStringLiteral("Pin Rotation?"), CaptionWeight::bold,
                                 list.field(&M::rotationPin), P::rotationPin);
        if (key == "rotateType")
            return menuRow(list, name, QStringLiteral("Rotation Type"), pickerType::RotationTypes,
                           &M::rotateType, P::rotateType, PreviousValue::none);
        return nullptr;
    case Section::shield:
        if (key == "timed")
            return decimalRow(list, name, QStringLiteral("Timed"), QString(), {0, 100}, &M::timed, P::timed,
                              PreviousValue::old);
        return nullptr;
    case Section::artifact:
        if (key == "elementName") return artifactElementNameRow(list);
        return nullptr;
    case Section::ground:
        if (key == "groundType")
            return menuRow(list, name, QStringLiteral("Ground type"), pickerType::GroundType, &M::groundType,
                           P::groundType, PreviousValue::old);
        // In a ground section the stack switch is always bold, whatever weight a coin section
        // would use.
        if (key == "stack") return stackRow(list, CaptionWeight::bold);
        if (key == "distance") return distanceRow(list);
        // The scene rebuilds the ground itself after a count edit and keeps the section selected.
        if (key == "repeatCount") return repeatCountRow(list, 100);
        if (key == "groundPhysicsAngleType") return groundAngleRow(list);
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace stagewright::primaryrows
