/*
 * Builds the Primary tab's list and keeps its widgets in step with the open tab's selection. The
 * constructor makes the message-or-scroll frame and the per-section expanded flags. Model signals
 * only ask the shared update pass for a pass, and the pass calls sync. sync chooses a mode from
 * the selection phase and kind and rebuilds the section widgets only when that mode or kind
 * changes. Each section then compares its current row keys with the rows it has built and makes
 * only the missing rows. The primaryrows builders create the caption-plus-control rows, refresh
 * their values through the update pass and send edits through the list's commitOnChange.
 */
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/Foundation/MessageOrList.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyRows.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

namespace {

using Section = primaryPropertyListView::Section;

// Pixel spacings: the list's margin on all four sides, the gap between sections, and the gap used
// both between a section's header and body and between its rows.
constexpr int kListMargin = 12;
constexpr int kSectionSpacing = 14;
constexpr int kRowGap = 6;

// The initial expanded flag of each section: the repeatable and rotation sections start collapsed.
bool startsExpanded(Section section) {
    return section != Section::repeatable && section != Section::rotation;
}

} // namespace

// ---- the list

primaryPropertyListView::primaryPropertyListView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                                 Binding<bool> showinggroundAnglePopover, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)),
      showinggroundAnglePopover_(showinggroundAnglePopover.isValid() ? std::move(showinggroundAnglePopover)
                                                                     : Binding<bool>::state(false)) {
    setObjectName(QStringLiteral("primaryPropertyListView"));
    // The flags are bindings owned by the list and not by the section widgets, so a collapsed
    // section stays collapsed after showMode throws its widget away for another kind.
    for (size_t i = 0; i < sectionCount; ++i)
        expanded_[i] = Binding<bool>::state(startsExpanded(static_cast<Section>(i)));

    // The frame hands back a message label and a scroll area holding content_ with its column
    // layout; showMode makes exactly one of the two visible.
    const MessageOrList frame =
        buildMessageOrList(this, QStringLiteral("primary"),
                           {kListMargin, kListMargin, kListMargin, kListMargin}, kSectionSpacing);
    message_ = frame.message;
    scroll_ = frame.scroll;
    content_ = frame.content;
    column_ = frame.column;

    // The model's changes ask for passes; the passes rebuild and refresh.
    auto request = [] { UpdatePass::shared().request(); };
    // Without a tab nothing is subscribed, and sync then always lands in the no-selection mode.
    if (selectedTab_) {
        connect(selectedTab_.get(), &projectTab::selectedObjectChanged, this, request);
        connect(selectedTab_.get(), &projectTab::elementPhaseChanged, this, request);
        connect(selectedTab_.get(), &projectTab::currentSceneChanged, this, request);
    }
    // An appearance change matters because rowKeys gives the dropdown rows a #dark or #light
    // suffix, so those rows must be made again.
    connect(&sceneSettings_, &SceneSettings::isDarkChanged, this, request);
    connect(&sceneSettings_, &SceneSettings::selectedProjectTabChanged, this, request);

    // sync runs as this list's structure stage, so the rebuild happens in the pass and not inside
    // each model signal.
    UpdatePass::shared().structure(this, "primaryPropertyListView", [this] { sync(); });
}

primaryPropertyListView::~primaryPropertyListView() {
    // Rows go silent before their widgets go.
    UpdatePass::shared().release(this);
}

QString primaryPropertyListView::noSelectionMessage() {
    return QStringLiteral("No object is currently selected.");
}

QString primaryPropertyListView::backgroundMessage() {
    return QStringLiteral("Edit properties for this type in the Background Editor window.");
}

// The caption also names each section widget ("section:" plus caption); the empty string after the
// switch is only reached for a value outside the enum.
QString primaryPropertyListView::caption(Section section) {
    switch (section) {
    case Section::viewOnly:
        return QStringLiteral("View only properties (Base Element)");
    case Section::common:
        return QStringLiteral("Common properties");
    case Section::physics:
        return QStringLiteral("Physics based properties");
    case Section::obstacle:
        return QStringLiteral("Obstacle properties");
    case Section::repeatable:
        return QStringLiteral("Repeatable properties");
    case Section::rotation:
        return QStringLiteral("Rotation properties");
    case Section::character:
        return QStringLiteral("Character Properties");
    case Section::coin:
        return QStringLiteral("Coin properties");
    case Section::shield:
        return QStringLiteral("Shield properties");
    case Section::artifact:
        return QStringLiteral("Artifact properties");
    case Section::ground:
        return QStringLiteral("Ground properties");
    }
    return {};
}

