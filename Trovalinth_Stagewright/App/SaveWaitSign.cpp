/*
 * Shows a wait cursor and a notice while a save on the interface's thread waits for another save
 * of its file, driven by the wait-notice callback installed in the constructor. Nested waits are
 * counted, so only the first begin sets the cursor and shows the notice, and only the matching
 * last end restores and hides them.
 */
#include "Trovalinth_Stagewright/App/SaveWaitSign.h"

#include "platform/foundation/filecalls.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QThread>

#include <algorithm>

namespace stagewright {

SaveWaitSign::SaveWaitSign(QWidget* mainWindow, QObject* parent) : QObject(parent), mainWindow_(mainWindow) {
    platform::files::setSaveWaitNotice([this](const std::string& path, bool waiting) {
        // Only a save on the interface's thread holds the windows.
        if (QThread::currentThread() != thread()) return;
        if (waiting)
            begin(path);
        else
            end();
    });
}

SaveWaitSign::~SaveWaitSign() {
    // Uninstalled first so no wait can begin during teardown. Open waits are then ended so the
    // override cursor, pushed once, is popped.
    platform::files::setSaveWaitNotice(nullptr);
    while (waits_ > 0)
        end();
    delete notice_;
}

QString SaveWaitSign::noticeText(const std::string& path) {
    const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
    return QStringLiteral("Waiting for another save of \u201C%1\u201D to finish\u2026").arg(name);
}

void SaveWaitSign::begin(const std::string& path) {
    // Only the first of nested waits draws, so a second file's wait keeps the first file's name on
    // the notice.
    if (waits_++ > 0) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* window = QApplication::activeWindow();
    if (!window) window = mainWindow_;
    // With no visible window the cursor is still set but no notice is shown.
    if (!window || !window->isVisible()) return;
    // A label kept from an earlier wait is reused only on the same window. notice_ is a QPointer,
    // so it becomes null if its window deleted it.
    if (!notice_ || notice_->parentWidget() != window) {
        delete notice_;
        notice_ = new QLabel(window);
        notice_->setObjectName(QStringLiteral("saveWaitNotice"));
        notice_->setAutoFillBackground(true);
        notice_->setBackgroundRole(QPalette::ToolTipBase);
        notice_->setForegroundRole(QPalette::ToolTipText);
        notice_->setFrameShape(QFrame::StyledPanel);
        notice_->setMargin(8);
    }
    notice_->setText(noticeText(path));
    notice_->adjustSize();
    // Centred at the top: an 800-pixel window and a 300-pixel label give x 250, and a label wider
    // than the window is clamped to 0.
    notice_->move(std::max(0, (window->width() - notice_->width()) / 2), 8);
    notice_->show();
    notice_->raise();
    // Painted now: the event loop does not run until the wait is over.
    notice_->repaint();
}

void SaveWaitSign::end() {
    // An end with no open wait is ignored, which keeps the count from going negative.
    if (waits_ == 0 || --waits_ > 0) return;
    QApplication::restoreOverrideCursor();
    if (notice_) notice_->hide();
}

} // namespace stagewright
