#pragma once
// The scene host (one scene view per open tab, in the workspace area's scroll area), the window accessor
// and the status footer of the main window.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "platform/scene/view/skview.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QScrollArea;

namespace stagewright {

// Reports, once and on a later event-loop turn, the window it is placed in (nullptr when it is in none).
class WindowAccessor : public QWidget {
    Q_OBJECT
public:
    WindowAccessor(std::function<void(QWidget* window)> callback, QWidget* parent = nullptr);
};

// The scene to show for a tab: its currentScene, or an empty plain editor scene (500 x 400) when the tab
// has none or is gone.
std::shared_ptr<platform::SKScene> sceneForTab(const SceneSettings& settings, const UUID& id);
// The zoom factor of a scaledValue text: its value rounded to two decimals, 0 when it is no number.
double zoomFactor(const std::string& scaledValue);

// The workspace area: horizontal and vertical scroll areas around a content of exactly scrollerViewSize,
// with one scene view per open tab stacked at its top-left, keyed by the tab's id. Only the selected
// tab's view is shown and running; the others are hidden and paused, keeping their scenes' state.
class projectWorkspaceArea : public QWidget {
    Q_OBJECT
public:
    explicit projectWorkspaceArea(SceneSettings& settings, QWidget* parent = nullptr);
    ~projectWorkspaceArea() override;

    // The view of the tab's id (nullptr: none).
    platform::SKView* sceneView(const UUID& id) const;
    int viewCount() const { return static_cast<int>(views_.size()); }
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    struct View {
        QPointer<platform::SKView> view;
        // The empty scene shown while the tab has none (made once per view).
        std::shared_ptr<platform::SKScene> fallback;
    };
    void rebuild();
    void refresh();
    void applyTheme();

    SceneSettings& settings_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QHash<QString, View> views_;
    std::vector<QMetaObject::Connection> tabConnections_;
};

// A label of the footer that runs an action on a single click.
class FooterLabel : public QWidget {
    Q_OBJECT
public:
    FooterLabel(const QString& symbol, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_->text(); }
    QLabel* textLabel() const { return text_; }
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};

// The status footer: the level being edited and the open workspace. A click on either opens its folder,
// inside the permission manager's access.
class FooterView : public QWidget {
    Q_OBJECT
public:
    // Longest workspace path shown whole, in user-perceived characters.
    static constexpr int workspacePathLimit = 80;

    explicit FooterView(SceneSettings& settings, QWidget* parent = nullptr);

    FooterLabel* levelLabel() const { return level_; }
    FooterLabel* workspaceLabel() const { return workspace_; }

    // The level file's path with escapes removed, else workingSpacePath.
    std::string levelPath() const;
    // The folder of the level file, else workingSpacePath.
    std::string levelFolder() const;
    static QString shortenedPath(const QString& path);

    void openLevelFolder();
    void openWorkspaceFolder();
    void refresh();

    // How a folder is opened (tests record): the desktop's file manager shows it. Only an existing folder
    // is opened; a file is never launched.
    static std::function<void(const std::string& folder)>& folderOpener();

private:
    void openFolder(const std::string& folder);

    SceneSettings& settings_;
    FooterLabel* level_ = nullptr;
    FooterLabel* workspace_ = nullptr;
};

} // namespace stagewright
