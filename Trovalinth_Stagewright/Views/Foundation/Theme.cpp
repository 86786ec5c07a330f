#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "platform/foundation/output.h"
#include "platform/foundation/qtfiles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include <algorithm>

namespace stagewright {

namespace {

// Text comes from DejaVu Sans (Debian's fonts-dejavu-core) so that metrics and screenshots are the
// same on every machine.
const char* const kFontFamily = "DejaVu Sans";
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

QColor rgba(int r, int g, int b, qreal a = 1.0) {
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(a));
    return c;
}

QColor faded(QColor c, qreal opacity) {
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

// Fusion with what it draws too faintly on our palettes drawn plainly: menu separators are a line in
// the label colour at a third of its strength, and the focus frame (of check boxes, radio buttons, tabs,
// list items) is the theme's focus ring rather than a faint tint. Like Fusion's, the frame shows once
// the keyboard moved the focus.
class ThemeStyle : public QProxyStyle {
public:
    explicit ThemeStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect) {
            if (option->state & State_KeyboardFocusChange)
                Theme::paintFocusRing(*painter, QRectF(option->rect), 4);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Separator &&
            item->text.isEmpty()) {
            QColor line = option->palette.color(QPalette::WindowText);
            line.setAlphaF(0.3f);
            const QRect r = option->rect;
            // The menu's panel is already painted beneath: only the line goes over it.
            painter->fillRect(QRect(r.left() + 6, r.center().y(), r.width() - 12, 1), line);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

QColor ThemeColor::resolve() const {
    return resolve(Theme::isDark());
}

QColor ThemeColor::resolve(bool dark) const {
    switch (kind_) {
    case Kind::role:
        return faded(Theme::color(role_, dark), opacity_);
    case Kind::fixed:
    case Kind::pair:
        break;
    }
    return faded(dark ? dark_ : light_, opacity_);
}

ThemeColor ThemeColor::withOpacity(qreal opacity) const {
    ThemeColor c = *this;
    c.opacity_ *= opacity;
    return c;
}

Theme& Theme::instance() {
    static Theme* const theme = new Theme;
    return *theme;
}

bool Theme::isDark() {
    return instance().dark_;
}

bool Theme::fontsLoaded() {
    return instance().fontsLoaded_;
}

QColor Theme::color(ThemeRole role) {
    return color(role, isDark());
}

QColor Theme::grayColor(qreal opacity) {
    return rgba(142, 142, 147, opacity);
}

void Theme::paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF outer = rect.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(color(ThemeRole::accent), 2));
    painter.drawRoundedRect(outer, std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
    painter.setPen(QPen(color(ThemeRole::windowBackground), 1));
    painter.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), std::max<qreal>(0, radius - 2.5),
                            std::max<qreal>(0, radius - 2.5));
    painter.restore();
}

QColor Theme::color(ThemeRole role, bool dark) {
    switch (role) {
    case ThemeRole::label:
        return dark ? rgba(255, 255, 255, 0.85) : rgba(0, 0, 0, 0.85);
    case ThemeRole::secondaryLabel:
        return dark ? rgba(255, 255, 255, 0.55) : rgba(0, 0, 0, 0.6);
    case ThemeRole::tertiaryLabel:
        return dark ? rgba(255, 255, 255, 0.25) : rgba(0, 0, 0, 0.26);
    case ThemeRole::quaternaryLabel:
        return dark ? rgba(255, 255, 255, 0.1) : rgba(0, 0, 0, 0.1);
    case ThemeRole::accent:
        return dark ? rgba(10, 132, 255) : rgba(0, 122, 255);
    case ThemeRole::windowBackground:
        return dark ? rgba(50, 50, 52) : rgba(236, 236, 236);
    case ThemeRole::underPageBackground:
        return dark ? rgba(30, 30, 32) : rgba(214, 214, 214);
    case ThemeRole::separator:
        return dark ? rgba(255, 255, 255, 0.1) : rgba(0, 0, 0, 0.1);
    case ThemeRole::panelFill:
        return dark ? rgba(40, 40, 42, 0.88) : rgba(246, 246, 246, 0.88);
    case ThemeRole::settingsV1:
        return dark ? rgba(38, 39, 43) : rgba(242, 242, 247);
    }
    return dark ? Qt::white : Qt::black;
}

