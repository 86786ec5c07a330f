#include "Trovalinth_Stagewright/Views/Panels/levelSoundView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace stagewright {

namespace {

QStringList audioNames(const SceneSettings& settings) {
    QStringList names;
    for (const fileItem& item : settings.audioList())
        names << QString::fromStdString(item.name);
    return names;
}

template <class E> QStringList caseNames() {
    QStringList names;
    for (E value : allCases<E>())
        names << QString::fromUtf8(toString(value).data(), static_cast<qsizetype>(toString(value).size()));
    return names;
}

} // namespace

// ---- shared rows

QWidget* labelledRow(const QString& caption, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(kRowSpacing);
    auto* label = new TextLabel(caption, Theme::font(TextStyle::body, QFont::Bold),
                                ThemeColor::of(ThemeRole::label), row);
    label->setFixedWidth(150);
    label->setObjectName(QStringLiteral("caption"));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (control) {
        control->setParent(row);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    layout->addStrut(30);
    return row;
}

QComboBox* menuPicker(const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setFixedWidth(200);
    box->setFocusPolicy(Qt::NoFocus);
    box->setCurrentIndex(-1);
    return box;
}

void showPickerValue(QComboBox* picker, const QStringList& items, const QString& value) {
    const QSignalBlocker block(picker);
    QStringList shown;
    for (int i = 0; i < picker->count(); ++i)
        shown << picker->itemText(i);
    if (shown != items) {
        picker->clear();
        picker->addItems(items);
    }
    picker->setCurrentIndex(static_cast<int>(items.indexOf(value)));
}

// ---- GameSoundStagewrightView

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
    UpdatePass::shared().structure(this, "GameSoundStagewrightView", [this] { rebuild(); });
}

GameSoundStagewrightView::~GameSoundStagewrightView() {
    // The groups go while the editor they read is still whole.
    UpdatePass::shared().release(this);
    groups_.reset();
    delete content_;
}

GameSound GameSoundStagewrightView::defaultNewSound(const SceneSettings& sceneSettings) {
    const auto& audio = sceneSettings.audioList();
    return GameSound::make(UUID(), std::string(toString(soundBiteType::none)),
                           audio.empty() ? std::string() : audio.front().name,
                           std::string(toString(soundType::wav)), 0.5, true);
}

void GameSoundStagewrightView::addSound() {
    std::vector<GameSound> list = sounds_.get();
    list.push_back(defaultNewSound(sceneSettings_));
    sounds_.set(list);
}

void GameSoundStagewrightView::deleteSound(size_t index) {
    std::vector<GameSound> list = sounds_.get();
    if (index >= list.size()) return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    sounds_.set(list);
}

std::vector<SoundGroup*> GameSoundStagewrightView::groups() const {
    std::vector<SoundGroup*> shown;
    if (!groups_) return shown;
    for (size_t key : groups_->keys())
        if (auto* group = qobject_cast<SoundGroup*>(groups_->row(key))) shown.push_back(group);
    return shown;
}

void GameSoundStagewrightView::rebuild() {
    const bool open = showSoundsSection_.get();
    if (open && !content_) buildContent();
    if (!open && content_) dropContent();
    if (!groups_) return;
    const size_t count = sounds_.get().size();
    std::vector<size_t> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = i;
    groups_->sync(keys);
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
    addTile_ =
        new HoverTile(QStringLiteral("badge.plus.radiowaves.forward"), {QStringLiteral("Add"), QString()},
                      Theme::font(TextStyle::body), QSize(60, 60), 10, content_);
    addTile_->setObjectName(QStringLiteral("addSoundTile"));
    connect(addTile_, &HoverTile::clicked, this, [this] { addSound(); });
    connect(addTile_, &HoverTile::hoverChanged, this, [this](bool inside) { hoverAddButton_ = inside; });
    tileRow->addWidget(addTile_);
    tileRow->addStretch(1);
    column->addLayout(tileRow);

    groupLayout_ = new QVBoxLayout;
    groupLayout_->setContentsMargins(0, 0, 0, 0);
    groupLayout_->setSpacing(6);
    column->addLayout(groupLayout_);
    groups_ = std::make_unique<KeyedRows<size_t>>(groupLayout_, [this](const size_t& index) -> QWidget* {
        return new SoundGroup(*this, index, content_);
    });
    layout_->addWidget(content_);
}

void GameSoundStagewrightView::dropContent() {
    groups_.reset();
    UpdatePass::shared().release(content_);
    content_->hide();
    layout_->removeWidget(content_);
    content_->deleteLater();
    content_ = nullptr;
    addTile_ = nullptr;
    groupLayout_ = nullptr;
    hoverAddButton_ = false;
    selectedItem_.reset();
}

void GameSoundStagewrightView::groupHovered(size_t index, bool inside) {
    if (inside)
        selectedItem_ = index;
    else if (selectedItem_ == index)
        selectedItem_.reset();
    for (SoundGroup* group : groups())
        group->update();
}

// ---- SoundGroup

