/*
 * Lays out label text with Qt font metrics and gives the box it covers. The font name becomes a
 * QFont, the text becomes lines, and each line gets an origin from the alignment modes. Lines run
 * downward from the first baseline, one lineSpacing apart.
 */
#include "platform/scene/label.h"

#include "platform/scene/label_layout.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<SKLabelNode> SKLabelNode::withText(std::string text) {
    auto l = std::make_shared<SKLabelNode>();
    l->text = std::move(text);
    return l;
}

// Empty or absent text has an empty rect and skips the font lookup.
CGRect SKLabelNode::contentRect() const {
    if (!hasContent()) return {};
    return detail::layoutLabel(*this).rect;
}

namespace detail {

QFont fontForName(const std::string& name, double size) {
    // "Family-Style" names: the family before the dash, the style after it.
    QString qname = QString::fromStdString(name);
    QString family = qname, style;
    // A name starting with a dash has dash == 0, so the whole name stays the family.
    if (const auto dash = qname.indexOf('-'); dash > 0) {
        family = qname.left(dash);
        style = qname.mid(dash + 1).toLower();
    }
    QFont font(family);
    // Rounds to whole pixels with a minimum of 1, so a size of 0.4 still gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    if (style.contains("bold") || style.contains("heavy") || style.contains("black")) font.setBold(true);
    if (style.contains("italic") || style.contains("oblique")) font.setItalic(true);
    // The default "HelveticaNeue-UltraLight" contains "light", so it is drawn light.
    if (style.contains("light") || style.contains("thin")) font.setWeight(QFont::Light);
    return font;
}

namespace {
// Breaks only at single spaces. A word wider than the width keeps a line of its own, and an empty
// paragraph still yields one empty line.
QStringList wrap(const QString& paragraph, const QFontMetricsF& fm, double width) {
    if (width <= 0) return {paragraph};
    QStringList lines;
    QString current;
    for (const QString& word : paragraph.split(' ')) {
        const QString candidate = current.isEmpty() ? word : current + ' ' + word;
        if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            lines << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    lines << current;
    return lines;
}
} // namespace

LabelLayout layoutLabel(const SKLabelNode& label) {
    LabelLayout layout;
    layout.font = fontForName(label.fontName.value_or(""), label.fontSize);
    if (!label.text) return layout;
    const QFontMetricsF fm(layout.font);
    QString text = QString::fromStdString(*label.text);

    QStringList lines;
    // One line joins every paragraph with spaces and ignores preferredMaxLayoutWidth. Zero or
    // negative values keep every wrapped line.
    if (label.numberOfLines == 1) {
        lines << text.replace('\n', ' ');
    } else {
        for (const QString& paragraph : text.split('\n'))
            lines << wrap(paragraph, fm, label.preferredMaxLayoutWidth);
        if (label.numberOfLines > 0 && lines.size() > label.numberOfLines)
            lines = lines.mid(0, label.numberOfLines);
    }

    const double ascent = fm.ascent(), descent = fm.descent(), lineHeight = fm.lineSpacing();
    const double top = ascent;
    // Example: ascent 24, descent 6, lineSpacing 32 and two lines give top 24 and bottom -38.
    const double bottom = -((static_cast<double>(lines.size()) - 1) * lineHeight + descent);
    double dy = 0;
    switch (label.verticalAlignmentMode) {
    case SKLabelVerticalAlignmentMode::baseline:
        break;
    case SKLabelVerticalAlignmentMode::center:
        // With those numbers, dy = -(24 - 38) / 2 = 7, so the rect runs from -31 to 31.
        dy = -(top + bottom) / 2;
        break;
    case SKLabelVerticalAlignmentMode::top:
        dy = -top;
        break;
    case SKLabelVerticalAlignmentMode::bottom:
        dy = -bottom;
        break;
    }
    double minX = 0, maxX = 0;
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double w = fm.horizontalAdvance(lines[i]);
        double x = 0;
        switch (label.horizontalAlignmentMode) {
        case SKLabelHorizontalAlignmentMode::center:
            x = -w / 2;
            break;
        case SKLabelHorizontalAlignmentMode::left:
            x = 0;
            break;
        case SKLabelHorizontalAlignmentMode::right:
            x = -w;
            break;
        }
        layout.lines.push_back({lines[i], x, dy - static_cast<double>(i) * lineHeight});
        // Both bounds are seeded from the first line, so centred and right-aligned lines do not
        // stretch the box to x = 0.
        minX = first ? x : std::min(minX, x);
        maxX = first ? x + w : std::max(maxX, x + w);
        first = false;
    }
    layout.rect = {minX, bottom + dy, maxX - minX, top - bottom};
    return layout;
}

} // namespace detail
} // namespace platform
