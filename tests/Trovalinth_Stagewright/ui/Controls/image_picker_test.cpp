/*
 * Tests the picker that shows the images of one kind from the level's image list as a grid of
 * thumbnails, and writes the tapped name back through a value binding. SetUp gives each test new
 * settings with a new level, paints three pictures into a temporary workspace and sets a
 * four-entry list with gold twice. makePicker then builds the picker bound to the fixture's value
 * and showing fields, and tap clicks one grid cell. The tests cover listing order, how a tap
 * routes its edit by model kind, columns that follow the width, thumbnails read through the
 * workspace access gate, and screenshots in both themes.
 */
#include "../ui_support.h"
#include "../workspace_fixture.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/customImagePickerView.h"
#include "platform/foundation/output.h"

#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace stagewright;

namespace {

// One png entry in the images folder; nothing stops a name from appearing twice, as the second
// gold in SetUp shows.
fileItem image(const std::string& name, sceneObjectType kind) {
    fileItem item;
    item.folder = "Assets/Images/";
    item.name = name;
    item.type = "png";
    item.sceneObjectType = kind;
    return item;
}

class ImagePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        settings = std::make_unique<SceneSettings>();
        settings->newLevel();
        test::flush();
        // Each picture lies in its kind's subfolder, and the list names it without that folder, so
        // crate is found only as an obstacle image.
        workspace.picture("Coins/gold.png", QColor(250, 200, 40), {30, 30});
        workspace.picture("Coins/silver.png", QColor(190, 190, 200), {30, 30});
        workspace.picture("Obstacles/crate.png", QColor(176, 120, 60), {30, 30});
        settings->setImageList(
            {image("gold", sceneObjectType::coin), image("crate", sceneObjectType::obstacles),
             image("silver", sceneObjectType::coin), image("gold", sceneObjectType::coin)});
    }
    void TearDown() override {
        picker.reset();
        settings.reset();
        test::flush();
    }

    void makePicker(sceneObjectType kind, modelType model, QSize size = {340, 300}) {
        // The caller's value and flag, kept here.
        picker.reset();
        // The bindings read and write the fixture's own fields, so a test sees directly what a tap
        // sets.
        picker.reset(new CustomImagePickerView(
            *settings, settings->selectedProjectTab(),
            Binding<std::string>([this] { return value; }, [this](const std::string& v) { value = v; }),
            Binding<bool>([this] { return showing; }, [this](const bool& v) { showing = v; }), kind,
            publishedElementList::image, model));
        picker->resize(size);
        picker->show();
        test::flush();
        // Events are processed once more after the flush so the grid is laid out before any cell
        // is measured.
        QCoreApplication::processEvents();
    }

    void tap(int row) {
        QListView* grid = picker->grid();
        // A list view takes its mouse events on its viewport, so the click lands at the centre of
        // the row's visual rect there.
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        test::flush();
    }

    // These are declared before settings and picker, so the temporary defaults and workspace
    // outlive them when members are destroyed in reverse order.
    TemporaryUserDefaults defaults;
    test::WorkspaceFolder workspace;
    std::unique_ptr<SceneSettings> settings;
    std::unique_ptr<CustomImagePickerView> picker;
    // Starts as silver, which is row 1 of the coin list (gold, silver, gold), so tap(1) picks the
    // current value again.
    std::string value = "silver";
    bool showing = true;
};

TEST_F(ImagePickerTest, ListsTheKindsImagesInListOrderWithDuplicates) {
    // The crate is an obstacle and is left out; the two golds both stay, in list order.
    makePicker(sceneObjectType::coin, modelType::Primary);
    std::vector<std::string> names;
    for (const fileItem& e : picker->entries())
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"gold", "silver", "gold"}));
    EXPECT_EQ(picker->grid()->model()->index(1, 0).data(Qt::ToolTipRole).toString(), "silver");
    makePicker(sceneObjectType::ground, modelType::Primary);
    EXPECT_TRUE(picker->entries().empty());
    // The kind is kept as it was when the picker was made; the list follows the image list.
    makePicker(sceneObjectType::coin, modelType::Primary);
    settings->setImageList({image("gold", sceneObjectType::coin)});
    test::flush();
    EXPECT_EQ(picker->entries().size(), 1u);
    EXPECT_EQ(picker->objectType(), sceneObjectType::coin);
}

TEST_F(ImagePickerTest, ATapRoutesTheEditByModelKind) {
    // Only a Primary edit is expected to carry an old value ("none"); the other model kinds record
    // none.
    const struct {
        modelType model;
        const char* op;
        std::optional<std::string> oldValue;
    } cases[] = {
        {modelType::Primary, "updateSelectedElement", "none"},
        {modelType::Devices, "updateDeviceProperty", std::nullopt},
        {modelType::Animation, "updateAnimationProperty", std::nullopt},
        {modelType::AnimationCycleEnd, "updateCycleEndProperty", std::nullopt},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so calls.size() counts only that case's taps.
        test::RecordedOperations ops;
        value = "silver";
        showing = true;
        makePicker(sceneObjectType::coin, c.model);
        tap(1); // the current value again: written and sent again, nothing marks it
        EXPECT_FALSE(showing);
        EXPECT_EQ(value, "silver");
        ASSERT_EQ(ops.calls.size(), 1u) << c.op;
        EXPECT_EQ(ops.calls[0].op, c.op);
        EXPECT_EQ(ops.calls[0].scene, settings->selectedProjectTab()->currentScene().get());
        EXPECT_EQ(ops.calls[0].text, "image");
        EXPECT_EQ(editValueAs<std::string>(*ops.calls[0].value), "silver");
        if (c.oldValue)
            EXPECT_EQ(editValueAs<std::string>(ops.calls[0].oldValue), c.oldValue);
        else
            EXPECT_FALSE(ops.calls[0].hasOld);
        tap(0);
        EXPECT_TRUE(showing);
        EXPECT_EQ(value, "gold");
        EXPECT_EQ(ops.calls.size(), 2u);
    }
    // Without a scene only the value and the flag change.
    test::RecordedOperations ops;
    // With no current scene, a tap has no scene to send its edit to.
    settings->selectedProjectTab()->setCurrentScene(nullptr);
    makePicker(sceneObjectType::coin, modelType::Primary);
    tap(0);
    EXPECT_EQ(value, "gold");
    EXPECT_TRUE(ops.calls.empty());
}

