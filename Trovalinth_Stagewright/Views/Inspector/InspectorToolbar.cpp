/*
 * Builds the inspector pane's head row and keeps it in step with the shown tab and its selection.
 * The constructor lays out the preview, a stretch and the Actions tile. followTab then hooks the
 * current tab's selectedObjectChanged to refresh, which rebuilds the kind's tiles and hands the
 * element's image to InspectorPreview. Tile taps flip the pane's sheet bindings or ask
 * SceneSettings for ground rows, and the four menu items forward to the tab's current scene, doing
 * nothing without a tab or a scene.
 */
#include "Trovalinth_Stagewright/Views/Inspector/InspectorToolbar.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"
#include "platform/foundation/output.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace stagewright {

namespace {

// Shadow margin in pixels: the blur radius is twice this, and the plate sits this far in from
// every edge so the shadow fits inside the widget.
constexpr int kShadow = 5;

} // namespace

// --- preview

InspectorPreview::InspectorPreview(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(2 * kShadow);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 84));
    setGraphicsEffect(shadow);
}

void InspectorPreview::show(const std::string& image, sceneObjectType kind) {
    // The key includes the current workspace path, so opening another workspace forces a fresh
    // read even for the same image and kind.
    Key key{workingSpacePath, image, kind};
    // Same workspace, image and kind as the last call: the current image stays, reads_ is
    // unchanged and there is no relayout.
    if (key_ == key) return;
    key_ = std::move(key);
    ++reads_;
    image_.reset();
    std::string reason;
    // The image is asked for at side by side (60 by 60). A refusal prints the gate's reason
    // instead, and the preview stays empty because image_ was reset just above.
    if (WorkspaceAccessGate::shared().allow(workingSpacePath, &reason))
        image_ = loadElementImage(image, std::string("png"), kind, false, false, {side, side});
    else
        platform::printLine("loadNSImagePreview: " + reason);
    // An image without a representation counts as none, so sizeHint returns zero and paintEvent
    // returns early.
    if (image_ && !image_->hasRepresentation()) image_.reset();
    updateGeometry();
    update();
}

// The image size rounded up, plus the shadow margin on each side. For example, an image of 60 by
// 60 gives 70 by 70, and no image gives 0 by 0.
QSize InspectorPreview::sizeHint() const {
    if (!image_) return {0, 0};
    const QSize own(static_cast<int>(std::ceil(image_->size().width)),
                    static_cast<int>(std::ceil(image_->size().height)));
    return own + QSize(2 * kShadow, 2 * kShadow);
}

