// The look: theme roles and appearances, symbols from the Material Icons font, the unified button.
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Style.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"

#include "platform/foundation/output.h"
#include "ui_support.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace stagewright;

namespace {

// Every symbol name the editor's views use.
const char* const kSymbols[] = {
    "info.circle",
    "chevron.down.circle",
    "gear",
    "gearshape",
    "folder.badge.gearshape",
    "lock.rectangle.stack",
    "clear",
    "scissors",
    "document.on.document",
    "document.on.clipboard",
    "trash",
    "trash.fill",
    "trash.square",
    "plus",
    "minus",
    "plus.square",
    "minus.square",
    "checkmark",
    "checkmark.circle.fill",
    "xmark",
    "xmark.square",
    "chevron.down",
    "chevron.left",
    "chevron.right",
    "chevron.up.chevron.down.square.fill",
    "sidebar.left",
    "sidebar.squares.right",
    "filemenu.and.pointer.arrow",
    "questionmark.folder",
    "document.badge.gearshape.fill",
    "document.badge.ellipsis",
    "plus.rectangle.fill.on.rectangle.fill",
    "chart.line.text.clipboard",
    "square.and.arrow.down",
    "square.and.arrow.down.fill",
    "square.and.arrow.up.fill",
    "square.and.arrow.up.on.square.fill",
    "square.grid.3x1.folder.badge.plus",
    "shield.pattern.checkered",
    "level",
    "arrow.trianglehead.2.clockwise.rotate.90.page.on.clipboard",
    "text.line.first.and.arrowtriangle.forward",
    "app.background.dotted",
    "macbook.and.ipad",
    "video.badge.ellipsis",
    "beats.studiobuds",
    "compass.drawing",
    "dock.arrow.down.rectangle",
    "arrow.down.to.line.compact",
    "rectangle.and.pencil.and.ellipsis",
    "badge.plus.radiowaves.forward",
    "checklist.checked",
    "autostartstop",
    "flag.pattern.checkered",
    "bitcoinsign.circle",
    "shield",
    "scroll",
    "moonphase.waning.crescent",
    "moonphase.full.moon",
    "person.and.background.dotted",
    "globe.americas",
    "person.circle",
    "checkmark.shield",
    "key.viewfinder",
    "bitcoinsign.arrow.trianglehead.counterclockwise.rotate.90",
    "flag.circle",
    "arrow.triangle.2.circlepath",
    "square.2.layers.3d.bottom.filled",
    "hand.tap",
    "rectangle",
    "circle",
    "line.3.horizontal.decrease",
    "octagon",
    "1.circle",
    "2.circle",
    "12.circle",
};

class LookTest : public ::testing::Test {
protected:
    void SetUp() override { test::installTheme(); }
    // Resets the appearance to light after each test, so a test that switches to dark cannot
    // change the colours the next test starts from.
    void TearDown() override { Theme::setDark(false); }
};

// Paints one symbol into a fully transparent square image (48×48 by default, 2304 pixels), so
// every pixel with alpha came from the symbol. The monochrome default with black ink gives the
// plain glyph that the pixel counts below measure.
QImage render(const QString& name, SymbolMode mode = SymbolMode::monochrome, QColor primary = Qt::black,
              QColor secondary = QColor(), int size = 48) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintSymbol(p, QRectF(0, 0, size, size), name, primary, mode, secondary);
    return image;
}

// Visits every pixel row by row and counts those the predicate accepts. An image with no pixels
// gives 0.
int countPixels(const QImage& image, const std::function<bool(QColor)>& match) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixelColor(x, y))) ++n;
    return n;
}

// A pixel counts as ink when it is more than half opaque (alpha above 128). Anti-aliased edges
// that are fainter than that are left out, so the counts are stable across rasterisers.
int inked(const QImage& image) {
    return countPixels(image, [](QColor c) { return c.alpha() > 128; });
}

