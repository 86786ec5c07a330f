#pragma once
// The pieces the Settings window's tabs share: the right-aligned label column of a settings row, the
// 500-point row itself, and the small symbol buttons of the Permissions tab.

#include <QString>

class QWidget;
class QHBoxLayout;

namespace stagewright {

class UnifiedButton;
class ThemeColor;

// The label cell: the text right-aligned in a column 200 points wide.
QWidget* settingsLabel(const QString& text);

// A row 500 points wide (and `height` high when given) holding the label cell and the control at its
// leading edge, padded 10 at the top and 50 at both sides. The row's layout is returned through `row`
// for controls that add more.
QWidget* settingsRow(QWidget* label, QWidget* control, int height = 0, QHBoxLayout** row = nullptr);

// A prominent button showing only a symbol, 35 by 20 points, filled with the tint.
UnifiedButton* iconButton(const QString& symbol, const ThemeColor& tint);

} // namespace stagewright
