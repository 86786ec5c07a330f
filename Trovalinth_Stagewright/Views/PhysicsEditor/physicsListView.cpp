/*
 * Shows the sheet's physics shapes as a list of rows, one per element of the state's list and
 * keyed by shape id, and lets each row edit its shape. physicsListView owns the rows through
 * KeyedRows, and rebuild tells each row whether it is open by checking showselectedRow_. Each row
 * finds its shape again on every read or write through PhysicsShapeRef, so a deleted or moved
 * shape never leaves a stale pointer in an editor. Every editor write goes through edited, which
 * runs shapesEdited_ and then asks the shared UpdatePass for a pass; that pass is what runs
 * rebuild and the selection repaint.
 */
#include "Trovalinth_Stagewright/Views/PhysicsEditor/physicsListView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>

namespace stagewright {

namespace {

// The directions a polygon can be given here, in the enumeration's case order.
constexpr std::array<pathDirection, 3> kPolygonDirections{pathDirection::both, pathDirection::left,
                                                          pathDirection::right};

// The header takes its own taps: a click on it (outside the delete button) opens or closes the row.
class RowHeader : public QWidget {
public:
    RowHeader(std::function<void()> tapped, QWidget* parent) : QWidget(parent), tapped_(std::move(tapped)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press keeps it from reaching PhysicsShapeRow::mousePressEvent, which would
    // select the shape. It also makes Qt deliver the matching release to this header.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // The release must land inside the header, so pressing here and dragging off before
        // letting go does not toggle the row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tapped_();
    }

private:
    std::function<void()> tapped_;
};

// A bold caption followed by flexible space.
QWidget* boldCaption(const QString& caption, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = makeBoldText(caption, ThemeColor::of(ThemeRole::label), line);
    // editorCaptions finds captions by this object name, so a caption built any other way is left
    // out of that list.
    text->setObjectName(QStringLiteral("caption"));
    row->addWidget(text);
    row->addStretch(1);
    return line;
}

} // namespace

// The none case breaks out of the switch and reaches the fallback, which is also what any value
// outside the listed cases gets.
QString physicsTypeDisplayName(physicsType type) {
    switch (type) {
    case physicsType::edge:
        return QStringLiteral("Edge");
    case physicsType::polygon:
        return QStringLiteral("Polygon");
    case physicsType::radius:
        return QStringLiteral("Radius");
    case physicsType::rect:
        return QStringLiteral("Rectangle");
    case physicsType::none:
        break;
    }
    return QStringLiteral("None");
}

// --- PhysicsShapeRef

physicsElement* PhysicsShapeRef::get() const {
    const auto at = position();
    // The pointer is looked up fresh on each call, and the bindings call get on every read and
    // write instead of holding on to it.
    return at ? &state_->physicsElements[*at] : nullptr;
}

std::optional<size_t> PhysicsShapeRef::position() const {
    auto& shapes = state_->physicsElements;
    // The cached index is tried first. For example, if the shape at index 2 is removed, a shape
    // last seen at 3 now sits at 2. The id check at 3 fails (or 3 is past the end), the scan finds
    // it at 2, and the hint becomes 2.
    if (hint_ < shapes.size() && shapes[hint_].id == id_) return hint_;
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].id == id_) {
            // hint_ is mutable, so this const lookup can still store where the shape was found.
            hint_ = i;
            return i;
        }
    // The shape has left the list. The hint is left as it was and does no harm, because it is
    // always checked against the id before use.
    return std::nullopt;
}

// --- PhysicsShapeRow

