/*
 * Gives the main window's shared pieces: a hook that hands a widget its top-level window once the
 * event loop turns, lookup of a tab's scene by id with an empty editor scene as the fallback, and
 * parsing of the zoom text. projectWorkspaceArea keeps one scene view per open tab, keyed by the
 * tab's id string, inside a content widget sized to the scroller view size; its rebuild step
 * matches views to the tab list and its refresh step presents scenes, sizes and zooms the views,
 * and shows and runs only the selected tab's view. FooterView shows the selected level and the
 * workspace, and a click on either label opens that folder through the permission manager.
 */
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Shared.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "platform/foundation/output.h"

#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace stagewright {

// --- WindowAccessor

WindowAccessor::WindowAccessor(std::function<void(QWidget*)> callback, QWidget* parent) : QWidget(parent) {
    // The accessor takes no clicks and no room: it only needs to be in a widget tree.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    QPointer<WindowAccessor> self(this);
    // Deferred to the event loop's next turn because a freshly built widget may not have been
    // placed in its window yet; the QPointer check skips the callback once the widget is gone.
    QTimer::singleShot(0, this, [self, callback = std::move(callback)] {
        if (!self || !callback) return;
        QWidget* window = self->window();
        // A widget that is its own top level (never given a parent) reports nullptr rather than
        // itself.
        callback(window == self.data() ? nullptr : window);
    });
}

// --- scene lookup and zoom

namespace {

// A linear search of the open tabs; nullptr when none has the id, including a tab already closed.
projectTabPtr tabWithId(const SceneSettings& settings, const UUID& id) {
    for (const auto& tab : settings.projectTabs())
        if (tab->id() == id) return tab;
    return nullptr;
}

std::shared_ptr<platform::SKScene> currentSceneOf(const projectTabPtr& tab) {
    // nullptr for a null tab or a tab without a current scene, so callers can fall back in one
    // test.
    if (tab && tab->currentScene()) return std::static_pointer_cast<platform::SKScene>(tab->currentScene());
    return nullptr;
}

// What a tab without a scene (or a tab no longer open) shows: an empty editor scene of 500 x 400.
std::shared_ptr<platform::SKScene> makeEmptyScene() {
    auto scene = std::make_shared<sceneEditor>();
    scene->size = {500, 400};
    scene->positionNavigationNodes();
    return scene;
}

QString key(const UUID& id) {
    return QString::fromStdString(id.uuidString());
}

} // namespace

// Builds a new empty scene on every call for a tab without a scene, so two calls never return the
// same object; refresh keeps its own cached fallback instead.
std::shared_ptr<platform::SKScene> sceneForTab(const SceneSettings& settings, const UUID& id) {
    if (auto scene = currentSceneOf(tabWithId(settings, id))) return scene;
    return makeEmptyScene();
}

double zoomFactor(const std::string& scaledValue) {
    const double z = trovalinth::toFloat(scaledValue, 2);
    // A parse that is NaN or infinite becomes 0.0, which refresh turns into views sized 0 x 0
    // rather than a crash in rounding.
    return std::isfinite(z) ? z : 0.0;
}

// --- projectWorkspaceArea

