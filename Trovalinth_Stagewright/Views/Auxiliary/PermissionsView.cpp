/*
 * Builds the Permissions tab from the bookmark store. A bold header with a plus button sits above
 * one row per resolved bookmark, and each row holds a wrapped path and a minus button. All of it
 * is a fixed 600-point column, centred by stretches inside a scroll area. The tab keeps no list of
 * its own: the constructor connects the store's resolvedBookmarksChanged to rebuild and then calls
 * it once, so the rows always come from resolvedBookmarks(). The plus and minus buttons only call
 * the store, and the rows follow when the store signals.
 */
#include "Trovalinth_Stagewright/Views/Auxiliary/PermissionsView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsRows.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace stagewright {

namespace {

// Fixed colours, the same in both appearances, used as the fills of the plus and minus buttons.
ThemeColor blue() {
    return ThemeColor::fixed(QColor(0, 122, 255));
}
ThemeColor red() {
    return ThemeColor::fixed(QColor(255, 59, 48));
}

} // namespace

// Delegates with the process-wide bookmark store and the permission manager's open-panel manager;
// that pointer is dereferenced here, so it must be set before the tab is built.
securityPermissionsView::securityPermissionsView(QWidget* parent)
    : securityPermissionsView(bookmarksManager(), *permissionManager().openPanelManager, parent) {}

securityPermissionsView::securityPermissionsView(BookmarksManager& secureBookmarks,
                                                 OpenPanelManager& openPanelManager, QWidget* parent)
    : QWidget(parent), secureBookmarks_(secureBookmarks), openPanelManager_(openPanelManager) {
    auto* header = new QLabel(QStringLiteral("Allowed locations"));
    header->setFont(Theme::font(TextStyle::body, QFont::Bold));
    add_ = iconButton(QStringLiteral("plus"), blue());
    add_->setToolTip(QStringLiteral("Allow a folder"));
    connect(add_, &QAbstractButton::clicked, this, &securityPermissionsView::addLocation);

    auto* headerRow = new QWidget;
    headerRow->setFixedHeight(35);
    auto* headerLayout = new QHBoxLayout(headerRow);
    // The 50-point sides are the same as those of the rows built in rebuild, so the header text
    // and the plus button line up with each path and its minus button.
    headerLayout->setContentsMargins(50, 10, 50, 0);
    headerLayout->addWidget(header);
    headerLayout->addStretch(1);
    headerLayout->addWidget(add_);

    // The header and the rows share one column 600 points wide, centred in the tab. A row's wrapped
    // path is as tall as it needs at the column's width: an aligned item in a wider layout would be
    // given the height its text needs at the layout's width, and lose its last lines.
    auto* columnWidget = new QWidget;
    columnWidget->setFixedWidth(600);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(0);
    column->addWidget(headerRow);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    column->addLayout(rows_);
    column->addStretch(1);

    auto* content = new QWidget;
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(0);
    centred->addStretch(1);
    centred->addWidget(columnWidget);
    centred->addStretch(1);

    auto* scroll = new ScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Every later change of the store's resolved bookmarks replaces all rows; the direct call
    // below fills them the first time.
    connect(&secureBookmarks_, &BookmarksManager::resolvedBookmarksChanged, this,
            &securityPermissionsView::rebuild);
    rebuild();
}

void securityPermissionsView::rebuild() {
    // Deleting a row widget also takes it out of rows_, since a layout drops the item of a widget
    // that is destroyed; the new rows are then appended in the store's order.
    for (QWidget* row : rowWidgets_)
        delete row;
    rowWidgets_.clear();
    // std::map keeps its keys in code-point order (UTF-8 bytes compare like their code points).
    for (const auto& [key, url] : secureBookmarks_.resolvedBookmarks()) {
        auto* row = new QWidget;
        row->setMinimumHeight(35);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(50, 10, 50, 0);
        // The whole path at its natural height, wrapped within the row (also inside a long folder name).
        auto* path = new TextLabel(QString::fromStdString(locationPath(url)), Theme::font(TextStyle::body),
                                   ThemeColor::of(ThemeRole::label));
        path->setWordWrap(true);
        // The object names "path" and "remove" are what rowPath and removeButton look up with
        // findChild.
        path->setObjectName(QStringLiteral("path"));
        UnifiedButton* remove = iconButton(QStringLiteral("minus"), red());
        remove->setToolTip(QStringLiteral("Withdraw this location"));
        remove->setObjectName(QStringLiteral("remove"));
        // The key is captured by value, so the handler does not refer into the map this loop
        // iterates over.
        const std::string entry = key;
        connect(remove, &QAbstractButton::clicked, this, [this, entry] { removeLocation(entry); });
        // The path takes all spare width (stretch 1) and wraps within it; the button keeps its
        // fixed 35 by 20 size at the row's right edge.
        layout->addWidget(path, 1);
        layout->addWidget(remove, 0, Qt::AlignVCenter);
        rows_->addWidget(row);
        rowWidgets_.append(row);
    }
}

void securityPermissionsView::addLocation() {
    // askForAccess returns a variant; only its std::string alternative is a chosen location.
    const OpenPanelResult result = openPanelManager_.askForAccess("/");
    const auto* chosen = std::get_if<std::string>(&result);
    if (!chosen) return; // cancelled, stopped or aborted
    // A chosen location whose locationPath is empty gives no key and is dropped.
    const std::string key = locationPath(*chosen);
    if (key.empty()) return;
    try {
        // No rebuild here: the rows change only when the store emits resolvedBookmarksChanged.
        secureBookmarks_.saveBookmark(*chosen, key);
    } catch (const BookmarkError&) {
        // The location cannot be remembered: nothing changes.
    }
}

void securityPermissionsView::removeLocation(const std::string& key) {
    // As with adding, the row disappears when the store signals the change, not here.
    secureBookmarks_.removeBookmark(key);
}

int securityPermissionsView::rowCount() const {
    return int(rowWidgets_.size());
}

QString securityPermissionsView::rowPath(int row) const {
    // QList::value returns nullptr for an index out of range, so rowPath gives an empty string,
    // and removeButton nullptr, for any bad index, negative ones included.
    auto* label =
        rowWidgets_.value(row) ? rowWidgets_[row]->findChild<TextLabel*>(QStringLiteral("path")) : nullptr;
    return label ? label->text() : QString();
}

UnifiedButton* securityPermissionsView::removeButton(int row) const {
    return rowWidgets_.value(row) ? rowWidgets_[row]->findChild<UnifiedButton*>(QStringLiteral("remove"))
                                  : nullptr;
}

} // namespace stagewright