// Every kind starts with the read-only, common and physics sections. Obstacles add three more, and
// character, coin, shield, artifact and ground add one each. Any other kind stops at three.
// Example: an obstacle gives six sections: viewOnly, common, physics, obstacle, repeatable,
// rotation.
std::vector<Section> primaryPropertyListView::sectionsFor(sceneObjectType type) {
    std::vector<Section> out{Section::viewOnly, Section::common, Section::physics};
    switch (type) {
    case sceneObjectType::obstacles:
        out.insert(out.end(), {Section::obstacle, Section::repeatable, Section::rotation});
        break;
    case sceneObjectType::character:
        out.push_back(Section::character);
        break;
    case sceneObjectType::coin:
        out.push_back(Section::coin);
        break;
    case sceneObjectType::shield:
        out.push_back(Section::shield);
        break;
    case sceneObjectType::artifact:
        out.push_back(Section::artifact);
        break;
    case sceneObjectType::ground:
        out.push_back(Section::ground);
        break;
    default:
        break;
    }
    return out;
}

sceneObjectType primaryPropertyListView::selectedType() const {
    return selectedTab_ ? selectedTab_->selectedObject().type : sceneObjectType::none;
}

// Reads the label, so it reports whatever showMode last set; in list mode it returns empty.
QString primaryPropertyListView::message() const {
    return mode_ == Mode::list ? QString() : message_->text();
}

std::vector<Section> primaryPropertyListView::sections() const {
    return sections_.sections();
}

QWidget* primaryPropertyListView::header(Section section) const {
    return sections_.header(section);
}

SectionHeader* primaryPropertyListView::sectionHeader(Section section) const {
    return sections_.sectionHeader(section);
}

Binding<bool> primaryPropertyListView::expanded(Section section) const {
    return expanded_[static_cast<size_t>(section)];
}

QStringList primaryPropertyListView::rowNames(Section section) const {
    const PrimaryPropertySection* widget = sectionWidget(section);
    return widget ? widget->rowNames() : QStringList();
}

QWidget* primaryPropertyListView::row(Section section, const QString& name) const {
    const PrimaryPropertySection* widget = sectionWidget(section);
    return widget ? widget->row(name) : nullptr;
}

// The edit is dropped silently without a tab, without a current scene, or when the shared
// operations have no updateSelectedElement set.
void primaryPropertyListView::send(publishedElementList property, const EditValue& value,
                                   const EditValue& oldValue) const {
    if (!selectedTab_) return;
    const std::shared_ptr<sceneEditor> scene = selectedTab_->currentScene();
    if (!scene) return;
    const SceneOperations& ops = SceneOperations::current();
    if (ops.updateSelectedElement) ops.updateSelectedElement(*scene, property, value, oldValue);
}

// The mode depends on the selection phase as well as the kind: any phase other than Selected shows
// the no-selection message, even when selectedObject still holds a kind.
void primaryPropertyListView::sync() {
    Mode mode = Mode::noSelection;
    sceneObjectType type = sceneObjectType::none;
    if (selectedTab_ && selectedTab_->elementPhase() == selectionPhase::Selected) {
        type = selectedTab_->selectedObject().type;
        mode = type == sceneObjectType::background ? Mode::background : Mode::list;
    }
    // Sections are rebuilt only on the first pass, on a mode change, or on a kind change in list
    // mode. Two background selections in a row, or two elements of one kind, keep the widgets.
    // Collapsing and appearance changes are handled by each section's own sync.
    if (!built_ || mode != mode_ || (mode == Mode::list && type != type_)) showMode(mode, type);
    for (const auto& [section, widget] : sections_.entries())
        widget->sync();
}

void primaryPropertyListView::showMode(Mode mode, sceneObjectType type) {
    // The state is recorded and the old sections are cleared first, so a message mode never leaves
    // stale section widgets in the column.
    built_ = true;
    mode_ = mode;
    type_ = type;
    clearSections();
    message_->setText(mode == Mode::noSelection  ? noSelectionMessage()
                      : mode == Mode::background ? backgroundMessage()
                                                 : QString());
    message_->setVisible(mode != Mode::list);
    scroll_->setVisible(mode == Mode::list);
    if (mode != Mode::list) return;
    // Counted insert positions keep the sections in sectionsFor's order at the top of the column.
    int index = 0;
    for (Section section : sectionsFor(type)) {
        auto* widget = new PrimaryPropertySection(*this, section, type, content_);
        column_->insertWidget(index++, widget);
        widget->show(); // in this pass, not at the event loop's next turn
        sections_.add(section, widget);
    }
    // A new kind starts scrolled to the top instead of keeping the previous kind's offset.
    scroll_->verticalScrollBar()->setValue(0);
}