projectWorkspaceArea::projectWorkspaceArea(SceneSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("workspaceArea"));
    // Lets the style sheet paint this widget's background through its object name.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    // Padding around the scroll areas: 0 above, 20 leading, 0 below, 10 trailing.
    layout->setContentsMargins(20, 0, 10, 0);
    scroll_ = new ScrollArea(ScrollArea::Kind::canvas, this);
    scroll_->setObjectName(QStringLiteral("workspaceScroll"));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content is not stretched to the viewport: refresh fixes its size to the scroller view
    // size, and the scroll bars appear when that exceeds the viewport.
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("sceneStack"));
    content_->setAutoFillBackground(false);
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false); // setWidget turned it on
    layout->addWidget(scroll_);

    // Changes of these settings are followed by the shared update pass, which calls rebuild as its
    // structure step and refresh as its present step.
    auto& pass = UpdatePass::shared();
    pass.follow(&settings_, &SceneSettings::projectTabsChanged);
    pass.follow(&settings_, &SceneSettings::selectedProjectTabChanged);
    pass.follow(&settings_, &SceneSettings::scaledValueChanged);
    pass.follow(&settings_, &SceneSettings::scrollerViewSizeChanged);
    pass.follow(&settings_, &SceneSettings::changed);
    pass.structure(this, "scene views", [this] { rebuild(); });
    pass.present(this, [this] { refresh(); });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyTheme(); });
    connect(&settings_, &SceneSettings::isDarkChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// The tabs can outlive this widget, so their connections are cut, and each view is detached from
// its scene before the views are destroyed.
projectWorkspaceArea::~projectWorkspaceArea() {
    for (auto& c : tabConnections_)
        disconnect(c);
    UpdatePass::shared().release(this);
    for (auto& v : views_)
        if (v.view) v.view->presentScene(nullptr);
}

platform::SKView* projectWorkspaceArea::sceneView(const UUID& id) const {
    auto it = views_.find(key(id));
    return it == views_.end() ? nullptr : it->view.data();
}

void projectWorkspaceArea::applyTheme() {
    // Dark mode comes from the settings, not the desktop theme, though both signals reapply it.
    const bool dark = settings_.isDark();
    const QColor back = dark ? Theme::grayColor(0.2) : QColor(Qt::white);
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    setPalette(p);
    setAutoFillBackground(true);
    scroll_->setPalette(p);
    scroll_->viewport()->setPalette(p);
    // The scroll area and its viewport do not fill, so this widget's own background shows behind
    // the views.
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    update();
}

// Views are kept per tab id across rebuilds. For example tabs A, B becoming A, C keeps A's view,
// makes one for C and retires B's.
void projectWorkspaceArea::rebuild() {
    QHash<QString, View> kept;
    for (const auto& tab : settings_.projectTabs()) {
        const QString k = key(tab->id());
        auto it = views_.find(k);
        if (it != views_.end()) {
            kept.insert(k, *it);
            views_.erase(it);
            continue;
        }
        View v;
        v.view = new platform::SKView(content_);
        v.view->setObjectName(QStringLiteral("sceneView"));
        v.view->setPreferredFramesPerSecond(60);
        v.view->shouldCullNonVisibleNodes = true;
        v.view->setCornerRadius(12);
        kept.insert(k, v);
    }
    for (auto& gone : views_) {
        if (!gone.view) continue;
        // A retired view drops its scene and is hidden at once, and deleted later because rebuild
        // may run inside a signal the view is part of.
        gone.view->presentScene(nullptr);
        gone.view->hide();
        gone.view->deleteLater();
    }
    views_ = std::move(kept);
    // Reconnected on each rebuild so closed tabs keep no connection; a tab switching scenes
    // requests a pass so refresh presents the new scene.
    for (auto& c : tabConnections_)
        disconnect(c);
    tabConnections_.clear();
    for (const auto& tab : settings_.projectTabs())
        tabConnections_.push_back(connect(tab.get(), &projectTab::currentSceneChanged, this,
                                          [] { UpdatePass::shared().request(); }));
    refresh();
}

void projectWorkspaceArea::refresh() {
    const platform::CGSize area = settings_.scrollerViewSize();
    // Rounded, and clamped at 0 so a negative scroller size never reaches setFixedSize.
    content_->setFixedSize(std::max(0, int(std::lround(area.width))),
                           std::max(0, int(std::lround(area.height))));
    const double zoom = zoomFactor(settings_.scaledValue());
    const auto debug = spriteViewDebugOptions();
    const projectTabPtr& selected = settings_.selectedProjectTab();
    for (const auto& tab : settings_.projectTabs()) {
        auto it = views_.find(key(tab->id()));
        if (it == views_.end() || !it->view) continue;
        platform::SKView* view = it->view;
        std::shared_ptr<platform::SKScene> scene = currentSceneOf(tab);
        if (!scene) {
            // The fallback is cached per view: a new empty scene on each pass would differ from
            // the presented one and be presented again every time. A real scene drops it.
            if (!it->fallback) it->fallback = makeEmptyScene();
            scene = it->fallback;
        } else {
            it->fallback.reset();
        }
        if (view->scene() != scene) view->presentScene(scene);
        // Framed to exactly the scene's size, and that frame scaled by the zoom: the scaled view fills
        // the content, which is the scene's size times the zoom.
        const QSize size(int(std::lround(scene->size.width)), int(std::lround(scene->size.height)));
        // For example a 500 x 400 scene at zoom 1.5 gives a 750 x 600 view, while setUnzoomedSize
        // keeps 500 x 400.
        const QSize scaled(int(std::lround(size.width() * zoom)), int(std::lround(size.height() * zoom)));
        view->setUnzoomedSize(size);
        view->setZoom(zoom);
        if (view->size() != scaled) view->setFixedSize(scaled);
        view->move(0, 0);
        view->setDebugOptions(debug);
        // Only the selected tab's view is visible and unpaused; with no selected tab every view is
        // hidden and paused.
        const bool shown = selected && selected->id() == tab->id();
        view->setPaused(!shown);
        view->setVisible(shown);
        if (!shown) continue;
        view->raise();
        // Whatever this pass changed (an edit, a selection, the scroll position) is drawn.
        view->requestFrames();
    }
}

// --- FooterLabel

FooterLabel::FooterLabel(const QString& symbol, QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    icon_ = new QLabel(this);
    constexpr int px = 15;
    icon_->setPixmap(symbolIcon(symbol, SymbolMode::palette, ThemeColor::of(ThemeRole::label),
                                ThemeColor::of(ThemeRole::accent))
                         .pixmap(QSize(px, px), devicePixelRatioF()));
    icon_->setProperty("symbol", symbol);
    text_ = new QLabel(this);
    QFont f = Theme::font(TextStyle::body);
    f.setPixelSize(14);
    text_->setFont(f);
    text_->setCursor(Qt::PointingHandCursor);
    h->addWidget(icon_);
    h->addWidget(text_);
    connect(&Theme::instance(), &Theme::darkChanged, this, [this, symbol] {
        // The pixmap is rendered with colors resolved at that moment, so it is rendered again when
        // the appearance changes.
        icon_->setPixmap(symbolIcon(symbol, SymbolMode::palette, ThemeColor::of(ThemeRole::label),
                                    ThemeColor::of(ThemeRole::accent))
                             .pixmap(QSize(px, px), devicePixelRatioF()));
    });
}

void FooterLabel::setText(const QString& text) {
    text_->setText(text);
}

void FooterLabel::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Only a left-button release over the text label counts; a click on the icon or margins, or
    // with no onClick set, does nothing.
    if (event->button() == Qt::LeftButton && text_->geometry().contains(event->position().toPoint()) &&
        onClick)
        onClick();
}

