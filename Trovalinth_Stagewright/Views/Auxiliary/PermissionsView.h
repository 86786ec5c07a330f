#pragma once
// The Settings window's Permissions tab: the locations the editor may reach again (the remembered
// locations of the bookmark store), sorted by key, each with a "minus" that withdraws it at once, and
// a "plus" that asks for a new folder in the access prompt and remembers it. It keeps no list of its
// own: every change of the store rebuilds the rows. Failures (a cancelled prompt, a location that
// cannot be remembered) end silently.

#include <QWidget>

#include <string>

class QVBoxLayout;

namespace stagewright {

class BookmarksManager;
class OpenPanelManager;
class UnifiedButton;

class securityPermissionsView : public QWidget {
    Q_OBJECT
public:
    securityPermissionsView(BookmarksManager& secureBookmarks, OpenPanelManager& openPanelManager,
                            QWidget* parent = nullptr);
    // On the process-wide store and the shared permission manager's prompt.
    explicit securityPermissionsView(QWidget* parent = nullptr);

    void addLocation();
    void removeLocation(const std::string& key);

    UnifiedButton* addButton() const { return add_; }
    // The rows shown: the decoded path of each location and its minus button, in key order.
    int rowCount() const;
    QString rowPath(int row) const;
    UnifiedButton* removeButton(int row) const;

private:
    void rebuild();

    BookmarksManager& secureBookmarks_;
    OpenPanelManager& openPanelManager_;
    UnifiedButton* add_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QList<QWidget*> rowWidgets_;
};

} // namespace stagewright