QPalette Theme::palette(bool dark) {
    const QColor window = color(ThemeRole::windowBackground, dark);
    const QColor text = dark ? rgba(229, 229, 231) : rgba(29, 29, 31);
    const QColor base = dark ? rgba(30, 30, 30) : rgba(255, 255, 255);
    // Fusion lightens the button colour for its gradient: this one keeps light text at 4.5:1 or more.
    const QColor button = dark ? rgba(56, 56, 58) : rgba(251, 251, 251);
    const QColor disabledText = dark ? rgba(255, 255, 255, 0.3) : rgba(0, 0, 0, 0.3);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, dark ? rgba(40, 40, 42) : rgba(244, 245, 245));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    // Selected rows carry white text, and links sit on the light base: a deeper blue than the accent
    // keeps both legible. On the dark backgrounds the accent itself is too deep for text (3.5:1): links
    // there are a lighter blue, at 4.8:1 or more.
    const QColor deepAccent = dark ? rgba(0, 92, 200) : rgba(0, 99, 215);
    const QColor darkLink = rgba(90, 170, 255);
    p.setColor(QPalette::Highlight, deepAccent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, dark ? darkLink : deepAccent);
    p.setColor(QPalette::LinkVisited, dark ? darkLink : deepAccent.darker(120));
    // Placeholders and the messages drawn like them are text to read: 4.5:1 on the window, the fields and
    // the panels (a quarter's strength gave 1.8:1).
    p.setColor(QPalette::PlaceholderText, dark ? rgba(255, 255, 255, 0.53) : rgba(0, 0, 0, 0.55));
    p.setColor(QPalette::ToolTipBase, dark ? rgba(60, 60, 62) : rgba(255, 255, 255));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, dark ? rgba(90, 90, 92) : rgba(255, 255, 255));
    p.setColor(QPalette::Midlight, dark ? rgba(70, 70, 72) : rgba(226, 226, 226));
    p.setColor(QPalette::Mid, dark ? rgba(40, 40, 42) : rgba(190, 190, 190));
    p.setColor(QPalette::Dark, dark ? rgba(25, 25, 27) : rgba(160, 160, 160));
    p.setColor(QPalette::Shadow, dark ? rgba(0, 0, 0) : rgba(110, 110, 110));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, dark ? rgba(80, 80, 82) : rgba(200, 200, 200));
    return p;
}

int Theme::pixelSize(TextStyle style) {
    return fontFor(style).pixelSize();
}

QString Theme::fontFamily() {
    return QString::fromLatin1(kFontFamily);
}

QFont Theme::font(TextStyle style) {
    return fontFor(style);
}

QFont Theme::font(TextStyle style, QFont::Weight weight) {
    QFont f = fontFor(style);
    f.setWeight(weight);
    return f;
}

bool Theme::loadFont(const QString& path) {
    // Read as every file is (a pipe in a font's place is not waited on), then handed over.
    std::error_code error;
    const auto font = platform::files::fileBytes(path, error);
    if (font && QFontDatabase::addApplicationFontFromData(*font) >= 0) return true;
    platform::printLine("Theme: cannot load the font " + path.toStdString() +
                        " (install the package fonts-dejavu-core); using the default font");
    return false;
}

void Theme::install() {
    Theme& theme = instance();
    if (theme.installed_) return;
    theme.installed_ = true;

    bool all = true;
    for (const char* path : kFontFiles)
        all = loadFont(QString::fromLatin1(path)) && all;
    theme.fontsLoaded_ = all;

    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new ThemeStyle(fusion));
        QApplication::setFont(font(TextStyle::body));
        QApplication::setPalette(palette(theme.dark_));
        (void)app;
    }
}

void Theme::setDark(bool dark) {
    Theme& theme = instance();
    if (theme.dark_ == dark) return;
    theme.dark_ = dark;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(palette(dark));
        // Qt hands the new palette to top-level windows through posted events; hand it over now, so that
        // every window has it before anything else runs. Widgets that paint with roles resolve them when
        // painting: repaint them all.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QEvent change(QEvent::ApplicationPaletteChange);
            QCoreApplication::sendEvent(window, &change);
        }
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
    }
    emit theme.darkChanged(dark);
}

bool Theme::animationsEnabled() {
    return instance().animations_;
}

void Theme::setAnimationsEnabled(bool enabled) {
    instance().animations_ = enabled;
}

} // namespace stagewright
