#pragma once
// The About sheet: the product logo, the title, the version line with the build number, the legal
// notice, links to the developer's website and documentation, and "Done". It is at least 400 by 300
// and grows to fit its content. It closes itself when the application goes inactive (a change only:
// the state it is shown in triggers nothing).

#include "Trovalinth_Stagewright/App/ApplicationInfo.h"

#include <QDialog>
#include <QLabel>
#include <QUrl>

#include <functional>

class QPushButton;

namespace stagewright {

// A text link drawn in the secondary label colour, underlined under the pointer.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QUrl url, QWidget* parent = nullptr);
    QUrl url() const { return url_; }

signals:
    void activated(const QUrl& url);

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void recolor();
    QUrl url_;
};

class AboutView : public QDialog {
    Q_OBJECT
public:
    explicit AboutView(const ApplicationInfo& info = ApplicationInfo::current(), QWidget* parent = nullptr);

    // Opens a web page (the desktop's browser by default; tests record).
    std::function<bool(const QUrl&)> openURL;

    QLabel* logo() const { return logo_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* copyrightLabel() const { return copyright_; }
    LinkLabel* developerLink() const { return developer_; }
    LinkLabel* documentationLink() const { return documentation_; }
    QPushButton* doneButton() const { return done_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitToContent();
    void updateLogo();

    QLabel* logo_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* copyright_ = nullptr;
    LinkLabel* developer_ = nullptr;
    LinkLabel* documentation_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace stagewright