// Both fonts must load before any symbol is tried. The captured output collects anything printed
// while the symbols render, and each listed name must both be known and put more than 40
// half-opaque pixels into the 48×48 image.
TEST_F(LookTest, EveryListedSymbolDrawsFromTheFont) {
    ASSERT_TRUE(loadSymbolFont()) << "the package fonts-material-design-icons-iconfont is missing";
    EXPECT_TRUE(Theme::fontsLoaded()) << "the package fonts-dejavu-core is missing";
    platform::CapturedOutput output;
    for (const char* name : kSymbols) {
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(hasSymbol(symbol)) << name;
        EXPECT_GT(inked(render(symbol)), 40) << name << " draws (almost) nothing";
    }
    // The streamed message, including front(), is only evaluated when the expectation fails, so it
    // is never read from an empty list.
    EXPECT_TRUE(output.lines().empty()) << "no symbol fell back: " << output.lines().front();
}

TEST_F(LookTest, TheTableUsesTheFontsOwnGlyphs) {
    // The stylesheet the package ships lists the font's names and code points.
    QFile sheet(QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"));
    // Without the stylesheet there is nothing to compare against, so the test is skipped rather
    // than failed.
    if (!sheet.open(QIODevice::ReadOnly)) GTEST_SKIP() << "the font's stylesheet is not installed";
    QHash<QString, char32_t> codepoints;
    // Matches entries of the form "name": hexdigits. For example, `"abc_1": f00a` stores abc_1 →
    // 0xF00A, because the second capture is parsed in base 16.
    static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\":\\s*([0-9a-f]+)"));
    for (auto it = entry.globalMatch(QString::fromUtf8(sheet.readAll())); it.hasNext();) {
        const auto m = it.next();
        codepoints.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    }
    // More than 1000 entries shows the file really was parsed; a changed format would otherwise
    // leave the map nearly empty and make every lookup below fail confusingly.
    ASSERT_GT(codepoints.size(), 1000);

    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(48);
    // Every glyph name each symbol is built from must appear in the stylesheet. This catches table
    // entries that name a glyph the font does not have.
    for (const QString& name : symbolNames()) {
        const QStringList glyphs = symbolGlyphs(name);
        for (const QString& glyph : glyphs)
            EXPECT_TRUE(codepoints.contains(glyph)) << name.toStdString() << ": " << glyph.toStdString();
        // Only single-glyph symbols can be compared with one drawText call; composites, and
        // "sidebar.left" despite having one glyph, are only checked by name.
        if (glyphs.size() != 1 || name == QLatin1String("sidebar.left")) continue;
        // A one-glyph symbol is exactly the glyph at the code point the stylesheet gives.
        QImage expected(48, 48, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setFont(font);
            p.setPen(Qt::black);
            // fromUcs4 with length 1 turns the parsed code point into a one-character string,
            // drawn centred in the same 48×48 box the symbol renderer uses.
            p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QString::fromUcs4(&codepoints[glyphs[0]], 1));
        }
        const QImage drawn = render(name);
        // Counts the pixels whose alpha differs by more than 128 between the symbol as drawn and
        // the reference glyph, meaning one image has ink where the other has none.
        const int differing = countPixels(drawn, [](QColor) { return false; }) + [&] {
            int n = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    n += std::abs(drawn.pixelColor(x, y).alpha() - expected.pixelColor(x, y).alpha()) > 128;
            return n;
        }();
        // The tolerance grows with the glyph. For example, a reference with 600 inked pixels
        // allows fewer than 600/10 + 4 = 64 differing ones, so small offsets in placement are
        // forgiven but a wrong glyph is not.
        EXPECT_LT(differing, inked(expected) / 10 + 4) << name.toStdString();
    }
}