template <class T, class Get, class Set> Binding<T> SoundGroup::field(Get get, Set set) const {
    Binding<std::vector<GameSound>> list = editor_.sounds_;
    const size_t i = index_;
    return Binding<T>(
        [list, i, get]() -> T {
            const std::vector<GameSound> sounds = list.get();
            return i < sounds.size() ? get(sounds[i]) : get(GameSound{});
        },
        [list, i, set](const T& value) {
            std::vector<GameSound> sounds = list.get();
            if (i >= sounds.size()) return;
            set(sounds[i], value);
            list.set(sounds);
        });
}

SoundGroup::SoundGroup(GameSoundStagewrightView& editor, size_t index, QWidget* parent)
    : QWidget(parent), editor_(editor), index_(index) {
    setObjectName(QStringLiteral("soundGroup%1").arg(index));
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);

    // "Delete sound"
    UnifiedButtonStyle red;
    red.fill = ThemeColor::fixed(QColor(0xFF, 0x3B, 0x30));
    red.cornerRadius = 5;
    red.verticalPadding = 0;
    red.horizontalPadding = 0;
    delete_ = new UnifiedButton(QStringLiteral("Delete sound"), red, this);
    delete_->setFixedSize(120, 20);
    connect(delete_, &QAbstractButton::clicked, this, [this] { editor_.deleteSound(index_); });
    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(delete_);
    top->addStretch(1);
    column->addLayout(top);

    const auto filename = field<std::string>([](const GameSound& s) { return s.filename; },
                                             [](GameSound& s, const std::string& v) { s.filename = v; });
    const auto extension =
        field<std::string>([](const GameSound& s) { return s.fileExtension; },
                           [](GameSound& s, const std::string& v) { s.fileExtension = v; });
    const auto type = field<std::string>([](const GameSound& s) { return s.type; },
                                         [](GameSound& s, const std::string& v) { s.type = v; });
    const auto volume = field<CGFloat>([](const GameSound& s) { return s.volume.value_or(0.5); },
                                       [](GameSound& s, const CGFloat& v) { s.volume = v; });
    const auto wait = field<bool>([](const GameSound& s) { return s.waitForCompletion.value_or(true); },
                                  [](GameSound& s, const bool& v) { s.waitForCompletion = v; });

    filename_ = menuPicker(audioNames(editor_.sceneSettings_));
    connect(filename_, &QComboBox::activated, this,
            [this, filename](int i) { filename.set(filename_->itemText(i).toStdString()); });
    extension_ = menuPicker(caseNames<soundType>());
    connect(extension_, &QComboBox::activated, this,
            [this, extension](int i) { extension.set(extension_->itemText(i).toStdString()); });
    type_ = menuPicker(caseNames<soundBiteType>());
    connect(type_, &QComboBox::activated, this,
            [this, type](int i) { type.set(type_->itemText(i).toStdString()); });
    volume_ =
        new LabelledCGFloatStepper(volume, QString(), QString(), {0.0, 1.0}, 0.1, 1, Style::defaultStyle());
    wait_ = new ToggleSwitch;
    connect(wait_, &QAbstractButton::clicked, this, [wait](bool on) { wait.set(on); });

    column->addWidget(labelledRow(QStringLiteral("Filename"), filename_, this));
    column->addWidget(labelledRow(QStringLiteral("Audio Extension"), extension_, this));
    column->addWidget(labelledRow(QStringLiteral("Audio Type"), type_, this));
    column->addWidget(labelledRow(QStringLiteral("Volume"), volume_, this));
    column->addWidget(labelledRow(QStringLiteral("Wait for Completion"), wait_, this));

    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

SoundGroup::~SoundGroup() {
    for (; cursorsPushed_ > 0; --cursorsPushed_)
        popPointingHand();
}

bool SoundGroup::isHighlighted() const {
    return editor_.selectedItem_ == index_;
}

void SoundGroup::refresh() {
    const std::vector<GameSound> sounds = editor_.sounds_.get();
    const GameSound sound = index_ < sounds.size() ? sounds[index_] : GameSound{};
    showPickerValue(filename_, audioNames(editor_.sceneSettings_), QString::fromStdString(sound.filename));
    showPickerValue(extension_, caseNames<soundType>(), QString::fromStdString(sound.fileExtension));
    showPickerValue(type_, caseNames<soundBiteType>(), QString::fromStdString(sound.type));
    const QSignalBlocker block(wait_);
    wait_->setChecked(sound.waitForCompletion.value_or(true));
}

QMenu* SoundGroup::contextMenu() {
    if (menu_) menu_->deleteLater();
    menu_ = new QMenu(this);
    QAction* remove = menu_->addAction(symbolIcon(QStringLiteral("minus.square")), QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, this, [this] { editor_.deleteSound(index_); });
    return menu_;
}

void SoundGroup::contextMenuEvent(QContextMenuEvent* event) {
    contextMenu()->popup(event->globalPos());
    event->accept();
}

void SoundGroup::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    QTimer::singleShot(0, this, [this] {
        editor_.groupHovered(index_, true);
        pushPointingHand();
        ++cursorsPushed_;
    });
}

void SoundGroup::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    QTimer::singleShot(0, this, [this] {
        editor_.groupHovered(index_, false);
        if (cursorsPushed_ > 0) {
            popPointingHand();
            --cursorsPushed_;
        }
    });
}

void SoundGroup::paintEvent(QPaintEvent*) {
    if (!isHighlighted()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(shape, Theme::hoverFill().resolve());
}

} // namespace stagewright
