// A level loaded into the editor scene and shown in a scene view: ground, backgrounds and elements
// stand where their records put them.

#include "Trovalinth_Stagewright/core/Scene/scene_support.h"
#include "ui_support.h"

#include "platform/scene/view/skview.h"

#include <QPainter>

using namespace scenetest;
using trovalinth::sceneObjectType;

namespace {

// A picture of one colour, or with its upper half transparent.
void addPicture(TestWorkspace& ws, sceneObjectType kind, const std::string& name, int w, int h, QColor colour,
                bool lowerHalfOnly = false) {
    // `addImage` writes the plain single-colour picture. For the lower-half case, the code below
    // overwrites the same file under Assets/Images/<plural kind>/<name>.png.
    ws.addImage(kind, name, w, h, colour);
    if (!lowerHalfOnly) return;
    const QString path = QString::fromStdString(
        ws.root() + "Assets/Images/" + std::string(trovalinth::pluralName(kind)) + "/" + name + ".png");
    // The image is ARGB32 and filled transparent first, so its upper half stays see-through and
    // whatever lies behind it shows there.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The height is filled as h - h / 2 rather than h / 2, so the bottom row is covered when h is
    // odd. For example, h = 101 fills rows 50 to 100, which is 51 rows.
    p.fillRect(0, h / 2, w, h - h / 2, colour);
    p.end();
    image.save(path);
}

// Builds the "defaultDevice" properties with the position given as text in the form "{x,y}".
trovalinth::DeviceProperties at(const std::string& position) {
    return device("defaultDevice", position);
}

trovalinth::Level fixtureLevel() {
    trovalinth::Level level;
    // The level size 874×402 equals the view's size below, so a scene point maps to a pixel by a
    // fixed offset and a flip of y.
    level.settings.size = "{874,402}";
    level.settings.scaleMode = "aspectFit";

    // There are three ground sections in order: four dirt tiles, a lava section at distance
    // {200,0}, and three more dirt tiles. Their pictures are the "dirt" and "lava_top" images
    // added in the test.
    trovalinth::GroundSection dirt;
    dirt.image = "dirt";
    dirt.repeatCount = 4;
    trovalinth::GroundSection lava;
    lava.groundType = "Lava";
    lava.distance = "{200,0}";
    // The third section copies dirt, keeping its image and changing only the repeat count.
    trovalinth::GroundSection more = dirt;
    more.repeatCount = 3;
    level.ground = std::vector{dirt, lava, more};

    level.background = trovalinth::Background{};
    trovalinth::BackgroundImage sky, hills;
    sky.image = "sky";
    sky.zPosition = 0;
    hills.image = "hills";
    // Hills are pinned and lie at zPosition 1, above the sky at 0. Their transparent upper half
    // lets the sky show above them, as the expected list checks at (-400, 150).
    hills.pinned = true;
    hills.zPosition = 1;
    level.background->backgrounds = std::vector{sky, hills};

    trovalinth::ObstacleLevelItem standing, floating;
    // Both obstacles use the "rock" element. The standing one keeps its gravity and is expected at
    // y = -131, below its device y of 0. The floating one turns gravity off, is rotated 45, and is
    // expected at its own point.
    standing.elementName = floating.elementName = "rock";
    standing.zPosition = floating.zPosition = 10;
    standing.properties = trovalinth::Obstacle{};
    standing.properties->devices = std::vector{at("{-60,0}")};
    floating.properties = trovalinth::Obstacle{};
    floating.properties->devices = std::vector{at("{-100,100}")};
    floating.properties->useGravity = false;
    floating.properties->rotationProperties = trovalinth::RotationProperties{};
    floating.properties->rotationProperties->rotation = 45;
    level.obstacles = std::vector{standing, floating};

    trovalinth::CharacterLevelItem hero;
    hero.elementName = "hero";
    hero.zPosition = 10;
    hero.properties = trovalinth::Character{};
    hero.properties->devices = std::vector{at("{-420,0}")};
    level.characters = std::vector{hero};

    level.checkpoints = trovalinth::CheckPointData{};
    trovalinth::CheckPointLocation flag;
    flag.elementName = "flag";
    flag.zPosition = 10;
    flag.devices = std::vector{at("{250,0}")};
    level.checkpoints->locations = std::vector{flag};

    level.coins = trovalinth::Coins{};
    // The coin is drawn three times using `repeatDistance`. The expected list checks the first
    // copy at x = 0 and the third at x = 30.
    level.coins->repeatDistance = "{5,0}";
    trovalinth::Coin coin;
    coin.elementName = "coin";
    coin.repeatCount = 3;
    coin.zPosition = 10;
    coin.devices = std::vector{at("{0,50}")};
    level.coins->coins = std::vector{coin};

    level.artifacts = trovalinth::Artifacts{};
    trovalinth::Artifact gem;
    gem.elementName = "gem";
    gem.zPosition = 10;
    gem.devices = std::vector{at("{100,100}")};
    level.artifacts->artifacts = std::vector{gem};

    level.shields = trovalinth::Shields{};
    trovalinth::Shield bubble;
    bubble.elementName = "bubble";
    bubble.zPosition = 10;
    bubble.devices = std::vector{at("{150,-50}")};
    level.shields->shields = std::vector{bubble};
    return level;
}

// Each of red, green and blue must lie within 23 of the expected value, and alpha is ignored. For
// example, (130, 80, 40) passes as brown, while (144, 80, 40) fails.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

TEST(SceneScreenshot, FixtureLevelInASceneView) {
    TestWorkspace ws;
    const QColor brown(120, 80, 40), lava(250, 90, 20), sky(150, 200, 250), hills(60, 150, 60),
        rock(200, 30, 30), hero(30, 60, 200), coin(250, 220, 0), flag(250, 150, 0), gem(0, 220, 220),
        bubble(150, 60, 200);
    addPicture(ws, sceneObjectType::ground, "dirt", 200, 100, brown);
    addPicture(ws, sceneObjectType::ground, "lava_top", 100, 20, lava);
    addPicture(ws, sceneObjectType::background, "sky", 200, 100, sky);
    addPicture(ws, sceneObjectType::background, "hills", 200, 100, hills, true);
    addPicture(ws, sceneObjectType::obstacles, "rock", 80, 80, rock);
    addPicture(ws, sceneObjectType::character, "hero", 60, 100, hero);
    addPicture(ws, sceneObjectType::coin, "coin", 40, 40, coin);
    addPicture(ws, sceneObjectType::checkpoint, "flag", 40, 120, flag);
    addPicture(ws, sceneObjectType::artifact, "gem", 30, 30, gem);
    addPicture(ws, sceneObjectType::shield, "bubble", 50, 50, bubble);
    trovalinth::Obstacle rockDefinition;
    rockDefinition.elementName = "rock";
    rockDefinition.image = "rock";
    rockDefinition.useGravity = true;
    // The element definitions are set before the level loads. They tie each element name the level
    // uses to the picture added above.
    workspaceObstacles = {rockDefinition};
    trovalinth::Character heroDefinition;
    heroDefinition.elementName = "hero";
    heroDefinition.sceneObjectType = "character";
    heroDefinition.image = "hero";
    heroDefinition.useGravity = true;
    workspaceCharacters = {heroDefinition};
    // Each generic object uses its element name as its picture name too, matching the pictures
    // added for coin, flag, gem and bubble.
    for (auto [name, kind] : {std::pair{"coin", "coin"}, std::pair{"flag", "checkpoint"},
                              std::pair{"gem", "artifact"}, std::pair{"bubble", "shield"}}) {
        trovalinth::GenericObject object;
        object.elementName = name;
        object.sceneObjectType = kind;
        object.image = name;
        workspaceObjects.push_back(object);
    }

    TabWithScene t;
    const trovalinth::Level level = fixtureLevel();
    // The level is registered with the tab and selected before `loadLevel`. `level.id` is
    // dereferenced, so a default Level must carry an id.
    t.tab->setLevelConfig({level});
    t.tab->setLevelSelected(*level.id);
    t.scene->loadLevel(level.id);
    t.scene->positionNavigationNodes();

    platform::SKView view;
    view.resize(874, 402);
    // The view is paused before presenting the scene, so the grabbed frame is the scene as loaded
    // rather than one advanced by updates.
    view.setPaused(true);
    view.presentScene(t.scene);
    view.show();
    // The grab is kept as an image, so the pixel checks below still work after the scene is
    // detached.
    const QImage shot = view.grab().toImage();
    EXPECT_TRUE(shot.save(stagewright::test::screenshotPath("editor-scene-fixture-level")));
    view.presentScene(nullptr);

    // Scene point -> view pixel: the view is the scene's size, so only y flips.
    auto pixel = [&](double x, double y) {
        // The view's centre is the scene's origin: 437 = 874 / 2 and 201 = 402 / 2. Image rows
        // grow downward while scene y grows upward. For example, (-400, 150) becomes pixel (37,
        // 51).
        return shot.pixelColor(static_cast<int>(x + 437), static_cast<int>(201 - y));
    };
    // Each entry gives a label, a scene point and the colour expected there. Every point lies
    // inside the picture it names, such as the shield at y = -37.5.
    const std::tuple<const char*, double, double, QColor> expected[] = {
        {"sky above the hills", -400, 150, sky},
        {"pinned hills", -400, -100, hills},
        {"first ground section", -237, -180, brown},
        {"lava strip at the frame's foot", 63, -196, lava},
        {"third ground section", 300, -180, brown},
        {"rock standing on the ground", -60, -131, rock},
        {"rock in the air", -100, 100, rock},
        {"hero on the ground", -420, -126, hero},
        {"coin", 0, 50, coin},
        {"third coin copy", 30, 50, coin},
        {"checkpoint on the ground", 250, -121, flag},
        {"artifact", 100, 100, gem},
        {"shield", 150, -37.5, bubble},
    };
    // On a miss, the message gives the label and the colour actually found, in #rrggbb form.
    for (const auto& [what, x, y, colour] : expected)
        EXPECT_TRUE(near(pixel(x, y), colour)) << what << ": " << pixel(x, y).name().toStdString();
}
