/*
 * Provides test helpers that find text that does not fit in a widget tree, save screenshots,
 * measure colours in images and deliver mouse-wheel turns. `clippedTexts` walks the root and each
 * descendant that shows with it, comparing the space each label, `TextLabel`, button or
 * non-editable combo box needs against its size. `saveScreenshot` first drains pending layout
 * requests so the sizes are final, grabs and saves the picture, then turns each clipped-text
 * report into a test failure. `dominantColour` and `shareOfColour` count pixels of an ARGB32 copy
 * of an image, and `turnWheel` routes a synthetic wheel event through the widgets under the
 * pointer before running the passes.
 */
#include "tests/Trovalinth_Stagewright/ui/ui_support.h"

#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <unordered_map>

namespace stagewright::test {

namespace {

// Whether the widget shows when the root does (the root itself may not have been shown).
bool showsWith(const QWidget* w, const QWidget* root) {
    // The walk stops at `root` without testing it, so a window that was never shown still counts
    // its visible children as shown.
    for (; w && w != root; w = w->parentWidget())
        if (w->isHidden()) return false;
    return true;
}

} // namespace

QStringList clippedTexts(QWidget* root) {
    QStringList cut;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // `findChildren` returns only descendants, so the root is added to be measured as well.
    widgets.prepend(root);
    // Each entry reads, for example, "QLabel 'Save' too wide (40 x 20)", with the widget's current
    // width and height.
    const auto report = [&](QWidget* w, const QString& text, const char* how) {
        cut << QStringLiteral("%1 '%2' %3 (%4 x %5)")
                   .arg(QString::fromLatin1(w->metaObject()->className()), text, QString::fromLatin1(how))
                   .arg(w->width())
                   .arg(w->height());
    };
    for (QWidget* w : widgets) {
        // Hidden or zero-sized widgets draw nothing, so none of their text can be clipped.
        if (!showsWith(w, root) || w->width() <= 0 || w->height() <= 0) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label showing a pixmap is not judged by its text.
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            if (label->wordWrap()) {
                // The one-pixel slack absorbs rounding: with a height of 20, needing 21 passes
                // while needing 22 is reported.
                if (label->heightForWidth(label->width()) > label->height() + 1)
                    report(w, label->text(), "too tall");
            } else if (label->minimumSizeHint().width() > label->width() + 1) {
                report(w, label->text(), "too wide");
            }
        } else if (auto* text = qobject_cast<TextLabel*>(w)) {
            if (text->text().isEmpty()) continue;
            // A `TextLabel` that has height-for-width is treated as wrapping; otherwise it counts
            // as clipped only when the text it shows differs from its full text.
            if (text->hasHeightForWidth()) {
                if (text->heightForWidth(text->width()) > text->height() + 1)
                    report(w, text->text(), "too tall");
            } else if (text->shownText() != text->text()) {
                report(w, text->text(), "elided");
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QString shown = button->text();
            // Ampersands mark mnemonics and are not drawn, so they are not measured.
            shown.remove(QLatin1Char('&'));
            if (shown.isEmpty()) continue;
            int needed = 0;
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
                const int textWidth = button->fontMetrics().horizontalAdvance(shown);
                const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width();
                const auto* tool = qobject_cast<QToolButton*>(w);
                const Qt::ToolButtonStyle style =
                    tool ? tool->toolButtonStyle() : Qt::ToolButtonTextBesideIcon;
                if (style == Qt::ToolButtonIconOnly && iconWidth > 0) continue; // the text is not shown
                // With text 50 wide and an icon 16 wide, text under the icon needs 50, text only
                // needs 50 and text beside the icon needs 66. No margins are added, so this is a
                // lower bound.
                needed = style == Qt::ToolButtonTextUnderIcon ? std::max(textWidth, iconWidth)
                         : style == Qt::ToolButtonTextOnly    ? textWidth
                                                              : textWidth + iconWidth;
            } else {
                // Other buttons, such as check boxes, are measured by their whole size hint.
                needed = button->sizeHint().width();
            }
            // Unlike the label checks, buttons get no one-pixel slack.
            if (needed > button->width()) report(w, shown, "too wide");
        } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
            // A closed menu shows its current item, elided when the box is too narrow for it.
            const QString shown = combo->currentText();
            if (shown.isEmpty()) continue;
            // The style option carries the box's state and current text, so the style returns the
            // edit field it would draw into.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.currentText = shown;
            const bool icon = !combo->itemIcon(combo->currentIndex()).isNull();
            // The space needed is the text's advance plus, when the item has an icon, the icon
            // width and 4 pixels.
            const QSize content(combo->fontMetrics().horizontalAdvance(shown) +
                                    (icon ? combo->iconSize().width() + 4 : 0),
                                combo->fontMetrics().height());
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            if (content.width() > field.width() + 1) report(w, shown, "elided");
        }
    }
    return cut;
}