// --- FooterView

FooterView::FooterView(SceneSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("footer"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 0, 0, 0);
    h->setSpacing(20);
    level_ = new FooterLabel(QStringLiteral("level"), this);
    level_->setObjectName(QStringLiteral("levelLabel"));
    workspace_ =
        new FooterLabel(QStringLiteral("arrow.trianglehead.2.clockwise.rotate.90.page.on.clipboard"), this);
    workspace_->setObjectName(QStringLiteral("workspaceLabel"));
    h->addWidget(level_);
    h->addWidget(workspace_);
    h->addStretch(1);
    level_->onClick = [this] { openLevelFolder(); };
    workspace_->onClick = [this] { openWorkspaceFolder(); };
    auto& pass = UpdatePass::shared();
    pass.follow(&settings_, &SceneSettings::changed);
    pass.present(this, [this] { refresh(); });
    refresh();
}

namespace {

// A stored location as a file-system path: "file://" URL texts lose their escapes; plain paths are
// taken as they are.
std::optional<std::string> decodedPath(const std::string& location) {
    // Plain paths pass through unchanged; a file: text that is not a valid local-file URL gives
    // nullopt, which sends levelPath and levelFolder to the workspace path.
    if (!location.starts_with("file:")) return location;
    const QUrl url(QString::fromStdString(location));
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    return url.toLocalFile().toStdString();
}

} // namespace