void primaryPropertyListView::clearSections() {
    sections_.clear(column_);
}

// ---- a section

PrimaryPropertySection::PrimaryPropertySection(primaryPropertyListView& list, Section section,
                                               sceneObjectType type, QWidget* parent)
    : QWidget(parent), list_(list), section_(section), type_(type) {
    setObjectName(QStringLiteral("section:") + primaryPropertyListView::caption(section));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);
    // The read-only block gets a plain bold title and cannot collapse. Every other section gets a
    // SectionHeader bound to the list's expanded flag for that section, and rowKeys reads that
    // same flag.
    if (section == Section::viewOnly) {
        header_ = new TextLabel(primaryPropertyListView::caption(section),
                                Theme::font(TextStyle::callout, QFont::Bold),
                                ThemeColor::of(ThemeRole::label), this);
    } else {
        header_ = new SectionHeader(primaryPropertyListView::caption(section), list.expanded(section),
                                    QStringLiteral("Hide"), QStringLiteral("Show"), nullptr, false, this);
    }
    header_->setObjectName(QStringLiteral("sectionHeader"));
    column->addWidget(header_);
    // The rows live in a separate body widget so sync can hide the whole body when there are none,
    // leaving only the header.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("sectionRows"));
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(kRowGap);
    column->addWidget(body);
}

PrimaryPropertySection::~PrimaryPropertySection() = default;

std::vector<QString> PrimaryPropertySection::rowKeys() const {
    // A collapsed section reports no keys, so its next sync removes every row; expanding it builds
    // them anew. The read-only block ignores its flag.
    if (section_ != Section::viewOnly && !list_.expanded(section_).get()) return {};
    switch (section_) {
    case Section::viewOnly:
        return primaryrows::viewOnlyRowNames();
    case Section::common:
    case Section::physics: {
        std::vector<QString> names = section_ == Section::common ? primaryrows::commonRowNames(type_)
                                                                 : primaryrows::physicsRowNames(type_);
        // The dropdowns take the appearance when they are made: they are made anew when it changes.
        const bool dark = list_.sceneSettings().isDark();
        // Example: under a dark appearance "category" becomes "category#dark". After a switch to
        // light that key no longer matches, so sync discards the row and makeRow builds
        // "category#light". Other rows keep their plain key and their widget.
        for (QString& name : names)
            if (name == QLatin1String("objectClassType") || name == QLatin1String("category") ||
                name == QLatin1String("collision") || name == QLatin1String("contact"))
                name += dark ? QStringLiteral("#dark") : QStringLiteral("#light");
        return names;
    }
    case Section::obstacle:
        return primaryrows::obstacleRowNames(type_);
    // Here the row set depends on the selected model's values and not only its kind, so a field
    // change can add or remove rows; without a tab a default model is used.
    default: {
        const projectTabPtr& tab = list_.selectedTab();
        return primaryrows::behaviourRowNames(section_, tab ? tab->selectedObject() : selectedObjectModel{});
    }
    }
}

QWidget* PrimaryPropertySection::makeRow(const QString& key) {
    // Drops any "#" suffix, so "category#dark" builds the "category" row; a key without "#" comes
    // back whole.
    const QString name = key.section(QLatin1Char('#'), 0, 0);
    QWidget* row = nullptr;
    switch (section_) {
    case Section::viewOnly:
        row = primaryrows::makeViewOnlyRow(list_, name);
        break;
    case Section::common:
    case Section::physics:
    case Section::obstacle:
        row = primaryrows::makeElementRow(list_, name);
        break;
    default:
        row = primaryrows::makeBehaviourRow(list_, section_, name);
        break;
    }
    // Only rows actually made are counted, so a name no builder knows neither counts nor appears.
    if (row) list_.noteRowBuilt();
    return row;
}