bool saveScreenshot(QWidget* widget, const QString& name) {
    // Grabbing lays out a widget that was never shown, so its texts are measured as drawn; a shown one
    // first takes the layout requests still waiting, as the event loop does before it paints. Each
    // level of the tree posts its parent's request as it lays out, so they go round until none is left.
    for (int level = 0; level < 32; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The picture is saved before the check, so a screenshot exists even when texts are reported;
    // the return value reflects only the save.
    const bool saved = widget->grab().save(screenshotPath(name));
    for (const QString& cut : clippedTexts(widget))
        ADD_FAILURE() << name.toStdString() << ": " << cut.toStdString();
    return saved;
}

QColor dominantColour(const QImage& image) {
    // Converting to ARGB32 makes each scan line an array of `QRgb` whatever the input format.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::unordered_map<QRgb, int> counts;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            ++counts[line[x]];
    }
    // On a tie, the pixel chosen depends on the hash map's iteration order.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // An image with no pixels yields an invalid `QColor`.
    return most == counts.end() ? QColor() : QColor::fromRgba(most->first);
}

double shareOfColour(const QImage& image, const QColor& colour, int tolerance, const QColor& under) {
    const double a = colour.alphaF();
    // For example, a colour with alpha 0.25 and red 0 over white red 255 gives `lround(0.75 *
    // 255)`, which is 191.
    const auto blend = [&](int c, int u) { return static_cast<int>(std::lround(a * c + (1 - a) * u)); };
    const int r = blend(colour.red(), under.red()), g = blend(colour.green(), under.green()),
              b = blend(colour.blue(), under.blue());
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // An empty image returns 0 before the division below could divide by zero.
    if (argb.width() == 0 || argb.height() == 0) return 0;
    long near = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            near += std::abs(qRed(line[x]) - r) <= tolerance && std::abs(qGreen(line[x]) - g) <= tolerance &&
                    std::abs(qBlue(line[x]) - b) <= tolerance;
    }
    return static_cast<double>(near) / (static_cast<double>(argb.width()) * argb.height());
}

QWidget* turnWheel(QWidget* over, int notches) {
    QWidget* window = over->window();
    const QPointF global = over->mapToGlobal(QPointF(over->rect().center()));
    // `childAt` finds the innermost widget at that point in the window, which may be a child of
    // `over` or one covering it.
    QWidget* under = window->childAt(window->mapFromGlobal(global).toPoint());
    if (!under) under = window;
    // The walk goes outward through the parents and stops at the window, never leaving it.
    for (QWidget* w = under; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->isEnabled() && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    for (QWidget* w = under; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // One notch is 120 units of vertical angle delta, so -2 notches send -240.
        QWheelEvent wheel(w->mapFromGlobal(global), global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &wheel);
        // Propagation stops at the first widget that accepts the event or that forbids passing
        // mouse events to its parent.
        if (wheel.isAccepted() || w->testAttribute(Qt::WA_NoMousePropagation)) break;
    }
    flush();
    return under;
}

} // namespace stagewright::test
