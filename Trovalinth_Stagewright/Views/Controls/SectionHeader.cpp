/*
 * Builds a clickable section header row: a title, an optional image, a stretch, then a
 * right-aligned label whose text follows a bool binding. A left press and release inside the
 * widget flips the binding and refreshes the label. Refresh also runs through UpdatePass
 * callbacks. Hover enter and leave post a queued change to hidingLabel_, so after the first leave
 * the label shows only while hovered.
 */
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include <QHBoxLayout>
#include <QMouseEvent>

namespace stagewright {

SectionHeader::SectionHeader(const QString& title, Binding<bool> isOn, const QString& onLabel,
                             const QString& offLabel, QWidget* toggleImage, bool hidingLabel, QWidget* parent)
    : QWidget(parent), title_(title), isOn_(std::move(isOn)), onLabel_(onLabel), offLabel_(offLabel),
      toggleImage_(toggleImage), hidingLabel_(hidingLabel) {
    const QFont callout = Theme::font(TextStyle::callout, QFont::Bold);
    titleLabel_ = new TextLabel(title_, callout, ThemeColor::of(ThemeRole::label), this);
    label_ = new TextLabel(QString(), callout, ThemeColor::of(ThemeRole::accent), this);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keeping the label's size while hidden stops the title and image from shifting each time
    // hover hides or shows it.
    QSizePolicy keep = label_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    label_->setSizePolicy(keep);

    auto* row = makeRow(this, kRowSpacing);
    row->addWidget(titleLabel_);
    if (toggleImage_) {
        toggleImage_->setParent(this);
        row->addWidget(toggleImage_);
    }
    row->addStretch(1);
    row->addWidget(label_);
    // The whole header takes the clicks: its parts only show.
    for (QWidget* part : {static_cast<QWidget*>(titleLabel_), static_cast<QWidget*>(label_), toggleImage_})
        if (part) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);

    // The registered callback lets later update passes re-read the binding; the direct call fills
    // the label at once.
    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

QString SectionHeader::labelText() const {
    return isOn_.get() ? onLabel_ : offLabel_;
}

QSize SectionHeader::sizeHint() const {
    // At least one font line plus 4 px: a 17 px line gives a 21 px header.
    return QWidget::sizeHint().expandedTo(QSize(0, fontMetrics().height() + 4));
}

void SectionHeader::refresh() {
    label_->setText(labelText());
    label_->setVisible(!hidingLabel_);
}

void SectionHeader::toggle() {
    // Writes the negation back through the binding, then refreshes now rather than waiting for a
    // pass.
    isOn_.set(!isOn_.get());
    refresh();
}

void SectionHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // pressed_ pairs this press with its release, so a release without a press here never toggles.
    pressed_ = true;
    event->accept();
}

void SectionHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    event->accept();
    // Releasing outside the header clears the press without toggling.
    if (rect().contains(event->position().toPoint())) toggle();
}

void SectionHeader::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    postHover(true);
}

void SectionHeader::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    postHover(false);
}

void SectionHeader::postHover(bool inside) {
    // Queued, so the hover flag changes on the next event-loop turn, after the enter or leave
    // handler returns.
    QMetaObject::invokeMethod(
        this,
        [this, inside] {
            hidingLabel_ = !inside;
            refresh();
        },
        Qt::QueuedConnection);
}

} // namespace stagewright