void PrimaryPropertySection::sync() {
    const std::vector<QString> keys = rowKeys();
    // Fast path: when the keys match the built keys in order and every widget is still alive,
    // nothing is touched.
    bool same = keys.size() == built_.size();
    for (size_t i = 0; same && i < keys.size(); ++i)
        same = built_[i].first == keys[i] && built_[i].second;
    if (same) return;

    // Rows whose key went are silenced at once and go; rows whose key stays keep their widget.
    std::vector<std::pair<QString, QPointer<QWidget>>> next;
    // A row whose key is gone is released from the update pass first so no refresh reaches it,
    // then hidden, taken out of the layout and deleted on the event loop. Entries whose widget
    // already died are skipped.
    for (auto& [key, widget] : built_) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end() || !widget) continue;
        UpdatePass::shared().release(widget);
        widget->hide();
        rows_->removeWidget(widget);
        widget->deleteLater();
        widget = nullptr;
    }
    // Each key reuses a living widget built under the same key, or else calls makeRow. A key whose
    // builder returns nullptr stays in built_ with a null widget, so the fast-path check fails on
    // every later pass and makeRow is tried again.
    for (const QString& key : keys) {
        auto it = std::find_if(built_.begin(), built_.end(),
                               [&](const auto& entry) { return entry.first == key && entry.second; });
        QWidget* widget = it != built_.end() ? it->second.data() : makeRow(key);
        next.emplace_back(key, widget);
    }
    built_ = std::move(next);
    // Reused widgets may sit at old layout positions after removals and insertions, so each living
    // widget is moved to its index in built_ when the two differ.
    for (size_t i = 0; i < built_.size(); ++i) {
        QWidget* widget = built_[i].second;
        if (!widget) continue;
        if (rows_->indexOf(widget) != static_cast<int>(i)) {
            rows_->removeWidget(widget);
            rows_->insertWidget(static_cast<int>(i), widget);
        }
        widget->show();
    }
    // With no keys, for example while collapsed, only the header stays visible.
    rows_->parentWidget()->setVisible(!built_.empty());
}

// The names come from each widget's objectName, which is the row name without any suffix, and not
// from the keys.
QStringList PrimaryPropertySection::rowNames() const {
    QStringList names;
    for (const auto& [key, widget] : built_)
        if (widget) names << widget->objectName();
    return names;
}

QWidget* PrimaryPropertySection::row(const QString& name) const {
    for (const auto& [key, widget] : built_)
        if (widget && widget->objectName() == name) return widget;
    return nullptr;
}

// ---- the shared row shapes

namespace primaryrows {

// The row is created without a parent and is reparented when a section's layout inserts it; its
// horizontal layout is handed back through `layout` when that pointer is non-null.
QWidget* makeRowWidget(const QString& name, QHBoxLayout** layout) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(stagewright::kRowSpacing);
    // Items without an alignment of their own are centred vertically in the row. The layout itself
    // takes no alignment: an aligned layout keeps to its one-line height and cuts off a value that
    // wraps onto more lines.
    if (layout) *layout = line;
    return row;
}

TextLabel* makeCaption(const QString& text, CaptionWeight weight, QWidget* parent) {
    const QFont font = weight == CaptionWeight::regular ? Theme::font(TextStyle::body)
                                                        : Theme::font(TextStyle::body, QFont::Bold);
    auto* caption = new TextLabel(text, font, ThemeColor::of(ThemeRole::label), parent);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A caption in a leading frame wraps within it; one at its own width never gives up a letter.
    if (weight == CaptionWeight::bold150 || weight == CaptionWeight::bold100) {
        caption->setFixedWidth(weight == CaptionWeight::bold150 ? 150 : 100);
        caption->setWordWrap(true);
    } else {
        caption->setMinimumWidth(caption->sizeHint().width());
    }
    return caption;
}

ValueText::ValueText(QWidget* parent)
    : TextLabel(QString(), Theme::font(TextStyle::body), ThemeColor::of(ThemeRole::secondaryLabel), parent) {
    setObjectName(QStringLiteral("value"));
    // Values sit at the right edge and wrap onto further lines instead of widening the row.
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWordWrap(true);
}

QWidget* makeValueRow(const QString& name, const QString& captionText, CaptionWeight weight,
                      std::function<QString()> read) {
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(name, &line);
    line->addWidget(makeCaption(captionText, weight, row));
    // The stretch pushes the value right; the value also takes a stretch factor of 1 so long text
    // can use the spare room before it wraps.
    line->addStretch(1);
    auto* value = new ValueText(row);
    line->addWidget(value, 1);
    // The refresh calls read afresh each time. It runs once here so the row shows its value before
    // the first pass, and it is registered with the update pass under the value label.
    const auto refresh = [value, read = std::move(read)] { value->setValue(read()); };
    refresh();
    UpdatePass::shared().present(value, refresh);
    return row;
}