PhysicsShapeRow::PhysicsShapeRow(physicsListView& list, UUID id, QWidget* parent)
    : QWidget(parent), list_(list), shape_(&list.state(), id) {
    setAttribute(Qt::WA_StyledBackground, false);
    layout_ = new QVBoxLayout(this);
    // The bottom margin of 20 is the gap between one row and the next.
    layout_->setContentsMargins(5, 2, 5, 20);
    layout_->setSpacing(4);

    // The header does not toggle itself. It asks the list to flip this id's entry, and the list's
    // next rebuild calls sync with the new state.
    header_ = new RowHeader([this] { list_.toggleExpanded(shape_.id()); }, this);
    header_->setObjectName(QStringLiteral("rowHeader"));
    auto* line = new QHBoxLayout(header_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    deleteButton_ = new QToolButton(header_);
    deleteButton_->setObjectName(QStringLiteral("deleteShape"));
    deleteButton_->setAutoRaise(true);
    deleteButton_->setFocusPolicy(Qt::NoFocus);
    const int symbolSize = Theme::pixelSize(TextStyle::title);
    deleteButton_->setIcon(symbolIcon(QStringLiteral("trash.square"), SymbolMode::multicolor,
                                      ThemeColor::of(ThemeRole::label), ThemeColor::of(ThemeRole::accent)));
    deleteButton_->setIconSize(QSize(symbolSize, symbolSize));
    deleteButton_->setToolTip(QStringLiteral("Delete"));
    deleteButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // Only the data is removed here. This widget lives on until a later rebuild sees its id gone
    // from the keys.
    connect(deleteButton_, &QToolButton::clicked, this, [this] { list_.deleteShape(shape_.id()); });
    line->addWidget(deleteButton_);
    const physicsElement* shape = shape_.get();
    line->addWidget(new TextLabel(QStringLiteral("Type: "), Theme::font(TextStyle::body),
                                  ThemeColor::of(ThemeRole::label), header_));
    // If the id is not in the list when the row is built, the header reads "None".
    kindLabel_ = makeBoldText(physicsTypeDisplayName(shape ? shape->type : physicsType::none),
                              ThemeColor::of(ThemeRole::label), header_);
    line->addWidget(kindLabel_);
    line->addStretch(1);
    toggleLabel_ = makeBoldText(QStringLiteral("Show"), ThemeColor::of(ThemeRole::accent), header_);
    line->addWidget(toggleLabel_);
    layout_->addWidget(header_);
}

PhysicsShapeRow::~PhysicsShapeRow() {
    // The vertex rows go while the row they read is still whole.
    UpdatePass::shared().release(this);
    // Resetting in the destructor body runs before the QWidget base destructor deletes the child
    // widgets. This means the KeyedRows goes first, while editors_ and vertexLayout_ still exist.
    vertexRows_.reset();
}

bool PhysicsShapeRow::isSelected() const {
    return list_.selectedRow() == shape_.id();
}

// The binding captures a copy of the PhysicsShapeRef and the list pointer, not this row. Each get
// or set resolves the shape by id again, so a read after deletion gives T{} and a write after
// deletion is dropped.
template <class T> Binding<T> PhysicsShapeRow::field(T physicsElement::*member) {
    PhysicsShapeRef shape = shape_;
    physicsListView* list = &list_;
    return Binding<T>(
        [shape, member]() -> T {
            const physicsElement* s = shape.get();
            return s ? s->*member : T{};
        },
        [shape, member, list](const T& value) {
            physicsElement* s = shape.get();
            if (!s) return;
            s->*member = value;
            // Notifying after the write lets the shapesEdited_ callback see the new value.
            list->edited(s->id);
        });
}

// This works like field but looks up twice: first the shape by id, then the point by vertexId,
// each with its own cached index.
Binding<CGPoint> PhysicsShapeRow::vertex(const UUID& vertexId) {
    PhysicsShapeRef shape = shape_;
    physicsListView* list = &list_;
    // The hint lives in a shared_ptr because `find` is copied into both the getter and the setter.
    // Both copies then read and update the same cached index.
    auto hint = std::make_shared<size_t>(0);
    auto find = [shape, vertexId, hint]() -> pointInternal* {
        physicsElement* s = shape.get();
        if (!s) return nullptr;
        auto& points = s->points;
        if (*hint < points.size() && points[*hint].id == vertexId) return &points[*hint];
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].id == vertexId) {
                *hint = i;
                return &points[i];
            }
        return nullptr;
    };
    return Binding<CGPoint>(
        [find]() -> CGPoint {
            const pointInternal* p = find();
            return p ? p->point : CGPoint{};
        },
        [find, list, shape](const CGPoint& value) {
            pointInternal* p = find();
            if (!p) return;
            p->point = value;
            // The list is told the id of the shape, not of the vertex.
            list->edited(shape.id());
        });
}