TEST_F(ImagePickerTest, ColumnsAdaptToTheWidth) {
    makePicker(sceneObjectType::coin, modelType::Primary, {70, 300});
    EXPECT_EQ(picker->columnCount(), 1);
    EXPECT_GE(picker->grid()->gridSize().width(), CustomImagePickerView::minimumColumnWidth);
    for (int width : {340, 200, 500}) {
        picker->resize(width, 300);
        QCoreApplication::processEvents();
        // For example, a viewport 320 wide holds 320 / 60 = 5 columns, each 64 wide.
        const int room = picker->grid()->viewport()->width();
        // As many columns as fit at 60 or more, sharing the width.
        EXPECT_EQ(picker->columnCount(), room / CustomImagePickerView::minimumColumnWidth) << width;
        EXPECT_EQ(picker->grid()->gridSize().width(), room / picker->columnCount()) << width;
        EXPECT_GE(picker->grid()->gridSize().width(), CustomImagePickerView::minimumColumnWidth);
    }
}

TEST_F(ImagePickerTest, ThumbnailsOneAccessPerBuildAndRefusedNames) {
    int asked = 0;
    // This gate grants access by returning no refusal message, and it counts how often it is
    // asked.
    WorkspaceAccessGate::check() = [&](const std::string&) {
        ++asked;
        return std::optional<std::string>();
    };
    // The second name climbs out of the coin folder into the obstacles one.
    settings->setImageList({image("gold", sceneObjectType::coin),
                            image("../Obstacles/crate", sceneObjectType::coin),
                            image("missing", sceneObjectType::coin)});
    makePicker(sceneObjectType::coin, modelType::Primary);
    const QImage gold = picker->grid()->model()->index(0, 0).data(Qt::DecorationRole).value<QImage>();
    ASSERT_FALSE(gold.isNull());
    // The 30 by 30 picture is drawn as a 60 by 60 thumbnail, whose centre keeps the gold colour.
    EXPECT_EQ(gold.deviceIndependentSize().toSize(), QSize(60, 60));
    EXPECT_EQ(gold.pixelColor(30, 30), QColor(250, 200, 40));
    // A name leaving the kind's folder and a missing file both show the placeholder.
    const QImage refused = picker->grid()->model()->index(1, 0).data(Qt::DecorationRole).value<QImage>();
    const QImage missing = picker->grid()->model()->index(2, 0).data(Qt::DecorationRole).value<QImage>();
    EXPECT_FALSE(refused.isNull());
    EXPECT_EQ(refused, missing);
    // The refused name does not show the crate's colour, though its file exists.
    EXPECT_NE(refused.pixelColor(30, 30), QColor(176, 120, 60));
    // Three rows, one question: access is asked once for the whole build.
    EXPECT_EQ(asked, 1);

    // A refusal: one line for the build, empty thumbnails, and no more asking in this workspace.
    WorkspaceAccessGate::check() = [&](const std::string&) {
        ++asked;
        return std::optional<std::string>("The user cancelled.");
    };
    // The shared gate is reset so that the next build asks again, and this time it is refused.
    WorkspaceAccessGate::shared().reset();
    platform::CapturedOutput out;
    makePicker(sceneObjectType::coin, modelType::Primary);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(picker->grid()->model()->index(row, 0).data(Qt::DecorationRole).value<QImage>().isNull());
    // A build prints the refusal once, not once per row.
    EXPECT_EQ(out.lines(), std::vector<std::string>{"loadNSImagePreview: The user cancelled."});
    makePicker(sceneObjectType::coin, modelType::Primary);
    (void)picker->grid()->model()->index(0, 0).data(Qt::DecorationRole);
    // After the refusal the gate is not asked again, so the total stays at two.
    EXPECT_EQ(asked, 2);
}

TEST_F(ImagePickerTest, ButtonStyleAndScreenshot) {
    QPushButton button(QStringLiteral("Choose"));
    button.setStyle(CustomButtonStyle::shared());
    const QSize plain = QFontMetrics(button.font()).size(Qt::TextSingleLine, "Choose");
    // The custom style adds at least 12 to the text's plain width.
    EXPECT_GE(button.sizeHint().width(), plain.width() + 12);
    workspace.picture("Coins/bronze.png", QColor(205, 127, 50), {30, 30});
    // Ruby is 40 by 20, so the screenshot shows how a picture that is not square is fitted.
    workspace.picture("Coins/ruby.png", QColor(200, 30, 60), {40, 20});
    settings->setImageList({image("gold", sceneObjectType::coin), image("silver", sceneObjectType::coin),
                            image("bronze", sceneObjectType::coin), image("ruby", sceneObjectType::coin),
                            image("missing", sceneObjectType::coin), image("gold", sceneObjectType::coin)});
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        makePicker(sceneObjectType::coin, modelType::Primary);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(picker.get(), dark ? "image-picker-dark" : "image-picker"));
    }
    button.resize(button.sizeHint());
    EXPECT_TRUE(test::saveScreenshot(&button, "image-picker-button"));
    // The light theme is set back so that later tests do not start in dark.
    Theme::setDark(false);
}

} // namespace