void InspectorPreview::paintEvent(QPaintEvent*) {
    if (!image_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF plate(kShadow, kShadow, image_->size().width, image_->size().height);
    QPainterPath rounded;
    rounded.addRoundedRect(plate, 10, 10);
    p.save();
    p.setClipPath(rounded);
    p.fillPath(rounded, Theme::grayColor(0.2));
    p.drawImage(plate, image_->representation());
    p.restore();
    p.setPen(QPen(Theme::grayColor(0.5), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded);
}

// --- toolbar

InspectorToolbar::InspectorToolbar(SceneSettings& sceneSettings, Binding<bool> isImagePhysicsPresented,
                                   Binding<bool> isShowBaseElementsPresented, QWidget* parent)
    : QWidget(parent), settings_(sceneSettings), isImagePhysicsPresented_(std::move(isImagePhysicsPresented)),
      isShowBaseElementsPresented_(std::move(isShowBaseElementsPresented)) {
    setObjectName(QStringLiteral("inspectorToolbar"));
    // Row order after construction: preview at 0, stretch at 1, Actions at 2. rebuildTiles inserts
    // from index 1 and relies on these three staying.
    row_ = new QHBoxLayout(this);
    // The bar is inset by 4 in the toolbar, the preview by 4 more on its leading edge.
    row_->setContentsMargins(4 + 4, 4, 4, 4);
    row_->setSpacing(8);
    preview_ = new InspectorPreview(this);
    row_->addWidget(preview_, 0, Qt::AlignVCenter);
    row_->addStretch(1);

    actions_ = makeTile(QStringLiteral("rectangle.and.pencil.and.ellipsis"), {QStringLiteral("Actions")},
                        QSize(100, 100), 10);
    actions_->setObjectName(QStringLiteral("Actions"));
    actions_->setSymbolSize(QSize(40, 20));
    actions_->setSymbolMode(SymbolMode::palette, QColor(255, 149, 0));
    // Only the label (symbol and caption) opens the menu; the rest of the tile does nothing.
    actions_->setActiveArea(QRect(10, 10, 80, 80));
    row_->addWidget(actions_, 0, Qt::AlignVCenter);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("actionsMenu"));
    const auto item = [this](const QString& symbol, const QString& title, void (InspectorToolbar::*act)()) {
        QAction* action = menu_->addAction(symbolIcon(symbol), title);
        action->setObjectName(title);
        connect(action, &QAction::triggered, this, [this, act] { (this->*act)(); });
    };
    item(QStringLiteral("scissors"), QStringLiteral("Cut"), &InspectorToolbar::cut);
    item(QStringLiteral("document.on.document"), QStringLiteral("Copy"), &InspectorToolbar::copy);
    item(QStringLiteral("document.on.clipboard"), QStringLiteral("Paste"), &InspectorToolbar::paste);
    menu_->addSeparator();
    item(QStringLiteral("trash"), QStringLiteral("Delete"), &InspectorToolbar::deleteElement);
    // The menu pops up at (10, 90) in tile coordinates, the lower-left corner of the 80 by 80
    // active area, so it opens just below the label.
    connect(actions_, &CommandTile::clicked, this,
            [this] { menu_->popup(actions_->mapToGlobal(QPoint(10, 90))); });

    // A new shown tab is followed at once, while a dark-mode change only needs a repaint of the
    // gray bar.
    connect(&settings_, &SceneSettings::selectedProjectTabChanged, this, [this] { followTab(); });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { update(); });
    followTab();
}

InspectorToolbar::~InspectorToolbar() = default;

CommandTile* InspectorToolbar::makeTile(const QString& symbol, const QStringList& captions, QSize size,
                                        int inset) {
    auto* tile = new CommandTile(symbol, captions, size, inset, this);
    // The captions are joined with a space and trimmed. Physics plus an empty caption gives
    // Physics; Base and Properties give Base Properties.
    tile->setObjectName(captions.join(QLatin1Char(' ')).trimmed());
    return tile;
}

void InspectorToolbar::followTab() {
    // Drops the previous tab's connection so that tab's selection changes no longer refresh this
    // toolbar; without a tab, no new connection is made.
    disconnect(tabConnection_);
    selectedTab_ = settings_.selectedProjectTab();
    if (selectedTab_)
        tabConnection_ =
            connect(selectedTab_.get(), &projectTab::selectedObjectChanged, this, [this] { refresh(); });
    refresh();
}

void InspectorToolbar::refresh() {
    const sceneObjectType kind = selectedTab_ ? selectedTab_->selectedObject().type : sceneObjectType::none;
    rebuildTiles(kind);
    if (selectedTab_)
        preview_->show(selectedTab_->selectedObject().image, kind);
    else
        preview_->show(std::string(), sceneObjectType::none);
}

