/*
 * Builds the welcome dialog and the label it uses for its hints. LimitedLinesLabel wraps its text
 * with QTextLayout in layoutLines, which paintEvent, heightForWidth and displayedLines all share,
 * so the drawn lines and the reserved height come from the same wrapping. In the dialog, New
 * Workspace runs chooseFolder from startDirectory, and the answer returns through a guarded
 * callback to newWorkspaceChosen. That method saves a bookmark and creates the workspace while
 * capturing its printed output. It then either opens the workspace and accepts the dialog or shows
 * the captured lines in an alert, while Start Working simply accepts the dialog.
 */
#include "Trovalinth_Stagewright/Views/Auxiliary/FirstUseView.h"

#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/App/Branding.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "platform/foundation/output.h"

#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextLayout>
#include <QVBoxLayout>

namespace stagewright {

// --- LimitedLinesLabel

LimitedLinesLabel::LimitedLinesLabel(const QString& text, int lines, QWidget* parent)
    : QLabel(text, parent), lines_(lines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The full text is also the tooltip, so a hint that is cut short can still be read whole.
    setToolTip(text);
}

QStringList LimitedLinesLabel::layoutLines(int width) const {
    QStringList result;
    // A zero or negative width yields no lines; heightForWidth still reserves one line in that
    // case.
    if (width <= 0) return result;
    const QFontMetrics metrics(font());
    QTextLayout layout(text(), font());
    QTextOption option;
    // Words too long for the width are broken anywhere instead of overflowing it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A line's extent is fixed only once its width is set, so textLength below depends on this
        // call.
        line.setLineWidth(width);
        // With lines_ of 2, the first line is appended as laid out, and the second takes
        // everything from its start onward, cut with an ellipsis if it does not fit. Text shorter
        // than that ends the loop when createLine returns an invalid line. A lines_ of 0 or less
        // never matches, so no cut is made.
        if (result.size() == lines_ - 1) {
            // The last line allowed takes the rest of the text, elided.
            const QString rest = text().mid(line.textStart());
            result.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // Trimmed so that the spaces a wrap leaves at either end of a line are not drawn.
        result.append(text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

QStringList LimitedLinesLabel::displayedLines() const {
    return layoutLines(contentsRect().width());
}

int LimitedLinesLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Margins come off the width before wrapping and are added back to the height, and an empty
    // text still counts as one line. A two-line hint with a 16-pixel line spacing and the dialog's
    // 5-pixel bottom margin asks for 2 × 16 + 5 = 37.
    const int lines = std::max<int>(1, int(layoutLines(width - margins.left() - margins.right()).size()));
    return lines * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

QSize LimitedLinesLabel::sizeHint() const {
    const int width = QFontMetrics(font()).horizontalAdvance(text());
    // Prefers its one-line natural width, capped at 420, and the height its wrapping needs at that
    // width.
    return {std::min(width, 420), heightForWidth(std::min(width, 420))};
}

QSize LimitedLinesLabel::minimumSizeHint() const {
    // Can shrink to 40 pixels wide and one line high; narrower text is elided rather than widening
    // the label.
    return {40, QFontMetrics(font()).lineSpacing()};
}

// Paints the lines itself rather than through QLabel, so what appears is exactly layoutLines at
// the current width, one row per line spacing from the top of the contents.
void LimitedLinesLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QFontMetrics metrics(font());
    const QRect area = contentsRect();
    int y = area.top();
    for (const QString& line : layoutLines(area.width())) {
        p.drawText(QRect(area.left(), y, area.width(), metrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

namespace {

// The application icon on a light rounded tile with a grey outline and a soft shadow.
class IconTile : public QWidget {
public:
    IconTile() {
        // The 50 × 49 icon plus 5 pixels on each side gives 60 × 59.
        setFixedSize(50 + 10, 49 + 10);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(10);
        // A zero offset spreads the shadow evenly around the tile.
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(0, 0, 0, 85));
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        // Inset by 1 so the 2-pixel outline, which is centred on the path, stays inside the
        // widget.
        tile.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.fillPath(tile, QColor(255, 255, 255, 179));
        p.save();
        // Clipping to the rounded tile trims the icon's corners to match it.
        p.setClipPath(tile);
        // Drawn at (5, 5), which centres it in the 60 × 59 tile; the device pixel ratio is passed
        // so the image can be made for the screen's scale.
        p.drawPixmap(QRect(5, 5, 50, 49),
                     brandingImage(QStringLiteral("appicon"), {50, 49}, devicePixelRatioF()));
        p.restore();
        p.setPen(QPen(QColor(128, 128, 128, 128), 2));
        p.drawPath(tile);
    }
};

// The hints box: its contents padded, outlined by a grey rounded rectangle.
class HintsBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(128, 128, 128, 128), 1));
        // The half-pixel inset puts the 1-pixel outline on pixel centres, so it draws as one sharp
        // line.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// Makes a 162 × 30 blue button with white text; the style sheet adds the hover and pressed shades,
// and the palette carries the same colours.
QPushButton* prominentButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setFixedSize(150 + 12, 22 + 8);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, QColor(0, 122, 255));
    palette.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #007AFF; color: white; border: none;"
                                         " border-radius: 6px; }"
                                         "QPushButton:hover { background: #1A88FF; }"
                                         "QPushButton:pressed { background: #0062CC; }"));
    return button;
}

} // namespace

