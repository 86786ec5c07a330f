/*
 * Lays out and paints one library card. The constructor measures the title and body line once, and
 * loadPicture fills the optional picture from the shared picture store. size() and paint() then
 * walk the same stack of picture, title, class row and two flag rows, so the height size() reports
 * is the height paint() fills. Nothing is measured again later, so a font change shows only on a
 * newly made card.
 */
#include "Trovalinth_Stagewright/Views/ObjectLibrary/CustomElementCellView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/LibraryPictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace stagewright {

namespace {

constexpr int symbolGap = 4;

// Centred, top-aligned wrapping that may break inside a word, matching the flags wrappedHeight
// measures with, so the painted title fits its measured height.
QTextOption centredWrapping() {
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Height of the text wrapped to the card's width; the 10000-high box keeps long titles from being
// cut off in the measure, and an empty title still takes one line so the rows keep their places.
int wrappedHeight(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    if (text.isEmpty()) return metrics.height();
    return metrics
        .boundingRect(QRect(0, 0, CustomElementCellView::width, 10000),
                      Qt::AlignHCenter | Qt::TextWrapAnywhere | Qt::TextWordWrap, text)
        .height();
}

QString flagLine(const char* label, bool value) {
    return QString::fromLatin1(label) + (value ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

CustomElementCellView::CustomElementCellView(std::string buttonTitle, std::string buttonImage,
                                             std::optional<std::string> buttonImageType,
                                             std::string buttonClass, bool buttonUseGravity,
                                             bool buttonIsDynamic, trovalinth::sceneObjectType valType)
    : buttonTitle_(std::move(buttonTitle)), buttonImage_(std::move(buttonImage)),
      buttonImageType_(std::move(buttonImageType)), buttonClass_(std::move(buttonClass)),
      buttonUseGravity_(buttonUseGravity), buttonIsDynamic_(buttonIsDynamic), valType_(valType) {
    // Heights are measured only here; the default constructor skips this and leaves both at zero.
    layOut();
}

void CustomElementCellView::loadPicture(bool check) {
    picture_ = libraryPictureCache::shared().picture(buttonImage_, buttonImageType_, valType_, check);
}

QStringList CustomElementCellView::lines() const {
    return {QString::fromStdString(buttonTitle_), QString::fromStdString(buttonClass_),
            flagLine("useGravity: ", buttonUseGravity_), flagLine("isDynamic: ", buttonIsDynamic_)};
}

void CustomElementCellView::layOut() {
    titleHeight_ = wrappedHeight(fontFor(TextStyle::headline), QString::fromStdString(buttonTitle_));
    lineHeight_ = QFontMetrics(fontFor(TextStyle::body)).height();
}

QSize CustomElementCellView::size() const {
    // Title plus three rows, each with a spacing above it: with a 20-high title and 16-high lines
    // that is 20 + 3 × 22 = 86, and a picture adds 106 more, giving 192.
    int height = titleHeight_ + 3 * (spacing + lineHeight_);
    if (picture_) height += pictureHeight + spacing;
    return {width, height};
}

QRect CustomElementCellView::pictureFrame() const {
    return picture_ ? QRect(0, 0, width, pictureHeight) : QRect();
}

QRect CustomElementCellView::pictureRect() const {
    // A picture that is present but null still takes its frame's height in size(), but it gets an
    // empty rect here, so nothing is drawn.
    if (!picture_ || picture_->isNull()) return {};
    QSize fitted = picture_->size();
    // Aspect fit: a 400 × 200 picture becomes 150 × 75 and is placed at (0, 12), centred in the
    // 150 × 100 frame.
    fitted.scale(width, pictureHeight, Qt::KeepAspectRatio);
    return QRect((width - fitted.width()) / 2, (pictureHeight - fitted.height()) / 2, fitted.width(),
                 fitted.height());
}

void CustomElementCellView::paint(QPainter& painter, bool dark) const {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    int y = 0;
    if (picture_) {
        painter.drawImage(pictureRect(), *picture_);
        y += pictureHeight + spacing;
    }

    painter.setPen(Theme::color(ThemeRole::label, dark));
    painter.setFont(fontFor(TextStyle::headline));
    painter.drawText(QRectF(0, y, width, titleHeight_), QString::fromStdString(buttonTitle_),
                     centredWrapping());
    y += titleHeight_ + spacing;

    const QColor gray = Theme::grayColor();
    const QFont body = fontFor(TextStyle::body);
    const QFontMetrics metrics(body);
    painter.setFont(body);
    painter.setPen(gray);

    // The class row: the symbol, then the class, centred together and elided to the card's width.
    const int symbolSide = lineHeight_;
    // The class is elided to the width left after the symbol and its gap, so the whole row never
    // exceeds the card's width.
    const QString klass = metrics.elidedText(QString::fromStdString(buttonClass_), Qt::ElideRight,
                                             width - symbolSide - symbolGap);
    const int klassWidth = klass.isEmpty() ? 0 : metrics.horizontalAdvance(klass);
    // An empty class leaves only the symbol, without the gap, so the symbol alone is centred.
    const int rowWidth = symbolSide + (klass.isEmpty() ? 0 : symbolGap + klassWidth);
    const int x = (width - rowWidth) / 2;
    paintSymbol(painter, QRectF(x, y, symbolSide, symbolSide), QStringLiteral("shield.pattern.checkered"),
                gray);
    if (!klass.isEmpty())
        painter.drawText(QRect(x + symbolSide + symbolGap, y, klassWidth + 1, lineHeight_),
                         Qt::AlignLeft | Qt::AlignVCenter, klass);
    y += lineHeight_ + spacing;

    painter.drawText(QRect(0, y, width, lineHeight_), Qt::AlignHCenter | Qt::AlignVCenter,
                     flagLine("useGravity: ", buttonUseGravity_));
    y += lineHeight_ + spacing;
    painter.drawText(QRect(0, y, width, lineHeight_), Qt::AlignHCenter | Qt::AlignVCenter,
                     flagLine("isDynamic: ", buttonIsDynamic_));
    painter.restore();
}

} // namespace stagewright
