// The object library window on a fixture workspace: which definitions each tab lists, in which
// order and under which filter; what each card shows; clicks that add to a real scene; the strip's
// two sizes; hover, pin and appearance; pictures read once; screenshots.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/LibraryPictures.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/objectsTabView.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/selectObjectsView.h"
#include "tests/Trovalinth_Stagewright/core/Scene/scene_support.h"
#include "tests/Trovalinth_Stagewright/ui/ui_support.h"

#include <QEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace scenetest;
using trovalinth::sceneObjectType;

namespace {

trovalinth::GenericObject object(std::optional<std::string> name, std::optional<std::string> kind) {
    trovalinth::GenericObject o;
    o.elementName = std::move(name);
    o.sceneObjectType = std::move(kind);
    return o;
}
trovalinth::Obstacle obstacle(std::optional<std::string> name, std::optional<std::string> kind) {
    trovalinth::Obstacle o;
    o.elementName = std::move(name);
    o.sceneObjectType = std::move(kind);
    return o;
}
trovalinth::Character character(std::optional<std::string> name, std::optional<std::string> kind) {
    trovalinth::Character c;
    c.elementName = std::move(name);
    c.sceneObjectType = std::move(kind);
    return c;
}

const std::string cafeComposed = "caf\xC3\xA9";    // "café" with one é
const std::string cafeDecomposed = "cafe\xCC\x81"; // "café" as e and a combining accent

class ObjectLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        libraryPictureCache::shared().clear();

        auto gold = object("Gold", "coin");
        gold.image = "gold";
        gold.imageType = "jpg";
        gold.objectClassType = "reward";
        gold.useGravity = true;
        auto goldAgain = object("Gold", "coin");
        goldAgain.objectClassType = "bonus";
        auto apple = object("apple", "coin");
        apple.image = "missing";
        // A picture name that leaves its folder (to a file that is there) is refused.
        auto flag = object("Flag", "checkpoint");
        flag.image = "../Coins/gold";
        flag.imageType = "jpg";
        auto sky = object("Tree", "background");
        sky.image = "sky";
        workspaceObjects = {apple,
                            object("Banana", "coin"),
                            object(std::nullopt, "coin"),
                            gold,
                            goldAgain,
                            sky,
                            object("tree stump", "background"),
                            object("Coin wrong case", "Coin"),
                            object("rock in objects", "obstacles"),
                            object("hero in objects", "character"),
                            object("no kind", std::nullopt),
                            object(cafeComposed, "shield"),
                            object(cafeDecomposed, "shield"),
                            object("cafe", "shield"),
                            flag};

        auto rock = obstacle("rock", "obstacles");
        rock.imageType = "jpg";
        rock.useGravity = true;
        rock.isDynamic = false;
        workspaceObstacles = {rock, obstacle("coin in obstacles", "coin"), obstacle("boulder", "obstacle")};

        auto hero = character("hero", "character");
        hero.useGravity = false;
        hero.isDynamic = false;
        hero.imageType = "jpg";
        auto walker = character("Walker", "character");
        walker.useGravity = true;
        walker.isDynamic = true;
        workspaceCharacters = {hero, character("villain", "characters"), walker,
                               character("ghost", "character")};

        addJpeg(sceneObjectType::coin, "gold", 120, 60);
        workspace.addImage(sceneObjectType::background, "sky", 300, 100, QColor(90, 160, 230));

        view = std::make_unique<selectObjectsView>(settings);
        view->resize(selectObjectsView::defaultWidth, selectObjectsView::defaultHeight);
        view->show();
        test::flush();
    }
    void TearDown() override {
        view.reset();
        test::flush();
        libraryPictureCache::shared().clear();
        Theme::setDark(false);
    }

    void addJpeg(sceneObjectType kind, const std::string& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(230, 180, 40));
        ASSERT_TRUE(image.save(QString::fromStdString(path(kind, name + ".jpg")), "JPG"));
    }
    std::string path(sceneObjectType kind, const std::string& file) const {
        return workspace.root() + "Assets/Images/" + std::string(trovalinth::pluralName(kind)) + "/" + file;
    }

    objectsTabView& strip() { return view->tabStrip(); }
    void selectTab(sceneObjectType kind) {
        const auto& kinds = objectLibraryKinds();
        const int index = static_cast<int>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
        test::click(strip().tabButton(index));
        ASSERT_EQ(strip().selection(), index);
    }
    void filter(const std::string& text) {
        QLineEdit* field = strip().filterField();
        field->clear();
        // Typed one character at a time (QTest's own key names cover ASCII only).
        for (const QChar c : QString::fromStdString(text))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        test::flush();
    }
    std::vector<std::string> shownTitles() {
        std::vector<std::string> titles;
        for (auto* button : view->selectedTab()->shownButtons())
            titles.push_back(button->card().buttonTitle());
        return titles;
    }
    objectLibraryEntryButton* shown(const std::string& title, int nth = 0) {
        for (auto* button : view->selectedTab()->shownButtons())
            if (button->card().buttonTitle() == title && nth-- == 0) return button;
        return nullptr;
    }

    TestWorkspace workspace;
    SceneSettings settings;
    std::unique_ptr<selectObjectsView> view;
};

