/*
 * Builds the About dialog and the link labels it uses. A LinkLabel holds its URL, takes the
 * theme's secondary colour on creation and again on darkChanged, palette and style changes, and
 * underlines itself while the pointer is over it. It emits activated only for a left release
 * inside its bounds. AboutView sends each activation through the replaceable openURL, which
 * defaults to QDesktopServices. The constructor creates the widgets, lays them out and then fixes
 * the dialog's size. The logo is rendered again when the dialog moves to another screen.
 */
#include "Trovalinth_Stagewright/Views/Auxiliary/AboutView.h"

#include "Trovalinth_Stagewright/App/Branding.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

LinkLabel::LinkLabel(const QString& text, QUrl url, QWidget* parent)
    : QLabel(text, parent), url_(std::move(url)) {
    // Plain text, so the label's text is never read as markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setToolTip(url_.toString());
    // The link takes no keyboard focus and reacts to the mouse only.
    setFocusPolicy(Qt::NoFocus);
    recolor();
    connect(&Theme::instance(), &Theme::darkChanged, this, &LinkLabel::recolor);
}

void LinkLabel::recolor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::color(ThemeRole::secondaryLabel));
    setPalette(palette);
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The appearance changed: take the secondary colour of the new one.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::StyleChange) recolor();
}

void LinkLabel::enterEvent(QEnterEvent* event) {
    // A copy of the current font, so only the underline changes and the themed size stays.
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged out of the label and released outside does not open the link.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated(url_);
    QLabel::mouseReleaseEvent(event);
}

AboutView::AboutView(const ApplicationInfo& info, QWidget* parent)
    : QDialog(parent), openURL([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setWindowTitle(QStringLiteral("About Stagewright"));
    setWindowModality(Qt::WindowModal);

    logo_ = new QLabel;
    // The size is fixed before updateLogo, which renders the image at exactly this size.
    logo_->setFixedSize(200, 49);
    logo_->setAlignment(Qt::AlignCenter);
    updateLogo();

    auto* title = new QLabel(QStringLiteral("Trovalinth - Stagewright"));
    title->setFont(Theme::font(TextStyle::title));
    title->setAlignment(Qt::AlignHCenter);

    version_ = new QLabel(info.versionString());
    copyright_ = new QLabel(info.copyrightString());
    for (QLabel* label : {version_, copyright_}) {
        label->setFont(Theme::font(TextStyle::callout));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* details = new QVBoxLayout;
    details->setSpacing(6);
    details->addWidget(version_);
    details->addWidget(copyright_);

    developer_ = new LinkLabel(QStringLiteral("Developer Website"), developerWebsite());
    documentation_ = new LinkLabel(QStringLiteral("Documentation Website"), documentationWebsite());
    for (LinkLabel* link : {developer_, documentation_}) {
        link->setFont(Theme::font(TextStyle::body));
        connect(link, &LinkLabel::activated, this, [this](const QUrl& url) {
            // openURL is public and may have been cleared, and calling an empty std::function
            // throws, so an empty one is skipped.
            if (openURL) openURL(url);
        });
    }

    done_ = new QPushButton(QStringLiteral("Done"));
    done_->setDefault(true);
    done_->setMinimumWidth(80);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addStretch(1);
    layout->addWidget(logo_, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addLayout(details);
    layout->addWidget(developer_, 0, Qt::AlignHCenter);
    layout->addWidget(documentation_, 0, Qt::AlignHCenter);
    // Adds 20 minus the layout's spacing, which is 6 for a spacing of 14.
    layout->addSpacing(20 - layout->spacing());
    layout->addWidget(done_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Called last, so the size covers every widget added above.
    fitToContent();

    // Going inactive closes the sheet; becoming active, or the state it opened in, does not.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Only a visible dialog is rejected, so a hidden one ignores state changes.
        if (state != Qt::ApplicationActive && isVisible()) reject();
    });
}

void AboutView::fitToContent() {
    // The sheet has one size: the width its content needs and the height that content takes at that
    // width, never less than 400 by 300.
    QLayout* content = layout();
    // Activating first brings the layout's size figures up to date before they are read.
    content->activate();
    // Example: content needing 320 wide gives 400; needing 450 gives 450, and the height is then
    // taken at that width.
    const int width = std::max(400, content->totalMinimumSize().width());
    const int height = std::max(300, content->hasHeightForWidth() ? content->totalHeightForWidth(width)
                                                                  : content->totalSizeHint().height());
    setFixedSize(width, height);
}

void AboutView::updateLogo() {
    // The pixmap is rendered for the current screen's pixel ratio, so it stays sharp there.
    logo_->setPixmap(brandingImage(QStringLiteral("product_logo"), logo_->size(), devicePixelRatioF()));
}

void AboutView::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends ScreenChangeInternal when the window moves to another screen, which may have a
    // different pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal) updateLogo();
}

} // namespace stagewright