TEST_F(LookTest, NumberCirclesUnknownNamesAndColourModes) {
    EXPECT_TRUE(hasSymbol(QStringLiteral("7.circle")));
    // Numbered circles are accepted for digits beyond the listed ones, and different digits must
    // produce different images.
    EXPECT_NE(render(QStringLiteral("7.circle")), render(QStringLiteral("8.circle")));

    // The line is printed once per name in the process: each run of the test asks for a name of its own.
    static int run = 0;
    const QString unknown = QStringLiteral("no.such.symbol.%1").arg(++run);
    platform::CapturedOutput output;
    EXPECT_FALSE(hasSymbol(unknown));
    const QImage fallback = render(unknown);
    // Rendering the same unknown name a second time must not print again; the assertion below
    // expects a single captured line that contains the name.
    render(unknown);
    EXPECT_GT(inked(fallback), 20) << "an unknown name still shows something";
    ASSERT_EQ(output.lines().size(), 1u) << "one line per unknown name";
    EXPECT_NE(output.lines()[0].find(unknown.toStdString()), std::string::npos);

    // Strongly opaque, high red, low green: this separates the red second colour and the trash
    // can's own red from the black foreground.
    auto red = [](QColor c) { return c.alpha() > 200 && c.red() > 200 && c.green() < 80; };
    // Palette: the inner glyph of "trash.square" in the second colour; monochrome: none of it.
    EXPECT_GT(
        countPixels(render(QStringLiteral("trash.square"), SymbolMode::palette, Qt::black, Qt::red), red),
        20);
    EXPECT_EQ(
        countPixels(render(QStringLiteral("trash.square"), SymbolMode::monochrome, Qt::black, Qt::red), red),
        0);
    // Multicolour: the trash can in its own red, whatever the foreground.
    EXPECT_GT(countPixels(render(QStringLiteral("trash"), SymbolMode::multicolor, Qt::black), red), 20);
    // A knocked-out inner glyph is a hole in monochrome and filled in the palette mode.
    const QString filled = QStringLiteral("chevron.up.chevron.down.square.fill");
    // In monochrome the inner glyph of the filled square is cut out as a hole. In palette mode it
    // is painted in the second colour (white here), so the palette image has more inked pixels.
    EXPECT_LT(inked(render(filled)), inked(render(filled, SymbolMode::palette, Qt::black, Qt::white)));
}

