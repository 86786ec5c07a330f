#pragma once
// Symbols by the names the editor's views use ("trash", "chevron.down", "3.circle"), drawn from the
// Material Icons font (Debian's fonts-material-design-icons-iconfont): one table maps each name to the
// font's glyphs, found through the font's own ligatures. A few names are built from two glyphs (a
// badge, a glyph inside a square). "<n>.circle" is a number in a ring, and the one shape the font lacks
// (the octagon) is drawn here. An unknown name draws a visible stand-in and prints one line.

#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace stagewright {

enum class SymbolMode {
    // Every layer in the foreground colour.
    monochrome,
    // The main layers in the first colour, the inner or badge layers in the second.
    palette,
    // Layers in their own colours where the symbol has them (a red trash can), the foreground elsewhere;
    // cut-out glyphs stay holes.
    multicolor,
};

// An icon that paints the symbol in the current appearance's colours each time it is drawn.
QIcon symbolIcon(const QString& name, SymbolMode mode = SymbolMode::monochrome,
                 ThemeColor primary = ThemeColor::of(ThemeRole::label),
                 ThemeColor secondary = ThemeColor::of(ThemeRole::secondaryLabel));

// Paints the symbol centred in the largest square inside the rectangle.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& primary,
                 SymbolMode mode = SymbolMode::monochrome, const QColor& secondary = QColor());

// True when the name can be drawn (a table name or "<n>.circle") and the font has its glyphs.
bool hasSymbol(const QString& name);
// Every name of the table, in table order.
QStringList symbolNames();
// The glyph names of the font that a symbol is built from (empty for our own drawings).
QStringList symbolGlyphs(const QString& name);
// Loads the font (once); false, with one printed line, when its file is missing.
bool loadSymbolFont();
// The installed font file.
QString symbolFontPath();

} // namespace stagewright
