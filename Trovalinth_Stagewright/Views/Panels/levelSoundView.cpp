/*
 * Builds the level sound editor: a section header whose shown flag decides whether the rest of the
 * editor (an add tile and a set of sound groups) exists at all. The constructor registers the
 * scene settings' audioListChanged signal with the shared UpdatePass, and registers rebuild as
 * this widget's structure step. Each rebuild creates or drops the content to match the header flag
 * and sizes the groups to the bound list's length. Edits copy the bound list, change the copy and
 * set it back whole. Hover reports from the groups are kept in selectedItem_, and every group
 * repaints when that changes.
 */
#include "Trovalinth_Stagewright/Views/Panels/levelSoundView.h"

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace stagewright {

// showSoundsSection is wrapped in a state binding held by this view, so the header toggles it
// locally. hoverAddButton only seeds a flag that the add tile's hover signal overwrites later.
GameSoundStagewrightView::GameSoundStagewrightView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                                   soundPropertyType type,
                                                   Binding<std::vector<GameSound>> sounds,
                                                   bool showSoundsSection, bool hoverAddButton,
                                                   QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)), type_(type),
      sounds_(std::move(sounds)), showSoundsSection_(Binding<bool>::state(showSoundsSection)),
      hoverAddButton_(hoverAddButton) {
    setObjectName(QStringLiteral("levelSoundEditor"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    header_ = new SectionHeader(QStringLiteral("Sounds"), showSoundsSection_, QStringLiteral("Hide"),
                                QStringLiteral("Show"), nullptr, false, this);
    layout_->addWidget(header_);
    UpdatePass::shared().follow(&sceneSettings_, &SceneSettings::audioListChanged);
    // rebuild is the only place the content is created or dropped, so collapsing and expanding the
    // header take effect through this callback.
    UpdatePass::shared().structure(this, "GameSoundStagewrightView", [this] { rebuild(); });
}

GameSoundStagewrightView::~GameSoundStagewrightView() {
    // The groups go while the editor they read is still whole.
    UpdatePass::shared().release(this);
    groups_.reset();
    // content_ is a QPointer, so this delete does nothing if the content is already gone.
    delete content_;
}

GameSound GameSoundStagewrightView::defaultNewSound(const SceneSettings& sceneSettings) {
    return stagewright::defaultNewSound(sceneSettings);
}

void GameSoundStagewrightView::addSound() {
    // The whole list is copied, appended to and set back, so the owner receives one complete new
    // list per add.
    std::vector<GameSound> list = sounds_.get();
    list.push_back(defaultNewSound(sceneSettings_));
    sounds_.set(list);
}

void GameSoundStagewrightView::deleteSound(size_t index) {
    std::vector<GameSound> list = sounds_.get();
    // With a list of 3, an index of 3 or more returns here and the binding is never set.
    if (index >= list.size()) return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    sounds_.set(list);
}

std::vector<SoundGroup*> GameSoundStagewrightView::groups() const {
    return groups_ ? groups_->groups() : std::vector<SoundGroup*>{};
}

void GameSoundStagewrightView::rebuild() {
    const bool open = showSoundsSection_.get();
    // Opening builds the content before the sync below, so a newly expanded section gets its
    // groups in this same pass.
    if (open && !content_) buildContent();
    if (!open && content_) dropContent();
    if (!groups_) return;
    const size_t count = sounds_.get().size();
    // The groups are keyed by index, so only the count is passed. For example, after a delete from
    // 4 sounds to 3, sync receives 3.
    groups_->sync(count);
    // If sound 3 was hovered and the list shrank to 3 entries, index 3 no longer exists and the
    // highlight is cleared.
    if (selectedItem_ && *selectedItem_ >= count) selectedItem_.reset();
}

void GameSoundStagewrightView::buildContent() {
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("soundsContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* tileRow = new QHBoxLayout;
    tileRow->setContentsMargins(0, 0, 0, 0);
    addTile_ = makeAddSoundTile(content_);
    connect(addTile_, &QAbstractButton::clicked, this, [this] { addSound(); });
    // hoverAddButton_ only mirrors the tile's hover signal; nothing in this view reads it back.
    connect(addTile_, &CommandTile::hoverChanged, this, [this](bool inside) { hoverAddButton_ = inside; });
    tileRow->addWidget(addTile_);
    tileRow->addStretch(1);
    column->addLayout(tileRow);

    auto* groupLayout = new QVBoxLayout;
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(6);
    column->addLayout(groupLayout);
    // The groups receive this view as their SoundListOwner, plus the layout to place their widgets
    // in, ahead of the content being added to the main layout.
    groups_ = std::make_unique<SoundGroups>(*this, groupLayout, content_);
    layout_->addWidget(content_);
}

void GameSoundStagewrightView::dropContent() {
    // The groups go first, because they belong to the content that is torn down next.
    groups_.reset();
    UpdatePass::shared().release(content_);
    content_->hide();
    layout_->removeWidget(content_);
    // Deletion is deferred to the event loop; every pointer to the content is cleared at once, so
    // later rebuilds see it as absent.
    content_->deleteLater();
    content_ = nullptr;
    addTile_ = nullptr;
    hoverAddButton_ = false;
    selectedItem_.reset();
}

void GameSoundStagewrightView::groupHovered(size_t index, bool inside) {
    // A leave clears the highlight only if it still names the left group. An enter on the next
    // group that arrives before the previous group's leave is therefore not undone.
    if (inside)
        selectedItem_ = index;
    else if (selectedItem_ == index)
        selectedItem_.reset();
    // Every group repaints, so the old highlight disappears and the new one appears in one pass.
    for (SoundGroup* group : groups())
        group->update();
}

} // namespace stagewright