TEST_F(LookTest, TheDarkFlagRecoloursOpenWindowsAndSymbols) {
    // The window is shown so that it is one of the open windows the dark switch must recolour.
    QWidget window;
    window.resize(50, 50);
    window.show();
    const QIcon icon = symbolIcon(QStringLiteral("square"));
    (void)icon;
    const QIcon minus = symbolIcon(QStringLiteral("chevron.up.chevron.down.square.fill"));
    // Samples a point near the top centre of a fresh 24×24 pixmap on each call. Calling it again
    // after the switch expects the icon to paint with the new appearance's label colour.
    auto centre = [&] { return minus.pixmap(24, 24).toImage().pixelColor(12, 4); };

    // The spy counts darkChanged emissions, so the test can check that a second setDark(true)
    // emits nothing.
    QSignalSpy spy(&Theme::instance(), &Theme::darkChanged);
    const QColor lightWindow = window.palette().color(QPalette::Window);
    const QColor lightSymbol = centre();
    Theme::setDark(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_NE(window.palette().color(QPalette::Window), lightWindow);
    EXPECT_EQ(window.palette().color(QPalette::Window), Theme::color(ThemeRole::windowBackground, true));
    // In dark mode the label colour is light, so the sampled symbol pixel must get lighter.
    EXPECT_GT(centre().lightness(), lightSymbol.lightness()) << "symbols follow the label colour";
    Theme::setDark(true);
    EXPECT_EQ(spy.count(), 1) << "no signal without a change";

    // Each of these roles must have distinct light and dark colours; a role sharing one colour
    // would not follow the switch.
    for (ThemeRole role : {ThemeRole::label, ThemeRole::secondaryLabel, ThemeRole::windowBackground,
                           ThemeRole::underPageBackground, ThemeRole::panelFill, ThemeRole::settingsV1})
        EXPECT_NE(Theme::color(role, true), Theme::color(role, false));
    // An opacity of 0.5 halves the role's alpha. For example, a label alpha of 0.85 becomes about
    // 0.425, within 0.01.
    EXPECT_NEAR(ThemeColor::of(ThemeRole::label, 0.5).resolve(false).alphaF(),
                Theme::color(ThemeRole::label, false).alphaF() * 0.5, 0.01);
    // Tile content is opaque white in dark mode and half-transparent black (alpha 128) in light
    // mode.
    EXPECT_EQ(Theme::tileContent().resolve(true), QColor(Qt::white));
    EXPECT_EQ(Theme::tileContent().resolve(false), QColor(0, 0, 0, 128));
}

// WCAG contrast of a (possibly translucent) text colour over an opaque background.
double contrast(QColor text, const QColor& back) {
    // Alpha-composites one channel of the text over the background. For example, text alpha 0.5
    // with t = 0 over b = 1 gives 0.5, so translucent text is judged by the colour it actually
    // shows.
    const auto mixed = [&](double t, double b) { return t * text.alphaF() + b * (1 - text.alphaF()); };
    const auto luminance = [](double r, double g, double b) {
        const auto linear = [](double c) {
            // Converts an sRGB channel in 0…1 to linear light: below the 0.03928 threshold the
            // curve is a straight division by 12.92, above it the 2.4 power curve.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        // Relative luminance weights the linear channels, with green counting most and blue least.
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const double lt = luminance(mixed(text.redF(), back.redF()), mixed(text.greenF(), back.greenF()),
                                mixed(text.blueF(), back.blueF()));
    const double lb = luminance(back.redF(), back.greenF(), back.blueF());
    // Ratio of the lighter luminance to the darker, each plus 0.05. For example, white on black
    // gives (1 + 0.05)/(0 + 0.05) = 21, and identical colours give 1.
    return (std::max(lt, lb) + 0.05) / (std::min(lt, lb) + 0.05);
}

// The average colour of an image's opaque pixels in a rectangle.
QColor averageOf(const QImage& image, const QRect& area) {
    // Averages every pixel in the rectangle, with both edges inclusive, and ignores alpha. An
    // empty rectangle gives n = 0 and returns an invalid QColor instead of dividing by zero.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++n;
        }
    return n ? QColor::fromRgbF(float(r / n), float(g / n), float(b / n)) : QColor();
}

// Text and the backgrounds it is drawn on meet 4.5:1 in both appearances. Tertiary and quaternary labels
// and disabled text are the faint styles kept for inactive controls, and are left out;
// placeholders, and messages drawn like them, are text to read.
TEST_F(LookTest, TextAndItsBackgroundsMeetTheContrastMinimum) {
    // The same pairs are checked in each appearance, taking colours from that appearance's palette
    // without switching the global flag.
    for (const bool dark : {false, true}) {
        const QPalette p = Theme::palette(dark);
        const QColor window = Theme::color(ThemeRole::windowBackground, dark);
        // The translucent panel fill lies over the window.
        QColor panel = Theme::color(ThemeRole::panelFill, dark);
        // Composites the translucent panel fill over the opaque window colour, because contrast()
        // needs an opaque background.
        const double a = panel.alphaF();
        panel = QColor::fromRgbF(float(panel.redF() * a + window.redF() * (1 - a)),
                                 float(panel.greenF() * a + window.greenF() * (1 - a)),
                                 float(panel.blueF() * a + window.blueF() * (1 - a)));
        const struct {
            const char* pair;
            QColor text, back;
        } pairs[] = {
            {"window text", p.color(QPalette::WindowText), p.color(QPalette::Window)},
            {"text on base", p.color(QPalette::Text), p.color(QPalette::Base)},
            {"text on alternate base", p.color(QPalette::Text), p.color(QPalette::AlternateBase)},
            {"button text", p.color(QPalette::ButtonText), p.color(QPalette::Button)},
            {"highlighted text", p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)},
            {"tool tip", p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase)},
            {"link", p.color(QPalette::Link), p.color(QPalette::Base)},
            {"link on the window", p.color(QPalette::Link), p.color(QPalette::Window)},
            {"placeholder", p.color(QPalette::PlaceholderText), p.color(QPalette::Base)},
            {"placeholder on the window", p.color(QPalette::PlaceholderText), p.color(QPalette::Window)},
            {"placeholder on a panel", p.color(QPalette::PlaceholderText), panel},
        };
        // Each text and background pair must reach 4.5:1; the failure message names the pair and
        // the appearance.
        for (const auto& c : pairs)
            EXPECT_GE(contrast(c.text, c.back), 4.5) << c.pair << (dark ? " (dark)" : " (light)");
        // Both label roles are checked over all five backgrounds they appear on; int(text) prints
        // the role's enum value in a failure.
        for (const ThemeRole text : {ThemeRole::label, ThemeRole::secondaryLabel})
            for (const QColor& back :
                 {window, Theme::color(ThemeRole::underPageBackground, dark),
                  Theme::color(ThemeRole::settingsV1, dark), panel, p.color(QPalette::Base)})
                EXPECT_GE(contrast(Theme::color(text, dark), back), 4.5)
                    << int(text) << " on " << back.name().toStdString() << (dark ? " (dark)" : " (light)");
    }

    // A closed dropdown as Fusion draws it (its face a gradient lighter than the button colour), and the
    // line of a menu separator against the menu.
    for (const bool dark : {false, true}) {
        // The flag is set before the widgets are built, so they take that appearance's palette
        // when they are grabbed.
        Theme::setDark(dark);
        QComboBox box;
        box.addItem(QStringLiteral("Wide enough"));
        box.resize(160, 26);
        const QImage face = box.grab().toImage();
        // Samples a strip 2 pixels wide, 30 pixels in from the right edge, skipping 3 rows at the
        // top and bottom. On the 26-pixel-high box that is rows 3 to 22 of the gradient face the
        // text sits on.
        const QColor back = averageOf(face, QRect(face.width() - 30, 3, 2, face.height() - 6));
        EXPECT_GE(contrast(box.palette().color(QPalette::ButtonText), back), 4.5)
            << (dark ? "dark" : "light");
        test::saveScreenshot(&box, dark ? "look-dropdown-dark" : "look-dropdown-light");

        QMenu menu;
        menu.addAction(QStringLiteral("One"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Two"));
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const QImage image = menu.grab().toImage();
        QAction* separator = menu.actions().at(1);
        const QRect line = menu.actionGeometry(separator);
        // Starts at 1 because equal colours give a ratio of 1. Each row of the separator's area at
        // the centre column is then compared with that area's top row, and the strongest ratio is
        // kept.
        double strongest = 1;
        for (int y = line.top(); y <= line.bottom(); ++y)
            strongest = std::max(strongest, contrast(image.pixelColor(line.center().x(), y),
                                                     image.pixelColor(line.center().x(), line.top())));
        // The separator line only has to be visible, not readable, so it needs 1.6:1 rather than
        // 4.5:1.
        EXPECT_GE(strongest, 1.6) << "menu separator, " << (dark ? "dark" : "light");
        test::saveScreenshot(&menu, dark ? "look-menu-dark" : "look-menu-light");
    }
    // Restores light mode explicitly, since the loop left the flag at dark.
    Theme::setDark(false);
}

TEST_F(LookTest, TextStylesAndTheStepperStyle) {
    const std::pair<TextStyle, int> sizes[] = {
        {TextStyle::largeTitle, 26}, {TextStyle::title, 22},       {TextStyle::title2, 17},
        {TextStyle::title3, 15},     {TextStyle::headline, 13},    {TextStyle::body, 13},
        {TextStyle::callout, 12},    {TextStyle::subheadline, 11}, {TextStyle::footnote, 10},
        {TextStyle::caption, 10},    {TextStyle::caption2, 10},
    };
    // Each text style maps to a fixed pixel size, not a point size, so sizes do not depend on
    // screen DPI.
    for (auto [style, px] : sizes)
        EXPECT_EQ(Theme::font(style).pixelSize(), px);
    EXPECT_TRUE(Theme::font(TextStyle::headline).bold());
    // QFontInfo reports the family actually resolved, so this fails when DejaVu Sans is not
    // installed, even if the requested name is right.
    EXPECT_EQ(QFontInfo(Theme::font(TextStyle::body)).family(), QStringLiteral("DejaVu Sans"));

    // The default style's sizes and its four theme colours are fixed; the button colour is the
    // label colour at half opacity.
    const Style s = Style::defaultStyle();
    EXPECT_EQ(s.height, 32);
    EXPECT_EQ(s.labelWidth, 64);
    EXPECT_EQ(s.buttonWidth, 16);
    EXPECT_EQ(s.buttonHeight, 20);
    EXPECT_EQ(s.buttonPadding, 4);
    EXPECT_EQ(s.backgroundColor, ThemeColor::of(ThemeRole::quaternaryLabel));
    EXPECT_EQ(s.inactiveButtonColor, ThemeColor::of(ThemeRole::tertiaryLabel));
    EXPECT_EQ(s.buttonColor, ThemeColor::of(ThemeRole::label, 0.5));
    EXPECT_EQ(s.descriptionColor, ThemeColor::of(ThemeRole::secondaryLabel));
}

TEST_F(LookTest, UnifiedButtonPressLoadingAndDisabledContainer) {
    QWidget container;
    auto* button = new UnifiedButton(QStringLiteral("Save"), {}, &container);
    // Widened to at least 120 pixels so the label has room and the centre click lands on the
    // button.
    button->resize(button->sizeHint().expandedTo(QSize(120, 0)));
    EXPECT_EQ(button->fillOpacity(), 1.0);
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // The fill dims to 0.7 only while the mouse button is held, and returns to 1.0 on release.
    EXPECT_DOUBLE_EQ(button->fillOpacity(), 0.7);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(button->fillOpacity(), 1.0);

    const QImage withLabel = button->grab().toImage();
    button->setLoading(true);
    const QImage loading = button->grab().toImage();
    button->setText(QStringLiteral("Something else"));
    // While loading, a new label must not change the pixels, and the loading image must differ
    // from the labelled one.
    EXPECT_EQ(button->grab().toImage(), loading) << "while loading the label is not drawn";
    EXPECT_NE(loading, withLabel);

    EXPECT_EQ(button->contentOpacity(), 1.0);
    container.setEnabled(false);
    // The button itself stays enabled; disabling its parent is enough to halve the content
    // opacity.
    EXPECT_EQ(button->contentOpacity(), 0.5) << "enabled state comes from where the button stands";
}

TEST_F(LookTest, SymbolSheetScreenshots) {
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        auto* grid = new QGridLayout(&sheet);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(6);
        int i = 0;
        for (const char* name : kSymbols) {
            auto* icon = new QLabel(&sheet);
            icon->setPixmap(symbolIcon(QString::fromLatin1(name), SymbolMode::monochrome).pixmap(28, 28));
            auto* caption = new QLabel(QString::fromLatin1(name), &sheet);
            caption->setFont(Theme::font(TextStyle::caption));
            // Four symbol and caption pairs per row, each in an even column with its caption to
            // the right. For example, i = 5 goes to row 1, column 2.
            const int row = i / 4, column = (i % 4) * 2;
            grid->addWidget(icon, row, column);
            grid->addWidget(caption, row, column + 1);
            ++i;
        }
        // The two colour modes, on the symbols that have layers or colours of their own.
        const char* const layered[] = {"folder.badge.gearshape",
                                       "trash.square",
                                       "checkmark.circle.fill",
                                       "chevron.up.chevron.down.square.fill",
                                       "bitcoinsign.circle",
                                       "questionmark.folder",
                                       "trash",
                                       "globe.americas"};
        // Starts after the last symbol row and leaves one blank row. With 76 names, rows 0 to 18
        // hold symbols, (76 + 3)/4 + 1 gives 20, and row 19 is left empty.
        int row = (i + 3) / 4 + 1;
        for (SymbolMode mode : {SymbolMode::palette, SymbolMode::multicolor}) {
            auto* strip = new QWidget(&sheet);
            auto* line = new QHBoxLayout(strip);
            line->setContentsMargins(0, 4, 0, 0);
            auto* caption = new QLabel(mode == SymbolMode::palette ? "palette" : "multicolor", strip);
            caption->setFont(Theme::font(TextStyle::caption, QFont::Bold));
            caption->setFixedWidth(70);
            line->addWidget(caption);
            for (const char* name : layered) {
                auto* icon = new QLabel(strip);
                icon->setPixmap(symbolIcon(QString::fromLatin1(name), mode, ThemeColor::of(ThemeRole::label),
                                           ThemeColor::of(ThemeRole::accent))
                                    .pixmap(28, 28));
                line->addWidget(icon);
            }
            line->addStretch(1);
            // Each mode's strip spans all eight grid columns, one row per mode.
            grid->addWidget(strip, row++, 0, 1, 8);
        }
        // Sized to its hint so every symbol and caption appears whole in the screenshot.
        sheet.resize(sheet.sizeHint());
        EXPECT_TRUE(
            test::saveScreenshot(&sheet, dark ? QStringLiteral("symbols-dark") : QStringLiteral("symbols")));
    }
}

} // namespace
