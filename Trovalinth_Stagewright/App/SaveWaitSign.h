#pragma once
// The sign that a save waits for another save of its file (platform::files' wait notice): while it waits
// the editor shows the wait cursor over its windows and, at the top of the window in front (else the main
// window), a notice naming the file, "Waiting for another save of “Level.plist” to finish…". The save's
// thread is the interface's, held in the wait, so both are put on screen at once (the notice painted
// there and then) and no event is handled meanwhile; the wait ends within the save's bound either way.
// A save on another thread shows nothing.

#include <QObject>
#include <QPointer>

#include <string>

class QLabel;
class QWidget;

namespace stagewright {

class SaveWaitSign : public QObject {
    Q_OBJECT
public:
    // Installs itself as the wait notice until it goes (the one it replaced is put back then).
    explicit SaveWaitSign(QWidget* mainWindow, QObject* parent = nullptr);
    ~SaveWaitSign() override;
    SaveWaitSign(const SaveWaitSign&) = delete;
    SaveWaitSign& operator=(const SaveWaitSign&) = delete;

    // The notice's words for the file at `path`.
    static QString noticeText(const std::string& path);

private:
    void begin(const std::string& path);
    void end();

    QPointer<QWidget> mainWindow_;
    QPointer<QLabel> notice_;
    int waits_ = 0;
};

} // namespace stagewright
