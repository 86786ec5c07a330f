/*
 * Holds shared helpers. One finds an element kind by its singular text. The timestamp helpers turn
 * the locale's own short patterns into a Qt date-time format and append an ISO offset. The sprite
 * helpers scale a sprite into a box and add or remove the glow child. The font helpers map a text
 * style to a size and weight, build the QFont, and measure text with QFontMetricsF. The width
 * helper depends on fontFor, which uses the two private lookup tables.
 */
#include "Trovalinth_Stagewright/Model/Extensions.h"

#include "platform/scene/texture.h"

#include <QFontMetricsF>

#include <cmath>

namespace stagewright {

trovalinth::sceneObjectType fromRawName(std::string_view text) {
    // The scan follows allCases order, so the first kind whose typeName matches wins. An empty or
    // unknown text falls through to none.
    for (const auto kind : allCases<trovalinth::sceneObjectType>())
        if (typeName(kind) == text) return kind;
    return trovalinth::sceneObjectType::none;
}

namespace {

// The locale's short time pattern decides between a 12-hour clock with a day-period mark and a
// 24-hour clock.
bool usesDayPeriod(const QLocale& locale) {
    const QString pattern = locale.timeFormat(QLocale::ShortFormat);
    // Any letter a or A in the pattern (a, A, ap, AP) selects the 12-hour form.
    return pattern.contains(QLatin1Char('a'), Qt::CaseInsensitive) || pattern.contains(QLatin1String("AP"));
}

// The locale's short date pattern with two-digit month and day and the full year, keeping the
// locale's field order and separators.
QString datePattern(const QLocale& locale) {
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    QString out;
    // Walks runs of equal characters, so "M/d/yy" becomes runs M, /, d, /, yy and the result is
    // "MM/dd/yyyy". A d or M run of three or more (a day or month name) is copied unchanged. A y
    // run of any length becomes yyyy.
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == QLatin1Char('d') && run <= 2)
            out += QLatin1String("dd");
        else if (c == QLatin1Char('M') && run <= 2)
            out += QLatin1String("MM");
        else if (c == QLatin1Char('y'))
            out += QLatin1String("yyyy");
        else
            out += pattern.mid(i, run);
        i += run;
    }
    return out;
}

// For example, 19800 seconds gives 330 minutes and "+0530", -18000 gives "-0500", and 0 gives "Z".
// Leftover seconds below a whole minute are dropped.
QString isoOffset(int seconds) {
    if (seconds == 0) return QStringLiteral("Z");
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // Taking the absolute value before dividing makes negative offsets round toward zero, the same
    // as positive ones.
    const int minutes = std::abs(seconds) / 60;
    return sign + QStringLiteral("%1%2")
                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

std::string timestamp(const QDateTime& moment, const QLocale& locale, const QTimeZone& zone) {
    // The moment is converted first, so both the printed fields and offsetFromUtc belong to the
    // target zone at that moment.
    const QDateTime local = moment.toTimeZone(zone);
    const QString time =
        usesDayPeriod(locale) ? QStringLiteral("h:mm:ss.zzz AP") : QStringLiteral("H:mm:ss.zzz");
    // The format is the date pattern, ", ", and then the time pattern, such as "MM/dd/yyyy,
    // h:mm:ss.zzz AP". The offset follows after a single space.
    const QString text = locale.toString(local, datePattern(locale) + QLatin1String(", ") + time) +
                         QLatin1Char(' ') + isoOffset(local.offsetFromUtc());
    return text.toStdString();
}

std::string timestamp() {
    return timestamp(QDateTime::currentDateTime(), QLocale::system(), QTimeZone::systemTimeZone());
}

void scaleToFit(platform::SKSpriteNode& sprite, CGFloat width, CGFloat height) {
    if (!sprite.texture) return;
    const platform::CGSize textureSize = sprite.texture->size();
    // Both early returns keep the divisions below away from a zero texture size.
    if (textureSize.width == 0 || textureSize.height == 0) return;
    // The smaller ratio keeps both sides inside the box. A 200 x 100 texture fit into 50 x 50
    // gives ratios 0.25 and 0.5, so the factor is 0.25 and the size becomes 50 x 25.
    const CGFloat factor = std::min(width / textureSize.width, height / textureSize.height);
    sprite.size = {textureSize.width * factor, textureSize.height * factor};
}

std::shared_ptr<platform::SKEffectNode> makeGlowNode(const platform::SKSpriteNode& sprite) {
    auto effect = std::make_shared<platform::SKEffectNode>();
    auto copy = platform::SKSpriteNode::make(sprite.texture, platform::SKColor::redColor(), sprite.size);
    // A blend factor of 1 makes the copy take the red color fully rather than mixing it with the
    // texture's colors.
    copy->colorBlendFactor = 1.0;
    effect->addChild(copy);
    // If the filter cannot be made, the glow node is still returned, just without blur.
    if (auto filter = platform::CIFilter::named("CIGaussianBlur")) {
        filter->inputRadius = 30;
        effect->filter = filter;
    }
    effect->shouldRasterize = true;
    return effect;
}

bool hasGlow(const platform::SKNode& node) {
    for (const auto& child : node.children())
        if (child->name == "glow") return true;
    return false;
}

void removeGlow(platform::SKNode& node) {
    // Only the first direct child named "glow" is removed. Returning at once means the loop never
    // continues after the child list has changed.
    for (const auto& child : node.children()) {
        if (child->name == "glow") {
            child->removeFromParent();
            return;
        }
    }
}

namespace {

struct StyleFont {
    int pixelSize;
    FontWeight weight;
};

StyleFont styleFont(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle:
        return {26, FontWeight::regular};
    case TextStyle::title:
        return {22, FontWeight::regular};
    case TextStyle::title2:
        return {17, FontWeight::regular};
    case TextStyle::title3:
        return {15, FontWeight::regular};
    case TextStyle::headline:
        return {13, FontWeight::bold};
    case TextStyle::subheadline:
        return {11, FontWeight::regular};
    case TextStyle::body:
        return {13, FontWeight::regular};
    case TextStyle::callout:
        return {12, FontWeight::regular};
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        return {10, FontWeight::regular};
    }
    // Reached only for a value outside the listed cases, which gets body's size and weight.
    return {13, FontWeight::regular};
}

QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
    case FontWeight::ultraLight:
        return QFont::ExtraLight;
    case FontWeight::thin:
        return QFont::Thin;
    case FontWeight::light:
        return QFont::Light;
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::heavy:
        return QFont::ExtraBold;
    case FontWeight::black:
        return QFont::Black;
    }
    return QFont::Normal;
}

} // namespace

QFont fontFor(TextStyle style, FontWeight weight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is set in pixels, not points.
    font.setPixelSize(styleFont(style).pixelSize);
    font.setWeight(qtWeight(weight));
    return font;
}

QFont fontFor(TextStyle style) {
    // The style's own weight is bold only for headline and regular for every other style.
    return fontFor(style, styleFont(style).weight);
}

CGFloat width(TextStyle style, std::string_view text, FontWeight weight) {
    // The empty text returns before any font or metrics are built.
    if (text.empty()) return 0;
    const QFontMetricsF metrics(fontFor(style, weight));
    const double advance =
        metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Rounded up, so an advance of 57.2 gives 58.
    return std::ceil(advance);
}

} // namespace stagewright