QWidget* PhysicsShapeRow::captionLine(const QString& caption, QWidget* parent) {
    return boldCaption(caption, parent);
}

QWidget* PhysicsShapeRow::pointBlock(const QString& caption, Binding<CGPoint> value, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(captionLine(caption, block));
    // The editor's object name "pointEditor" is what pointEditors uses to find it inside the
    // block.
    auto* editor = new LabelledPointStepper(std::move(value), QString(), QString(), 1,
                                            {0, std::numeric_limits<CGFloat>::max()}, false,
                                            Style::defaultStyle(), block);
    editor->setObjectName(QStringLiteral("pointEditor"));
    column->addWidget(editor);
    return block;
}

void PhysicsShapeRow::sync(bool expanded) {
    // If the shape has left the list, buildEditors builds nothing. editors_ then stays null, and
    // the label below still switches to "Hide".
    if (expanded && !editors_) buildEditors();
    if (!expanded && editors_) dropEditors();
    toggleLabel_->setText(expanded ? QStringLiteral("Hide") : QStringLiteral("Show"));
    if (editors_) {
        // These run on every pass while the row is open. Each one returns early when nothing
        // changed, so a value edit rebuilds no widgets.
        syncVertices();
        refreshDirection();
    }
}

void PhysicsShapeRow::buildEditors() {
    const physicsElement* shape = shape_.get();
    // Without a shape there is nothing to edit, so the row stays closed whatever `expanded` asked
    // for.
    if (!shape) return;
    editors_ = new QWidget(this);
    editors_->setObjectName(QStringLiteral("shapeEditors"));
    auto* column = new QVBoxLayout(editors_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Every kind: the actions and the frames.
    actionCombo_ = new customMultiSelectCombo(list_.settings(), QStringLiteral("Action"),
                                              field(&physicsElement::action), editors_);
    actionCombo_->setContentsMargins(1, 1, 1, 1);
    column->addWidget(actionCombo_);

    auto* frames = new QWidget(editors_);
    auto* framesRow = new QHBoxLayout(frames);
    framesRow->setContentsMargins(1, 1, 1, 1);
    auto* framesCaption =
        makeBoldText(QStringLiteral("Frames affected"), ThemeColor::of(ThemeRole::label), frames);
    framesCaption->setObjectName(QStringLiteral("caption"));
    framesRow->addWidget(framesCaption);
    framesRow->addStretch(1);
    framesField_ = new QLineEdit(frames);
    framesField_->setPlaceholderText(QStringLiteral("Frames"));
    framesField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    framesField_->setContentsMargins(2, 2, 2, 2);
    // The text is filled once, when the editors are built, and later passes do not rewrite it.
    // textEdited, unlike textChanged, does not fire for this setText, so nothing is written back.
    framesField_->setText(QString::fromStdString(shape->framesAffected));
    const Binding<std::string> frameText = field(&physicsElement::framesAffected);
    // Exactly what is typed, the empty text included.
    connect(framesField_, &QLineEdit::textEdited, this,
            [frameText](const QString& text) { frameText.set(text.toStdString()); });
    framesRow->addWidget(framesField_);
    column->addWidget(frames);

    // The kind read at build time decides which editors exist. An edge gets two point blocks, a
    // polygon gets a direction menu and vertex rows, a radius gets one stepper, and a rectangle
    // gets a size and a centre.
    switch (shape->type) {
    case physicsType::edge:
        column->addWidget(
            pointBlock(QStringLiteral("Start point"), field(&physicsElement::startPoint), editors_));
        column->addWidget(
            pointBlock(QStringLiteral("End point"), field(&physicsElement::endPoint), editors_));
        break;
    case physicsType::polygon: {
        auto* direction = new QWidget(editors_);
        auto* directionRow = new QHBoxLayout(direction);
        directionRow->setContentsMargins(1, 1, 1, 1);
        auto* caption =
            makeBoldText(QStringLiteral("Direction"), ThemeColor::of(ThemeRole::label), direction);
        caption->setObjectName(QStringLiteral("caption"));
        directionRow->addWidget(caption);
        directionMenu_ = new QComboBox(direction);
        // The menu's item indexes follow kPolygonDirections, and both the activated handler and
        // refreshDirection depend on that.
        for (pathDirection d : kPolygonDirections)
            directionMenu_->addItem(caseText(d));
        directionMenu_->setFixedWidth(100);
        directionRow->addSpacing(10);
        directionRow->addWidget(directionMenu_);
        directionRow->addStretch(1);
        const Binding<pathDirection> value = field(&physicsElement::direction);
        // activated fires only when the user makes a choice, never for setCurrentIndex, so
        // refreshDirection's updates do not come back here as writes.
        connect(directionMenu_, &QComboBox::activated, this, [value](int index) {
            if (index >= 0 && index < int(kPolygonDirections.size()))
                value.set(kPolygonDirections[size_t(index)]);
        });
        column->addWidget(direction);
        // The layout is created without a parent and becomes a child of `column` through
        // addLayout.
        vertexLayout_ = new QVBoxLayout;
        vertexLayout_->setContentsMargins(0, 0, 0, 0);
        vertexLayout_->setSpacing(4);
        column->addLayout(vertexLayout_);
        // The vertex rows start empty. sync calls syncVertices straight after buildEditors, and
        // that adds one point block per vertex id.
        vertexRows_ =
            std::make_unique<KeyedRows<UUID>>(vertexLayout_, [this](const UUID& vertexId) -> QWidget* {
                return pointBlock(QStringLiteral("Point"), vertex(vertexId), editors_);
            });
        break;
    }
    case physicsType::radius: {
        auto* line = new QWidget(editors_);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* caption = makeBoldText(QStringLiteral("Radius"), ThemeColor::of(ThemeRole::label), line);
        caption->setObjectName(QStringLiteral("caption"));
        row->addWidget(caption);
        row->addStretch(1);
        radiusEditor_ = new LabelledCGFloatStepper(field(&physicsElement::radius), QString(), QString(),
                                                   {0, 10000}, 0.5, 1, Style::defaultStyle(), line);
        row->addWidget(radiusEditor_);
        column->addWidget(line);
        break;
    }
    case physicsType::rect: {
        auto* sizeBlock = new QWidget(editors_);
        auto* sizeColumn = new QVBoxLayout(sizeBlock);
        sizeColumn->setContentsMargins(1, 1, 1, 1);
        sizeColumn->setSpacing(2);
        sizeColumn->addWidget(captionLine(QStringLiteral("Size"), sizeBlock));
        sizeEditor_ = new LabelledSizeStepper(field(&physicsElement::size), QString(), QString(), false,
                                              false, 1, Style::defaultStyle(), sizeBlock);
        sizeColumn->addWidget(sizeEditor_);
        column->addWidget(sizeBlock);
        QWidget* center = pointBlock(QStringLiteral("Center"), field(&physicsElement::center), editors_);
        center->setContentsMargins(1, 1, 1, 1);
        column->addWidget(center);
        break;
    }
    case physicsType::none:
        break;
    }
    // The editors are added after the header, so they open below it.
    layout_->addWidget(editors_);
    editors_->show();
}

void PhysicsShapeRow::dropEditors() {
    // The vertex rows are torn down first, while editors_, which holds their blocks, still exists.
    vertexRows_.reset();
    UpdatePass::shared().release(editors_);
    // The widget is hidden and taken out of the layout now, so the row shrinks at once.
    // deleteLater leaves the actual destruction to the event loop.
    editors_->hide();
    layout_->removeWidget(editors_);
    editors_->deleteLater();
    // Clearing every pointer makes isExpanded false and makes the accessors return null.
    // syncVertices and refreshDirection also rely on these null checks.
    editors_ = nullptr;
    vertexLayout_ = nullptr;
    actionCombo_ = nullptr;
    framesField_ = nullptr;
    directionMenu_ = nullptr;
    radiusEditor_ = nullptr;
    sizeEditor_ = nullptr;
}

void PhysicsShapeRow::syncVertices() {
    if (!vertexRows_) return;
    const physicsElement* shape = shape_.get();
    if (!shape) return;
    std::vector<UUID> keys;
    keys.reserve(shape->points.size());
    for (const auto& p : shape->points)
        keys.push_back(p.id);
    // The vertex ids are compared in order. A value edit keeps the same ids and touches nothing,
    // while adding or removing a vertex changes the list and resyncs the rows.
    if (keys != vertexRows_->keys()) vertexRows_->sync(keys);
}

void PhysicsShapeRow::refreshDirection() {
    if (!directionMenu_) return;
    const physicsElement* shape = shape_.get();
    if (!shape) return;
    // Another direction shows no choice and stays until one of the three is picked.
    const auto at = std::find(kPolygonDirections.begin(), kPolygonDirections.end(), shape->direction);
    // For example, left is at index 1 of kPolygonDirections, so the menu shows its second item. A
    // direction outside the array gives -1, which clears the shown choice.
    const int index = at == kPolygonDirections.end() ? -1 : int(at - kPolygonDirections.begin());
    if (directionMenu_->currentIndex() != index) {
        // The blocker keeps the combo's own change signals quiet during the programmatic update.
        const QSignalBlocker blocker(directionMenu_);
        directionMenu_->setCurrentIndex(index);
    }
}

QStringList PhysicsShapeRow::editorCaptions() const {
    QStringList captions;
    if (!editors_) return captions;
    // "Action" is listed first whenever the combo exists, ahead of the captions found by name
    // below.
    if (actionCombo_) captions << QStringLiteral("Action");
    for (TextLabel* label : editors_->findChildren<TextLabel*>(QStringLiteral("caption"))) {
        // Only shown captions, in layout order (vertex rows are laid out in vertex order).
        if (!label->isHidden()) captions << label->text();
    }
    return captions;
}

std::vector<LabelledPointStepper*> PhysicsShapeRow::pointEditors() const {
    std::vector<LabelledPointStepper*> editors;
    if (!editors_) return editors;
    // For a polygon, the order comes from the KeyedRows keys, which syncVertices keeps in the same
    // order as the shape's points.
    if (vertexRows_) {
        // In vertex order.
        for (const UUID& key : vertexRows_->keys())
            if (QWidget* block = vertexRows_->row(key))
                editors.push_back(block->findChild<LabelledPointStepper*>(QStringLiteral("pointEditor")));
        return editors;
    }
    // Created top to bottom.
    for (auto* editor : editors_->findChildren<LabelledPointStepper*>(QStringLiteral("pointEditor")))
        editors.push_back(editor);
    return editors;
}

void PhysicsShapeRow::mousePressEvent(QMouseEvent* event) {
    // The body of the row (outside the header and the controls, which take their own clicks).
    if (event->button() == Qt::LeftButton) {
        // Only the shared selection binding is written here. The repaint of the old and new rows
        // comes from the present callback set up in the list's constructor.
        list_.selectShape(shape_.id());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PhysicsShapeRow::paintEvent(QPaintEvent*) {
    // A row draws nothing of its own unless it is selected. The highlight is a rounded rectangle
    // inset 8 px from each side and 2 px from the top.
    if (!isSelected()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()).adjusted(8, 2, -8, 0), 5, 5);
    painter.fillPath(background, Theme::grayColor(0.2));
}

// --- physicsListView

physicsListView::physicsListView(SceneSettings& settings, PhysicsSheetState& state, Binding<UUID> selectedRow,
                                 std::function<void(const UUID&)> shapesEdited, QWidget* parent)
    : QWidget(parent), settings_(settings), state_(state), selectedRow_(std::move(selectedRow)),
      shapesEdited_(std::move(shapesEdited)), shownSelection_(selectedRow_.get()) {
    setObjectName(QStringLiteral("physicsListView"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    emptyText_ = new TextLabel(QStringLiteral("No physics have been defined yet."),
                               Theme::font(TextStyle::body), ThemeColor::of(ThemeRole::secondaryLabel), this);
    emptyText_->setAlignment(Qt::AlignCenter);
    // The empty message sits above the rows, and the stretch added after the rows keeps them
    // pressed to the top.
    layout_->addWidget(emptyText_);
    rows_ = std::make_unique<KeyedRows<UUID>>(
        layout_, [this](const UUID& id) -> QWidget* { return new PhysicsShapeRow(*this, id, this); }, 1);
    layout_->addStretch(1);

    // rebuild runs under this widget's registration with the shared UpdatePass, matching the pass
    // mentioned in the header.
    UpdatePass::shared().structure(this, "physicsListView", [this] { rebuild(); });
    // The highlighted row follows the selection, however it changed.
    UpdatePass::shared().present(this, [this] {
        const UUID now = selectedRow_.get();
        if (now == shownSelection_) return;
        // Either id may have no row, for example a deleted shape or no selection. row then returns
        // null and that repaint is skipped.
        if (PhysicsShapeRow* old = row(shownSelection_)) old->update();
        if (PhysicsShapeRow* fresh = row(now)) fresh->update();
        shownSelection_ = now;
    });
}

physicsListView::~physicsListView() {
    // The list is unregistered before rows_ goes, and rows_ is reset before the QWidget base
    // deletes the row widgets.
    UpdatePass::shared().release(this);
    rows_.reset();
}

void physicsListView::rebuild() {
    std::vector<UUID> keys;
    keys.reserve(state_.physicsElements.size());
    for (const auto& shape : state_.physicsElements)
        keys.push_back(shape.id);
    // With an empty list, only the message shows.
    emptyText_->setVisible(keys.empty());
    // The rows are resynced only when the ids or their order differ from what is shown.
    if (keys != rows_->keys()) rows_->sync(keys);
    for (const UUID& id : keys)
        if (auto* r = row(id))
            r->sync(std::find(showselectedRow_.begin(), showselectedRow_.end(), id) !=
                    showselectedRow_.end());
}

PhysicsShapeRow* physicsListView::row(const UUID& id) const {
    // The result is null when no row exists for the id, or when the widget is not a
    // PhysicsShapeRow.
    return qobject_cast<PhysicsShapeRow*>(rows_->row(id));
}

PhysicsShapeRow* physicsListView::rowAt(size_t position) const {
    if (position >= state_.physicsElements.size()) return nullptr;
    // This goes through the id at that position, so it finds nothing for a shape added since the
    // last rebuild.
    return row(state_.physicsElements[position].id);
}

void physicsListView::selectShape(const UUID& id) {
    selectedRow_.set(id);
}

void physicsListView::toggleExpanded(const UUID& id) {
    const auto at = std::find(showselectedRow_.begin(), showselectedRow_.end(), id);
    // The id is appended on opening, which keeps showselectedRow_ in the order the rows were
    // opened.
    if (at == showselectedRow_.end())
        showselectedRow_.push_back(id);
    else
        showselectedRow_.erase(at);
    // The row changes only when the requested pass runs rebuild.
    UpdatePass::shared().request();
}

void physicsListView::deleteShape(const UUID& id) {
    const auto at = std::find_if(state_.physicsElements.begin(), state_.physicsElements.end(),
                                 [&](const physicsElement& s) { return s.id == id; });
    // An unknown id changes nothing and notifies no one.
    if (at == state_.physicsElements.end()) return;
    removeShape(state_, size_t(at - state_.physicsElements.begin()));
    // The deleted id is still reported, so the canvas can redraw without it.
    edited(id);
}

void physicsListView::edited(const UUID& shape) {
    if (shapesEdited_) shapesEdited_(shape);
    UpdatePass::shared().request();
}

} // namespace stagewright
