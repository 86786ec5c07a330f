/*
 * Shows a checklist of ground physics angle types for the tab's selected object and toggles one
 * type per click. Rows come from the picker's ground-angle entries. Each row takes its tick from
 * the selectedObject list in refresh, and it draws the blue highlight while its name equals the
 * list's hover name. A click changes a copy of selectedObject, stores it on the tab, and sends the
 * whole list to the scene through SceneOperations. Hover and cursor changes wait one event-loop
 * turn and are skipped for rows deleted meanwhile.
 */
#include "Trovalinth_Stagewright/Views/Inspector/GroundAngleList.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

namespace {

constexpr int kRowHeight = 24;
constexpr int kCheckSize = 14;
constexpr int kSpacing = 8;
constexpr int kInset = 6;
const QColor kHoverBlue(0, 122, 255);

} // namespace

// One row: the check mark (kept in place when hidden), the type's name, and room to the right edge.
class GroundAngleRow : public QAbstractButton {
public:
    // The row keeps a reference to the list that parents it, and toString's name serves as both
    // the label and the hover key.
    GroundAngleRow(GroundAngleList& list, trovalinth::groundPhysicsAngleType value, QWidget* parent)
        : QAbstractButton(parent), list_(list), value_(value), name_(toString(value)) {
        setText(QString::fromStdString(name_));
        setFont(Theme::font(TextStyle::body));
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
    }

    trovalinth::groundPhysicsAngleType value() const { return value_; }
    const std::string& name() const { return name_; }
    bool ticked() const { return ticked_; }
    void setTicked(bool ticked) {
        if (ticked_ == ticked) return;
        ticked_ = ticked;
        update();
    }
    PointingHandCursor& cursor() { return cursor_; }

    // The width adds inset, check, spacing, text advance and inset, so a name 60 pixels wide gives
    // 6+14+8+60+6 = 94.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {kInset + kCheckSize + kSpacing + metrics.horizontalAdvance(text()) + kInset, kRowHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The highlight follows the list's hover name rather than this row's own hover state, so
        // all rows repaint whenever it changes.
        if (list_.hoverGroundItemSelected() == name_) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 5, 5);
            p.fillPath(path, kHoverBlue);
        }
        const QColor foreground = list_.isDark() ? QColor(Qt::white) : QColor(Qt::black);
        const QRectF check(kInset, (height() - kCheckSize) / 2.0, kCheckSize, kCheckSize);
        if (ticked_) paintSymbol(p, check, QStringLiteral("checkmark"), foreground);
        p.setPen(foreground);
        p.setFont(font());
        // The text starts after the check box and its spacing and stops kInset short of the right
        // edge.
        const QRect textRect(static_cast<int>(check.right()) + kSpacing, 0,
                             width() - static_cast<int>(check.right()) - kSpacing - kInset, height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        QPointer<GroundAngleRow> self(this);
        // The QPointer drops a call whose row was deleted before the next turn, and the timer is
        // bound to the list, so it dies with the list.
        QTimer::singleShot(0, &list_, [self] {
            if (self) self->list_.rowEntered(self);
        });
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        QPointer<GroundAngleRow> self(this);
        QTimer::singleShot(0, &list_, [self] {
            if (self) self->list_.rowLeft(self);
        });
    }
    void hideEvent(QHideEvent* event) override {
        // A hidden row gets no leave: what it pushed goes with it.
        cursor_.pop();
        QAbstractButton::hideEvent(event);
    }

private:
    GroundAngleList& list_;
    trovalinth::groundPhysicsAngleType value_;
    std::string name_;
    bool ticked_ = false;
    PointingHandCursor cursor_;
};