QWidget* makeSwitchRow(primaryPropertyListView& list, const QString& name, const QString& captionText,
                       CaptionWeight weight, Binding<bool> value, publishedElementList property) {
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(name, &line);
    line->addWidget(makeCaption(captionText, weight, row));
    line->addStretch(1);
    auto* toggle = new ToggleSwitch(row);
    toggle->setObjectName(QStringLiteral("switch"));
    line->addWidget(toggle);
    // The blocker keeps the programmatic setChecked from firing toggled, which would write the
    // same value back into the binding.
    const auto refresh = [toggle, value] {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(value.get());
    };
    refresh();
    UpdatePass::shared().present(toggle, refresh);
    // A user toggle writes the binding, and the watcher from commitOnChange then sees the change
    // and sends it to the scene.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, [value](bool on) { value.set(on); });
    list.commitOnChange(row, property, value);
    return row;
}

QWidget* makeTextFieldRow(primaryPropertyListView& list, const QString& name, const QString& captionText,
                          CaptionWeight weight, const QString& placeholder, Binding<std::string> value,
                          publishedElementList property) {
    QHBoxLayout* line = nullptr;
    QWidget* row = makeRowWidget(name, &line);
    line->addWidget(makeCaption(captionText, weight, row));
    line->addStretch(1);
    auto* field = new QLineEdit(row);
    field->setObjectName(QStringLiteral("textField"));
    field->setPlaceholderText(placeholder);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(true);
    field->setTextMargins(2, 2, 2, 2);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->addWidget(field, 2);
    const auto refresh = [field, value] {
        const QString text = QString::fromStdString(value.get());
        // Skipping an unchanged text keeps the cursor where it is while typing, since each
        // keystroke's write returns through this refresh.
        if (field->text() == text) return;
        const QSignalBlocker blocker(field);
        field->setText(text);
    };
    refresh();
    UpdatePass::shared().present(field, refresh);
    // Every keystroke writes the field; Return and leaving the field add nothing.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [value](const QString& text) { value.set(text.toStdString()); });
    list.commitOnChange(row, property, value);
    return row;
}

} // namespace primaryrows

// ---- the read-only block

namespace primaryrows {

namespace {

struct ViewOnlyRow {
    const char* caption;
    std::function<QString(const selectedObjectModel&)> read;
};

const std::vector<ViewOnlyRow>& viewOnlyRows() {
    // The captions do not follow the definition's keys in order: "Category" shows the category mask
    // and "Contact" the contact mask.
    static const std::vector<ViewOnlyRow> rows = {
        {"elementName",
         [](const selectedObjectModel& m) {
             return QString::fromStdString(m.pickerValue(defaultValueType::elementName));
         }},
        {"objectClassType",
         [](const selectedObjectModel& m) {
             return QString::fromStdString(m.pickerValue(defaultValueType::objectClassType));
         }},
        {"Category",
         [](const selectedObjectModel& m) {
             return QString::fromStdString(m.pickerValue(defaultValueType::category));
         }},
        {"Contact",
         [](const selectedObjectModel& m) {
             return QString::fromStdString(m.pickerValue(defaultValueType::contact));
         }},
        {"Collision",
         [](const selectedObjectModel& m) {
             return QString::fromStdString(m.pickerValue(defaultValueType::collision));
         }},
        {"Real Position",
         [](const selectedObjectModel& m) { return QString::fromStdString(m.real_Position); }},
        {"Displayed Size",
         [](const selectedObjectModel& m) { return QString::fromStdString(m.displayedSize); }},
        {"objectType", [](const selectedObjectModel& m) { return qText(typeName(m.type)); }},
        {"Displayed Name", [](const selectedObjectModel& m) { return QString::fromStdString(m.name); }},
        {"Image", [](const selectedObjectModel& m) { return QString::fromStdString(m.image); }},
    };
    return rows;
}

} // namespace

// The names are the captions themselves, so each read-only row's key, object name and caption are
// one string.
std::vector<QString> viewOnlyRowNames() {
    std::vector<QString> names;
    for (const ViewOnlyRow& row : viewOnlyRows())
        names.push_back(QString::fromLatin1(row.caption));
    return names;
}

// A linear search over the table; an unknown name gives nullptr. The reader holds the tab weakly,
// so a row that outlives its tab shows an empty string and does not keep the tab alive.
QWidget* makeViewOnlyRow(primaryPropertyListView& list, const QString& name) {
    for (const ViewOnlyRow& row : viewOnlyRows()) {
        if (name != QLatin1String(row.caption)) continue;
        std::weak_ptr<projectTab> weak = list.selectedTab();
        return makeValueRow(name, name, CaptionWeight::bold, [weak, read = row.read] {
            const auto tab = weak.lock();
            return tab ? read(tab->selectedObject()) : QString();
        });
    }
    return nullptr;
}

} // namespace primaryrows

} // namespace stagewright