void InspectorToolbar::rebuildTiles(sceneObjectType kind) {
    const bool physical = kind == sceneObjectType::character || kind == sceneObjectType::obstacles;
    const bool ground = kind == sceneObjectType::ground;
    // Tiles are rebuilt only when the kind moves between the physical, ground and other groups.
    // Character to obstacles keeps the tiles, and none to background also returns here, since both
    // have no tiles. The first call always builds.
    if (tilesKind_) {
        const bool wasPhysical =
            *tilesKind_ == sceneObjectType::character || *tilesKind_ == sceneObjectType::obstacles;
        const bool wasGround = *tilesKind_ == sceneObjectType::ground;
        tilesKind_ = kind;
        if (wasPhysical == physical && wasGround == ground) return;
    }
    tilesKind_ = kind;
    // The tiles of the previous kind go (a hovered one pops its cursor as it goes), with the spacer
    // that followed them.
    for (CommandTile* tile : {physics_.data(), baseElements_.data(), ground_.data()})
        delete tile;
    // Trace for the physical group: the row held preview, Physics, Base, spacer, stretch, Actions.
    // Deleting the two tiles leaves four items, and this loop removes the inserted spacer at index
    // 1, returning to the base three.
    while (row_->count() > 3)
        delete row_->takeAt(1);

    int at = 1;
    if (physical) {
        physics_ = makeTile(QStringLiteral("compass.drawing"), {QStringLiteral("Physics"), QString()},
                            QSize(80, 80), 10);
        baseElements_ = makeTile(QStringLiteral("dock.arrow.down.rectangle"),
                                 {QStringLiteral("Base"), QStringLiteral("Properties")}, QSize(90, 80), 10);
        connect(physics_, &CommandTile::clicked, this, [this] { physicsTapped(); });
        connect(baseElements_, &CommandTile::clicked, this, [this] { baseElementsTapped(); });
        row_->insertWidget(at++, physics_, 0, Qt::AlignVCenter);
        row_->insertWidget(at++, baseElements_, 0, Qt::AlignVCenter);
        // A second spacer between the kind tiles and Actions; it is the item removed on the next
        // rebuild.
        row_->insertStretch(at++, 1);
    }
    if (ground) {
        ground_ = makeTile(QStringLiteral("arrow.down.to.line.compact"),
                           {QStringLiteral("Ground"), QStringLiteral("Sort Order")}, QSize(80, 80), 0);
        connect(ground_, &CommandTile::clicked, this, [this] { groundTapped(); });
        row_->insertWidget(at++, ground_, 0, Qt::AlignVCenter);
    }
}

void InspectorToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 10, 10);
    p.fillPath(bar, Theme::grayColor(0.1));
}

// --- tiles

void InspectorToolbar::toggleFloatingPanel() {
    // Nothing happens while the user has hidden the panel with its own button. Otherwise the
    // popout menu is marked as not displayed, and the controller, if there is one, toggles the
    // panel.
    if (settings_.menuHiddenByButton()) return;
    settings_.setPopoutMenuDisplayed(false);
    auto* controller = qobject_cast<FloatingWindowController*>(settings_.floatingWindowController());
    if (controller) controller->toggleVisible();
}

void InspectorToolbar::physicsTapped() {
    // Flips the pane's flag through the binding; in InspectorView the setter opens the physics
    // sheet when the flag becomes true. The floating panel is then toggled.
    isImagePhysicsPresented_.set(!isImagePhysicsPresented_.get());
    toggleFloatingPanel();
}

void InspectorToolbar::baseElementsTapped() {
    isShowBaseElementsPresented_.set(!isShowBaseElementsPresented_.get());
    toggleFloatingPanel();
}

void InspectorToolbar::groundTapped() {
    settings_.reloadGroundOrderItems();
}

// --- the menu

void InspectorToolbar::cut() {
    if (!selectedTab_ || !selectedTab_->currentScene()) return;
    // Cut and Delete call the same scene method and differ only in the flag: true here, false for
    // Delete.
    selectedTab_->currentScene()->deleteSelectedElement(true);
}

void InspectorToolbar::copy() {
    if (!selectedTab_ || !selectedTab_->currentScene()) return;
    // The buffer is emptied first, then takes a detached copy of the selected element (or stays empty).
    selectedTab_->currentScene()->copySelectedElement();
}

void InspectorToolbar::paste() {
    if (!selectedTab_ || !selectedTab_->currentScene()) return;
    selectedTab_->currentScene()->pasteElement();
}

void InspectorToolbar::deleteElement() {
    if (!selectedTab_ || !selectedTab_->currentScene()) return;
    selectedTab_->currentScene()->deleteSelectedElement(false);
}

} // namespace stagewright