std::string FooterView::levelPath() const {
    const projectTabPtr& tab = settings_.selectedProjectTab();
    if (tab && tab->filePath())
        if (auto path = decodedPath(*tab->filePath())) return *path;
    // Also the answer when no tab is selected or the selected tab has no file path yet.
    return workingSpacePath;
}

std::string FooterView::levelFolder() const {
    const projectTabPtr& tab = settings_.selectedProjectTab();
    if (tab && tab->filePath())
        if (auto path = decodedPath(*tab->filePath())) {
            // The folder keeps its trailing slash: "/a/b/level.plist" gives "/a/b/". A path
            // without a slash gives an empty string, which openFolder ignores.
            const size_t slash = path->find_last_of('/');
            return slash == std::string::npos ? std::string() : path->substr(0, slash + 1);
        }
    return workingSpacePath;
}

QString FooterView::shortenedPath(const QString& path) {
    // Count user-perceived characters (grapheme clusters).
    std::vector<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, path);
    // The boundary at the string's end is not recorded, so starts holds one entry fewer than there
    // are clusters.
    for (qsizetype at = finder.toNextBoundary(); at != -1 && at < path.size(); at = finder.toNextBoundary())
        starts.push_back(at);
    // `starts` holds the start of every cluster after the first.
    const qsizetype clusters = path.isEmpty() ? 0 : qsizetype(starts.size()) + 1;
    if (clusters <= workspacePathLimit) return path;
    // With workspacePathLimit + 3 clusters this picks starts[2], the start of the fourth cluster,
    // so exactly the last workspacePathLimit clusters follow "...".
    const qsizetype from = starts[size_t(clusters - workspacePathLimit - 1)];
    return QStringLiteral("...") + path.mid(from);
}

void FooterView::refresh() {
    const projectTabPtr& tab = settings_.selectedProjectTab();
    level_->setText(QStringLiteral("Level: ") + (tab ? QString::fromStdString(tab->name()) : QString()));
    level_->textLabel()->setToolTip(QString::fromStdString(levelPath()));
    const QString workspace = QString::fromStdString(workingSpacePath);
    workspace_->setText(QStringLiteral("Workspace: ") + shortenedPath(workspace));
    workspace_->textLabel()->setToolTip(workspace);
}

std::function<void(const std::string&)>& FooterView::folderOpener() {
    // A single replaceable opener shared by all footers; setting it to an empty function makes
    // openFolder open nothing.
    static std::function<void(const std::string&)> opener = [](const std::string& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    };
    return opener;
}

void FooterView::openLevelFolder() {
    openFolder(levelFolder());
}

void FooterView::openWorkspaceFolder() {
    openFolder(workingSpacePath);
}

void FooterView::openFolder(const std::string& folder) {
    if (folder.empty()) return; // nothing to open
    try {
        // Errors thrown while getting access are printed and swallowed, so a click on a footer
        // label never lets an exception escape.
        permissionManager().accessAndIfNeededAskUserForSecurityScope(folder, true, [&] {
            // Only a folder is opened: a file is never launched.
            if (!QFileInfo(QString::fromStdString(folder)).isDir()) return;
            // Runs only after access is granted and only for an existing directory.
            if (folderOpener()) folderOpener()(folder);
        });
    } catch (const std::exception& error) {
        platform::printLine("Error: " + std::string(error.what()));
    }
}

} // namespace stagewright