// --- firstUseView

firstUseView::FolderChooser firstUseView::fileDialogChooser() {
    // Only fileSelected is connected, so a cancelled dialog never calls done, which FolderChooser
    // allows; an empty selection is answered with an error.
    return [](QWidget* parent, const QString& directory, std::function<void(FolderResult)> done) {
        auto* dialog = new QFileDialog(parent, QStringLiteral("New Workspace"), directory);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Directory mode together with ShowDirsOnly lets only folders be chosen.
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString& path) {
            if (path.isEmpty())
                done(ChooserError{QStringLiteral("No folder was chosen.")});
            else
                done(ChosenFolder{path});
        });
        dialog->open();
    };
}

QString firstUseView::startDirectory() {
    // A non-empty workingSpacePath wins; otherwise the platform's writable Documents location is
    // used.
    if (!workingSpacePath.empty()) return QString::fromStdString(workingSpacePath);
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

firstUseView::firstUseView(SceneSettings& sceneSettings, QWidget* parent)
    : QDialog(parent), chooseFolder(fileDialogChooser()), sceneSettings_(sceneSettings) {
    setWindowTitle(QStringLiteral("Welcome"));
    // Window-modal, so it blocks input to its parent window only.
    setWindowModality(Qt::WindowModal);

    // Header: the icon and the welcome, kept to the left.
    auto* welcome = new QVBoxLayout;
    welcome->setContentsMargins(10, 0, 0, 0);
    welcome->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Welcome to Trovalinth - Stagewright"));
    title->setFont(Theme::font(TextStyle::body, QFont::Bold));
    welcome->addWidget(title);
    // The empty label leaves a blank line between the title and the welcome text.
    welcome->addWidget(new QLabel(QString()));
    welcome->addWidget(new QLabel(QStringLiteral("Create a level and assign background")));
    welcome->addWidget(new QLabel(QStringLiteral("and ground elements.")));
    auto* header = new QHBoxLayout;
    header->addWidget(new IconTile, 0, Qt::AlignVCenter);
    header->addLayout(welcome);
    header->addStretch(1);

    // The hints, each cut to two lines.
    auto* box = new HintsBox;
    auto* hints = new QVBoxLayout(box);
    hints->setContentsMargins(16, 16, 16, 16);
    hints->setSpacing(0);
    for (const char* hint :
         {"\u2022 Get to know Stagewright.",
          "\u2022 Download Trovalinth api directly from the Downloads menu.",
          "\u2022 Download a sample workspace to get an idea of structure and execution.",
          "\u2022 You can always check for updates under the Check for Updates... menu option."}) {
        auto* label = new LimitedLinesLabel(QString::fromUtf8(hint), 2);
        // Each hint is fixed at 420 pixels so all wrap at the same width, and the dialog's minimum
        // width below is built on this.
        label->setFixedWidth(420);
        label->setContentsMargins(0, 0, 0, 5);
        hints->addWidget(label);
        hints_.append(label);
    }

    newWorkspace_ = prominentButton(QStringLiteral("New Workspace"));
    startWorking_ = prominentButton(QStringLiteral("Start Working"));
    connect(newWorkspace_, &QPushButton::clicked, this, &firstUseView::newWorkspace);
    // Start Working closes the dialog as accepted without creating anything.
    connect(startWorking_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->addWidget(newWorkspace_);
    buttons->addStretch(1);
    buttons->addWidget(startWorking_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    // Stretches above and below keep the content centred vertically when the dialog is taller than
    // it needs.
    layout->addStretch(1);
    layout->addLayout(header);
    layout->addWidget(box, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // The hints' 420, plus the box's 16-pixel margins on both sides, plus the dialog's 20-pixel
    // margins on both sides: 420 + 32 + 40 = 492.
    setMinimumWidth(420 + 32 + 40);
}

void firstUseView::newWorkspace() {
    if (!chooseFolder) return;
    QPointer<firstUseView> self(this);
    // The guarded pointer drops the answer if the dialog is destroyed before the chooser replies.
    chooseFolder(this, startDirectory(), [self](const FolderResult& result) {
        if (self) self->newWorkspaceChosen(result);
    });
}

void firstUseView::newWorkspaceChosen(const FolderResult& result) {
    // A chooser error is only logged; the dialog stays open and nothing is created.
    if (const auto* error = std::get_if<ChooserError>(&result)) {
        platform::printLine(error->description.toStdString());
        return;
    }
    std::string folder = std::get<ChosenFolder>(result).path.toStdString();
    // A non-empty folder is given a trailing slash, so /work/level becomes /work/level/ before the
    // key, the bookmark and the workspace use it.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string key = locationPath(folder);
    // No bookmark is saved when locationPath gives an empty key.
    if (!key.empty()) {
        try {
            bookmarksManager().saveBookmark(folder, key);
        } catch (const BookmarkError&) {
            // Not remembered: the access prompt asks again when the folder is next needed.
        }
    }

    // Creating reports its failures as printed lines; they are also the reason shown to the user.
    std::vector<std::string> reasons;
    bool created = false;
    {
        // Lines that createWorkspace prints are collected while output exists; the inner scope
        // ends the capture before those lines are printed again below.
        platform::CapturedOutput output;
        created = createWorkspace(folder);
        reasons = output.lines();
    }
    for (const std::string& line : reasons)
        platform::printLine(line);
    // On failure every captured line, each followed by a line break, becomes the alert's detail;
    // if there are none, it reads Unknown error.
    if (!created) {
        QString detail;
        for (const std::string& line : reasons)
            detail += QString::fromStdString(line) + QLatin1Char('\n');
        // An earlier alert is removed first, so at most one is open; alert_ is guarded and becomes
        // null when an alert deletes itself on closing.
        delete alert_;
        auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("New Workspace"),
                                      QStringLiteral("No workspace could be created in \u201C%1\u201D.")
                                          .arg(QString::fromStdString(key)),
                                      QMessageBox::Ok, this);
        // Plain text keeps folder names and printed reasons from being read as markup.
        alert->setTextFormat(Qt::PlainText);
        alert->setInformativeText(detail.trimmed().isEmpty() ? QStringLiteral("Unknown error")
                                                             : detail.trimmed());
        alert->setAttribute(Qt::WA_DeleteOnClose);
        setAlertMinimumWidth(alert);
        alert_ = alert;
        alert->open();
        return; // the sheet stays, nothing is opened
    }
    // The workspace is opened before accept closes the dialog.
    sceneSettings_.openWorkspace(folder);
    accept();
}

} // namespace stagewright
