#pragma once
// The editor's look: Fusion with our own light and dark palettes, named colour roles resolved when a
// widget paints, the text styles in pixels and the colour pairs the windows share. Every window follows
// one dark flag: Theme::setDark recolours all of them at once.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>

class QPainter;
class QRectF;

namespace stagewright {

enum class ThemeRole {
    label,
    secondaryLabel,
    tertiaryLabel,
    quaternaryLabel,
    accent,
    windowBackground,
    underPageBackground,
    separator,
    // The translucent fill of floating panels and popovers.
    panelFill,
    // The named colour of the settings window's main column.
    settingsV1,
};

// The text styles (largeTitle ... caption2) are the editor's own, with Model/Extensions.h's fontFor.
enum class TextStyle;

// A colour given by role (or fixed), resolved in the current appearance when it is painted.
class ThemeColor {
public:
    ThemeColor() = default;
    static ThemeColor of(ThemeRole role, qreal opacity = 1.0) { return ThemeColor(role, opacity); }
    static ThemeColor fixed(const QColor& color) { return ThemeColor(color); }
    // One colour in the dark appearance, another in the light one.
    static ThemeColor pair(const QColor& dark, const QColor& light) { return ThemeColor(dark, light); }

    QColor resolve() const;
    QColor resolve(bool dark) const;
    ThemeColor withOpacity(qreal opacity) const;

    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;

private:
    enum class Kind { role, fixed, pair };
    ThemeColor(ThemeRole role, qreal opacity) : kind_(Kind::role), role_(role), opacity_(opacity) {}
    explicit ThemeColor(const QColor& c) : kind_(Kind::fixed), dark_(c), light_(c) {}
    ThemeColor(const QColor& d, const QColor& l) : kind_(Kind::pair), dark_(d), light_(l) {}

    Kind kind_ = Kind::role;
    ThemeRole role_ = ThemeRole::label;
    qreal opacity_ = 1.0;
    QColor dark_, light_;
};

class Theme : public QObject {
    Q_OBJECT
public:
    static Theme& instance();

    // Sets the style, the fonts and the palette of the running application; repeated calls do nothing.
    // A font file that is missing is named in one printed line and the default font is used instead.
    static void install();
    static bool fontsLoaded();
    // Adds the font in the file at `path` to the application's fonts (install adds the theme's own),
    // read as every file is: a device, a pipe or a socket there is never waited on. False, in one
    // printed line naming the file, when it cannot be read or is no font.
    static bool loadFont(const QString& path);

    static bool isDark();
    // Recolours every open window at once.
    static void setDark(bool dark);

    static QColor color(ThemeRole role);
    static QColor color(ThemeRole role, bool dark);
    static QPalette palette(bool dark);

    static int pixelSize(TextStyle style);
    // The style's font (fontFor), at the style's own weight or at the one given.
    static QFont font(TextStyle style);
    static QFont font(TextStyle style, QFont::Weight weight);
    // The family every text style uses.
    static QString fontFamily();

    // The colour pairs the editor's views share (dark / light).
    // Text and symbols: white / black.
    static ThemeColor strongContent() { return ThemeColor::pair(Qt::white, Qt::black); }
    // Tiles, captions and menu symbols: white / black at 0.5.
    static ThemeColor tileContent() { return ThemeColor::pair(Qt::white, QColor(0, 0, 0, 128)); }
    // Secondary captions: white at 0.7 / black at 0.4.
    static ThemeColor softContent() {
        return ThemeColor::pair(QColor(255, 255, 255, 179), QColor(0, 0, 0, 102));
    }
    // Plates behind rows: black at 0.4 / white at 0.7.
    static ThemeColor plateFill() {
        return ThemeColor::pair(QColor(0, 0, 0, 102), QColor(255, 255, 255, 179));
    }
    // Header and menu backgrounds: gray at 0.2 / white.
    static ThemeColor headerFill() { return ThemeColor::pair(grayColor(0.2), Qt::white); }
    // Hovered tiles and buttons: gray at 0.2 in both appearances.
    static ThemeColor hoverFill() { return ThemeColor::fixed(grayColor(0.2)); }
    // The platform's gray at an opacity.
    static QColor grayColor(qreal opacity = 1.0);

    // The keyboard focus mark: a ring in the accent colour along the inside of the rectangle, with a
    // line of the window colour within it, so that it shows on any fill and in both appearances. The
    // style draws it for the controls it paints (its focus frame); controls that paint themselves call
    // it while they have the focus.
    static void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);

    // Cosmetic animations (easing of pressed states, spinners); off in tests, where states change at once.
    static bool animationsEnabled();
    static void setAnimationsEnabled(bool enabled);

signals:
    void darkChanged(bool dark);

private:
    Theme() = default;
    bool dark_ = false;
    bool installed_ = false;
    bool fontsLoaded_ = false;
    bool animations_ = true;
};

} // namespace stagewright