TEST_F(ObjectLibraryTest, TabsListTheirKindSortedByNameUnderTheFilter) {
    // The strip's tabs, in order, with the kinds' titles as tooltips.
    const std::vector<QString> titles = {"Background", "Ground", "Obstacles", "Characters",
                                         "Coins",      "shield", "Artifacts", "Checkpoints"};
    ASSERT_EQ(strip().count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(strip().tabButton(i)->toolTip(), titles[static_cast<size_t>(i)]);
    EXPECT_EQ(strip().selection(), 0);

    struct Case {
        sceneObjectType tab;
        std::string filter;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        // Capitals first, the unnamed entry as "None", duplicates in list order.
        {sceneObjectType::coin, "", {"Banana", "Gold", "Gold", "None", "apple"}},
        {sceneObjectType::coin, "a", {"Banana", "apple"}},
        // An unnamed entry is hidden by any filter, its shown title included.
        {sceneObjectType::coin, "None", {}},
        {sceneObjectType::coin, "gold", {}},
        {sceneObjectType::background, "", {"Tree", "tree stump"}},
        {sceneObjectType::background, "tree", {"tree stump"}},
        // The filter is used as typed: one space finds names holding a space.
        {sceneObjectType::background, " ", {"tree stump"}},
        // Only the obstacle and character lists feed their tabs, and only their own kind.
        {sceneObjectType::obstacles, "", {"rock"}},
        {sceneObjectType::character, "", {"Walker", "ghost", "hero"}},
        {sceneObjectType::ground, "", {}},
        {sceneObjectType::artifact, "", {}},
        {sceneObjectType::checkpoint, "", {"Flag"}},
        // Canonically equivalent names match either way and sort together; a plain e is no é.
        {sceneObjectType::shield, "", {"cafe", cafeComposed, cafeDecomposed}},
        {sceneObjectType::shield, cafeDecomposed, {cafeComposed, cafeDecomposed}},
        {sceneObjectType::shield, "fe", {"cafe"}},
    };
    for (const Case& c : cases) {
        selectTab(c.tab);
        filter(c.filter);
        EXPECT_EQ(shownTitles(), c.titles) << trovalinth::typeName(c.tab) << " / '" << c.filter << "'";
        EXPECT_EQ(view->searchText(), QString::fromStdString(c.filter));
    }

    // Duplicates keep their list order.
    selectTab(sceneObjectType::coin);
    filter("Gold");
    ASSERT_EQ(shownTitles().size(), 2u);
    EXPECT_EQ(shown("Gold", 0)->card().buttonClass(), "reward");
    EXPECT_EQ(shown("Gold", 1)->card().buttonClass(), "bonus");

    // The filter stays when the tab changes, and hidden entries take no room in the row.
    selectTab(sceneObjectType::background);
    EXPECT_EQ(strip().filterField()->text(), "Gold");
    EXPECT_TRUE(shownTitles().empty());
    filter("");
    selectTab(sceneObjectType::coin);
    filter("Banana");
    QCoreApplication::processEvents();
    auto* banana = shown("Banana");
    ASSERT_TRUE(banana);
    EXPECT_EQ(banana->x(), 0);
}

TEST_F(ObjectLibraryTest, CardsShowTheirDefinitionsValues) {
    struct Expected {
        sceneObjectType tab;
        std::string title;
        std::string image;
        std::optional<std::string> imageType;
        std::string klass;
        bool gravity, dynamic;
        bool picture;
    };
    const std::vector<Expected> cases = {
        {sceneObjectType::coin, "Gold", "gold", "jpg", "reward", true, false, true},
        // Absent fields: the placeholder picture (found in "Extras"), the workspace's image type.
        {sceneObjectType::coin, "Banana", "placeholder", std::nullopt, "none", false, false, true},
        {sceneObjectType::coin, "None", "placeholder", std::nullopt, "none", false, false, true},
        // A picture that is not there leaves the picture row out.
        {sceneObjectType::coin, "apple", "missing", std::nullopt, "none", false, false, false},
        // Obstacles and characters always ask for "png"; a character shows its definition's flags too.
        {sceneObjectType::obstacles, "rock", "placeholder", "png", "none", true, false, true},
        {sceneObjectType::character, "hero", "placeholder", "png", "none", false, false, true},
        {sceneObjectType::character, "Walker", "placeholder", "png", "none", true, true, true},
        {sceneObjectType::character, "ghost", "placeholder", "png", "none", false, false, true},
        {sceneObjectType::background, "Tree", "sky", std::nullopt, "none", false, false, true},
        {sceneObjectType::checkpoint, "Flag", "../Coins/gold", "jpg", "none", false, false, false},
    };
    for (const Expected& e : cases) {
        selectTab(e.tab);
        auto* button = shown(e.title);
        ASSERT_TRUE(button) << e.title;
        const CustomElementCellView& card = button->card();
        EXPECT_EQ(card.buttonImage(), e.image) << e.title;
        EXPECT_EQ(card.buttonImageType(), e.imageType) << e.title;
        EXPECT_EQ(card.buttonClass(), e.klass) << e.title;
        EXPECT_EQ(card.buttonUseGravity(), e.gravity) << e.title;
        EXPECT_EQ(card.buttonIsDynamic(), e.dynamic) << e.title;
        EXPECT_EQ(card.valType(), e.tab) << e.title;
        EXPECT_EQ(card.hasPicture(), e.picture) << e.title;
        const QStringList lines = card.lines();
        EXPECT_EQ(lines.at(0).toStdString(), e.title);
        EXPECT_EQ(lines.at(2), QStringLiteral("useGravity: ") + (e.gravity ? "true" : "false"));
        EXPECT_EQ(lines.at(3), QStringLiteral("isDynamic: ") + (e.dynamic ? "true" : "false"));
        // The picture row is 100 points high plus its spacing, or absent.
        EXPECT_EQ(card.size().width(), 150);
        if (!e.picture) {
            EXPECT_LT(card.size().height(), 100) << e.title;
        }
    }

    // The picture fits 150 x 100 keeping its aspect ratio (120 x 60 becomes 150 x 75, centred).
    selectTab(sceneObjectType::coin);
    EXPECT_EQ(shown("Gold")->card().pictureRect(), QRect(0, 12, 150, 75));
}

// A level tab with its scene, selected in the editor's state.
class ObjectLibraryClicks : public ObjectLibraryTest {
protected:
    void SetUp() override {
        ObjectLibraryTest::SetUp();
        level.scene->backgroundList = trovalinth::Background{};
        level.scene->backgroundList->backgrounds = std::vector<trovalinth::BackgroundImage>{};
    }
    void TearDown() override {
        settings.setSelectedProjectTab(nullptr);
        ObjectLibraryTest::TearDown();
    }
    std::vector<std::string> namesIn(const std::shared_ptr<platform::SKNode>& layer) {
        std::vector<std::string> names;
        for (const auto& child : layer->children())
            if (auto node = std::dynamic_pointer_cast<elementNode>(child))
                names.push_back(node->property_objectName.value_or(""));
        return names;
    }
    size_t backgrounds() const { return level.scene->backgroundList->backgrounds->size(); }

    TabWithScene level;
};

TEST_F(ObjectLibraryClicks, AClickAddsToTheSelectedLevelsScene) {
    // Without a selected level tab nothing happens.
    selectTab(sceneObjectType::coin);
    test::click(shown("Banana"));
    EXPECT_TRUE(namesIn(level.scene->coinNodes).empty());

    settings.setSelectedProjectTab(level.tab);
    filter("Gold");
    test::click(shown("Gold"));
    EXPECT_EQ(namesIn(level.scene->coinNodes), std::vector<std::string>{"Gold"});
    // The library stays as it was.
    EXPECT_EQ(strip().selection(), 4);
    EXPECT_EQ(view->searchText(), "Gold");

    filter("");
    selectTab(sceneObjectType::obstacles);
    test::click(shown("rock"));
    EXPECT_EQ(namesIn(level.scene->obstacleNodes), std::vector<std::string>{"rock"});
    selectTab(sceneObjectType::character);
    test::click(shown("hero"));
    EXPECT_EQ(namesIn(level.scene->characterNodes), std::vector<std::string>{"hero"});

    // The Background tab adds a background image with the definition's picture.
    selectTab(sceneObjectType::background);
    test::click(shown("Tree"));
    ASSERT_EQ(backgrounds(), 1u);
    EXPECT_EQ(level.scene->backgroundList->backgrounds->back().image, "sky");

    // An entry without a name has nothing to add.
    selectTab(sceneObjectType::coin);
    test::click(shown("None"));
    EXPECT_EQ(namesIn(level.scene->coinNodes), std::vector<std::string>{"Gold"});
    EXPECT_EQ(backgrounds(), 1u);
}

// A double click on a tile adds one element, as one click does (a second one would stand exactly on the
// first, out of sight, and be saved): sent to the tile as its press, release, double click and release,
// and through its window, where the system makes the double click of two presses. Two clicks apart add
// two.
TEST_F(ObjectLibraryClicks, ADoubleClickOnATileAddsOneElement) {
    settings.setSelectedProjectTab(level.tab);
    selectTab(sceneObjectType::coin);
    auto* gold = shown("Gold");
    ASSERT_TRUE(gold);
    const QPoint middle = gold->rect().center();
    const auto coins = [this] { return namesIn(level.scene->coinNodes).size(); };

    QTest::mousePress(gold, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(gold, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseDClick(gold, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(gold, Qt::LeftButton, Qt::NoModifier, middle);
    test::flush();
    EXPECT_EQ(coins(), 1u);
    EXPECT_FALSE(gold->isDown());

    QWindow* window = view->windowHandle();
    ASSERT_TRUE(window);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, gold->mapTo(view.get(), middle));
    test::flush();
    EXPECT_EQ(coins(), 2u);

    test::click(gold);
    test::click(gold);
    EXPECT_EQ(coins(), 4u);
    EXPECT_EQ(namesIn(level.scene->coinNodes), std::vector<std::string>(4, "Gold"));
}

// Many entries stand in one row that scrolls sideways; the buttons far from the part in view are not
// shown until it scrolls to them.
TEST_F(ObjectLibraryTest, ManyEntriesStandInOneRowThatScrolls) {
    for (int i = 0; i < 300; ++i)
        workspaceObjects.push_back(object("Artifact " + std::to_string(1000 + i), "artifact"));
    selectTab(sceneObjectType::artifact);
    QCoreApplication::processEvents();
    objectTypeTabView* row = view->selectedTab();
    const auto buttons = row->shownButtons();
    ASSERT_EQ(buttons.size(), 300u);
    for (size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_EQ(row->placeOf(buttons[i]).top(), row->placeOf(buttons[0]).top());
        EXPECT_EQ(row->placeOf(buttons[i]).left(), row->placeOf(buttons[i - 1]).right() + 1 + 8);
    }
    QScrollBar* bar = view->scrollArea(6)->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_FALSE(buttons.front()->isHidden());
    EXPECT_TRUE(buttons.back()->isHidden());
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttons.front()->isHidden());
    EXPECT_FALSE(buttons.back()->isHidden());
    EXPECT_EQ(buttons.back()->geometry(), row->placeOf(buttons.back()));
    // A filter that lets one through puts it first, in view.
    filter("1299");
    QCoreApplication::processEvents();
    ASSERT_EQ(row->shownButtons().size(), 1u);
    EXPECT_EQ(buttons.back()->geometry().left(), 0);
    EXPECT_FALSE(buttons.back()->isHidden());
}

TEST_F(ObjectLibraryTest, TheStripIsLargeFromItsThresholdOn) {
    const int padding = 2 * objectsTabView::stripHorizontalPadding;
    struct Case {
        int available;
        int side;
        bool titles;
    };
    for (const Case& c :
         {Case{1099, 40, false}, Case{1100, 80, true}, Case{1400, 80, true}, Case{1000, 40, false}}) {
        view->resize(c.available + padding, 420);
        QCoreApplication::processEvents();
        EXPECT_EQ(strip().availableWidth(), c.available);
        EXPECT_EQ(strip().squareSide(), c.side) << c.available;
        for (int i = 0; i < strip().count(); ++i) {
            EXPECT_EQ(strip().tabButton(i)->size(), QSize(c.side + 4, c.side + 4));
            EXPECT_EQ(strip().tabButton(i)->isTitleShown(), c.titles);
        }
        // The pin button is the same square with 5 points of padding.
        EXPECT_EQ(strip().pinButton()->size(), QSize(c.side + 10, c.side + 10));
    }
    EXPECT_EQ(strip().filterField()->minimumWidth(), 100);
    EXPECT_EQ(strip().filterField()->maximumWidth(), 200);
}

TEST_F(ObjectLibraryTest, HoverFillsLikeSelectionAndLeavesTheCursorAsItWas) {
    auto* selected = strip().tabButton(0);
    auto* other = strip().tabButton(1);
    EXPECT_TRUE(selected->isFilled());
    EXPECT_FALSE(other->isFilled());
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const auto hover = [](QWidget* w, bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(w, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(w, &leave);
        }
        QCoreApplication::processEvents();
    };
    for (auto* button : {selected, other, strip().pinButton()}) {
        hover(button, true);
        EXPECT_TRUE(button->isFilled());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        hover(button, false);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // The selected tab keeps its fill after the pointer leaves it.
    EXPECT_TRUE(selected->isFilled());
    EXPECT_FALSE(other->isFilled());

    // Entering and leaving within one turn changes nothing; a window closed while hovered pops.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(other, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(other, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    hover(other, true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    view->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    view->show();
    hover(other, true);
    view.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ObjectLibraryTest, ThePinKeepsTheWindowOnTopAndColoursFollowTheAppearance) {
    view->setWindowFlags(Qt::Tool);
    view->show();
    auto* pin = strip().pinButton();
    EXPECT_EQ(pin->toolTip(), "Toggle between window remaining on top of all other windows.");
    EXPECT_FALSE(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    test::click(pin);
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(pin->isMarked());
    test::click(pin);
    EXPECT_FALSE(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(view->isVisible());

    EXPECT_EQ(strip().tabButton(3)->foreground(), QColor(0, 0, 0, 128));
    settings.setIsDark(true);
    EXPECT_EQ(strip().tabButton(3)->foreground(), QColor(Qt::white));
    EXPECT_EQ(view->palette().color(QPalette::Window), Theme::palette(true).color(QPalette::Window));
    settings.setIsDark(false);
}

// Pictures are read once: typing in the filter reads no file; showing a tab again looks at the files
// and reads only one that changed; another workspace starts afresh.
TEST_F(ObjectLibraryTest, PicturesAreReadOncePerFile) {
    auto& cache = libraryPictureCache::shared();
    selectTab(sceneObjectType::coin);
    const uint64_t reads = cache.fileReads();
    for (const char* text : {"G", "Go", "Gol", "", "B", ""})
        filter(text);
    EXPECT_EQ(cache.fileReads(), reads);
    selectTab(sceneObjectType::ground);
    selectTab(sceneObjectType::coin);
    EXPECT_EQ(cache.fileReads(), reads);

    // A changed file is read again when its tab is shown.
    QImage wider(200, 50, QImage::Format_RGB32);
    wider.fill(Qt::red);
    ASSERT_TRUE(wider.save(QString::fromStdString(path(sceneObjectType::coin, "gold.jpg")), "JPG"));
    QFile file(QString::fromStdString(path(sceneObjectType::coin, "gold.jpg")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    file.close();
    filter("Gold");
    EXPECT_EQ(cache.fileReads(), reads);
    selectTab(sceneObjectType::ground);
    selectTab(sceneObjectType::coin);
    EXPECT_EQ(cache.fileReads(), reads + 1);
    EXPECT_EQ(shown("Gold")->card().picture()->size(), QSize(200, 50));

    // Another workspace folder: nothing kept is used.
    EXPECT_TRUE(cache.picture("gold", std::string("jpg"), sceneObjectType::coin, false));
    workingSpacePath = workspace.root() + "Elsewhere/";
    EXPECT_FALSE(cache.picture("gold", std::string("jpg"), sceneObjectType::coin, false));
    workingSpacePath = workspace.root();
}

TEST_F(ObjectLibraryTest, Screenshots) {
    selectTab(sceneObjectType::coin);
    std::vector<QImage> shots;
    for (bool dark : {false, true}) {
        settings.setIsDark(dark);
        Theme::setDark(dark);
        for (int width : {selectObjectsView::defaultWidth, 900}) {
            view->resize(width, selectObjectsView::defaultHeight);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            const QString name = QStringLiteral("object-library-%1-%2")
                                     .arg(width >= 1120 ? "wide" : "narrow", dark ? "dark" : "light");
            EXPECT_TRUE(test::saveScreenshot(view.get(), name));
            shots.push_back(view->grab().toImage());
        }
    }
    // All four in one picture, for review.
    int height = 0, width = 0;
    for (const QImage& shot : shots) {
        height += shot.height();
        width = std::max(width, shot.width());
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& shot : shots) {
        painter.drawImage(0, y, shot);
        y += shot.height();
    }
    painter.end();
    EXPECT_TRUE(sheet.save(test::screenshotPath(QStringLiteral("object-library"))));
    settings.setIsDark(false);
}

} // namespace
