/*
 * Factory functions for the settings tabs: a fixed-width right-aligned label, a padded row that
 * puts a label and a control at its leading edge, and a small tinted symbol button. Each returns a
 * new unparented widget for the caller to place in a layout.
 */
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsRows.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"

#include <QHBoxLayout>
#include <QLabel>

namespace stagewright {

QWidget* settingsLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(Theme::font(TextStyle::body));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed 200 points make the labels of stacked rows one column, so the controls after them
    // all start at the same x.
    label->setFixedWidth(200);
    return label;
}

QWidget* settingsRow(QWidget* label, QWidget* control, int height, QHBoxLayout** rowLayout) {
    auto* row = new QWidget;
    // 500 points for label and control, wider when the control needs it in our font.
    row->setMinimumWidth(500 + 2 * 50);
    auto* layout = new QHBoxLayout(row);
    // The side margins are the 2 * 50 added to the minimum width above.
    layout->setContentsMargins(50, 10, 50, 0);
    layout->setSpacing(8);
    if (label) layout->addWidget(label, 0, Qt::AlignVCenter);
    if (control) layout->addWidget(control, 0, Qt::AlignVCenter);
    // The trailing stretch keeps the label and the control at the leading edge however wide the
    // row grows.
    layout->addStretch(1);
    // The fixed height adds the 10-point top margin to the height asked for: 30 gives a 40-point
    // row, and 0 or less leaves the height to the layout.
    if (height > 0) row->setFixedHeight(height + 10);
    if (rowLayout) *rowLayout = layout;
    return row;
}

UnifiedButton* iconButton(const QString& symbol, const ThemeColor& tint) {
    UnifiedButtonStyle style;
    style.fill = tint;
    style.foreground = ThemeColor::fixed(Qt::white);
    style.cornerRadius = 5;
    style.verticalPadding = 2;
    style.horizontalPadding = 4;
    // No text: the button shows only the symbol, white on the tint, in a fixed 35 by 20 frame.
    auto* button = new UnifiedButton(QString(), style);
    button->setSymbol(symbol);
    button->setFixedSize(35, 20);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace stagewright