GroundAngleList::GroundAngleList(const SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                 QWidget* parent)
    : QWidget(parent), settings_(sceneSettings), tab_(std::move(selectedTab)) {
    setObjectName(QStringLiteral("groundAngleList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A tag that does not convert to a type gets no row, so row indices can differ from picker
    // positions.
    for (const PickerRow& entry : getPickerContent::groundAngleRows()) {
        const auto value = trovalinth::from<trovalinth::groundPhysicsAngleType>(entry.tag.toStdString());
        if (!value) continue;
        auto* row = new GroundAngleRow(*this, *value, this);
        connect(row, &QAbstractButton::clicked, this, [this, row] { toggle(row->value()); });
        column->addWidget(row);
        rows_.push_back(row);
    }
    column->addStretch(1);

    // The rows read isDark when they paint, so an appearance change only needs a repaint of the
    // list and of each row.
    connect(&settings_, &SceneSettings::isDarkChanged, this, [this] {
        update();
        for (GroundAngleRow* row : rows_)
            row->update();
    });
    // Without a tab no row is ever ticked and toggle returns at once.
    if (tab_) connect(tab_.get(), &projectTab::selectedObjectChanged, this, [this] { refresh(); });
    refresh();
}

GroundAngleList::~GroundAngleList() = default;

std::vector<QAbstractButton*> GroundAngleList::rows() const {
    return {rows_.begin(), rows_.end()};
}

// at throws std::out_of_range for an index outside the rows.
trovalinth::groundPhysicsAngleType GroundAngleList::rowValue(int index) const {
    return rows_.at(static_cast<size_t>(index))->value();
}

bool GroundAngleList::isTicked(int index) const {
    return rows_.at(static_cast<size_t>(index))->ticked();
}

bool GroundAngleList::isDark() const {
    return settings_.isDark();
}

void GroundAngleList::toggle(trovalinth::groundPhysicsAngleType value) {
    if (!tab_) return;
    selectedObjectModel model = tab_->selectedObject();
    auto& list = model.groundPhysicsAngleType;
    // remove gathers every copy of the value at the end. If any were found they are all erased;
    // otherwise the value is appended. For example, [a,b] toggled with b gives [a], and with c
    // gives [a,c].
    const auto end = std::remove(list.begin(), list.end(), value);
    if (end != list.end())
        list.erase(end, list.end());
    else
        list.push_back(value);
    // The copy is set back whole. refresh is also reached through selectedObjectChanged, and
    // setTicked ignores unchanged states, so the second pass repaints nothing.
    tab_->setSelectedObject(std::move(model));
    refresh();

    // The scene receives the new list read back from the tab plus the string none. With no scene
    // or no updateSelectedElement handler, only the model changes.
    const std::shared_ptr<sceneEditor> scene = tab_->currentScene();
    if (!scene) return;
    const SceneOperations& operations = SceneOperations::current();
    if (!operations.updateSelectedElement) return;
    operations.updateSelectedElement(*scene, publishedElementList::groundPhysicsAngleType,
                                     EditValue(tab_->selectedObject().groundPhysicsAngleType),
                                     EditValue(std::string("none")));
}

void GroundAngleList::rowEntered(GroundAngleRow* row) {
    // The list holds a single hover name: entering a row replaces it, and leaving any row clears
    // it.
    hover_ = row->name();
    row->cursor().push();
    for (GroundAngleRow* r : rows_)
        r->update();
}

void GroundAngleList::rowLeft(GroundAngleRow* row) {
    hover_ = std::string();
    row->cursor().pop();
    for (GroundAngleRow* r : rows_)
        r->update();
}

void GroundAngleList::refresh() {
    static const std::vector<trovalinth::groundPhysicsAngleType> nothing;
    // A list without a tab checks against an empty static list, so no row is ticked.
    const auto& list = tab_ ? tab_->selectedObject().groundPhysicsAngleType : nothing;
    for (GroundAngleRow* row : rows_)
        row->setTicked(std::find(list.begin(), list.end(), row->value()) != list.end());
}

QSize GroundAngleList::sizeHint() const {
    int width = 0;
    for (const GroundAngleRow* row : rows_)
        width = std::max(width, row->sizeHint().width());
    // The width is that of the widest row, at least 200, and the height is 24 per row, so 5 rows
    // give 120.
    return {std::max(width, 200), kRowHeight * static_cast<int>(rows_.size())};
}

void GroundAngleList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The list's background differs between the dark and the light appearance.
    p.fillRect(rect(), isDark() ? QColor(0, 0, 0, 51) : Theme::grayColor(0.1));
}

} // namespace stagewright
