#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "platform/foundation/output.h"
#include "tests/pipes.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace stagewright;
namespace fs = std::filesystem;

namespace {

void writeImage(const std::string& path, int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

QColor colourOf(const NSImage& image) {
    return image.representation().pixelColor(0, 0);
}

// A workspace with images of every kind of case, an application resource folder with its own
// placeholder, and the workspace globals pointing at them (restored afterwards).
class ImageLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        root = temp.path().toStdString();
        const std::string images = root + "/Work/Assets/Images/";
        fs::create_directories(images + "Obstacles/animated");
        fs::create_directories(images + "Coins");
        fs::create_directories(images + "Extras");
        writeImage(images + "Obstacles/rock.png", 300, 200, Qt::red);
        writeImage(images + "Obstacles/rock.jpg", 30, 20, Qt::blue);
        writeImage(images + "Obstacles/animated/frame2.png", 40, 40, Qt::yellow);
        writeImage(images + "Obstacles/animated/frame1.png", 20, 20, Qt::green);
        writeImage(images + "Obstacles/a.png", 10, 10, Qt::red);
        writeImage(images + "Obstacles/b.png", 10, 10, Qt::green);
        writeImage(images + "Obstacles/c.png", 10, 10, Qt::blue);
        writeImage(images + "Coins/gold.png", 64, 64, Qt::yellow);
        writeImage(images + "Extras/placeholder.png", 12, 12, Qt::magenta);
        std::ofstream(images + "Obstacles/broken.png") << "no image here";
        writeImage(root + "/Work/Assets/outside.png", 8, 8, Qt::cyan);
        workingSpacePath = root + "/Work/";
        currentAppConfig = defaultAppConfig();
    }
    void TearDown() override {
        workingSpacePath = savedPath;
        currentAppConfig = savedConfig;
    }

    // The application's placeholder as it stands, or brought to `size`.
    static bool isApplicationPlaceholder(const std::optional<NSImage>& image,
                                         platform::CGSize size = {0, 0}) {
        if (!image) return false;
        NSImage expected = placeholderImage();
        if (size.width != 0 || size.height != 0)
            expected = resized(expected, size.width, size.height).value();
        return image->size() == expected.size() && image->representation() == expected.representation();
    }

    QTemporaryDir temp;
    std::string root;
    std::string savedPath = workingSpacePath;
    appConfig savedConfig = currentAppConfig;
};

const platform::CGSize zero{0, 0};

} // namespace

TEST_F(ImageLoading, ElementImagesComeAtTheWorkspaceScale) {
    struct Case {
        imageScaling scale;
        bool scaleByDefault;
        platform::CGSize size;
        platform::CGSize expected;
    };
    const Case cases[] = {
        {imageScaling::x3, true, zero, {100, 200.0 / 3}}, {imageScaling::x2, true, zero, {150, 100}},
        {imageScaling::x1, true, zero, {300, 200}},       {imageScaling::none, true, zero, {300, 200}},
        {imageScaling::x3, false, zero, {300, 200}},      {imageScaling::x1, false, {50, 40}, {50, 40}},
        {imageScaling::x2, true, {50, 40}, {25, 20}},
    };
    for (const Case& c : cases) {
        currentAppConfig.base.defaultImageScale = c.scale;
        const auto image = loadElementImage("rock", std::nullopt, sceneObjectType::obstacles,
                                            c.scaleByDefault, false, c.size);
        ASSERT_TRUE(image) << toString(c.scale);
        EXPECT_NEAR(image->size().width, c.expected.width, 1e-9) << toString(c.scale);
        EXPECT_NEAR(image->size().height, c.expected.height, 1e-9) << toString(c.scale);
        EXPECT_EQ(colourOf(*image), QColor(Qt::red));
    }
}

TEST_F(ImageLoading, ElementImageFileIsTheFileTheLoaderReads) {
    const std::string images = root + "/Work/Assets/Images/";
    EXPECT_EQ(elementImageFile("rock", "png", sceneObjectType::obstacles), images + "Obstacles/rock.png");
    EXPECT_EQ(elementImageFile("animated", "png", sceneObjectType::obstacles),
              images + "Obstacles/animated/frame1.png");
    EXPECT_EQ(elementImageFile("placeholder", "png", sceneObjectType::coin),
              images + "Extras/placeholder.png");
    EXPECT_EQ(elementImageFile("missing", "png", sceneObjectType::coin), images + "Coins/missing.png");
    EXPECT_EQ(elementImageFile("../outside", "png", sceneObjectType::coin), std::nullopt);
    workingSpacePath.clear();
    EXPECT_EQ(elementImageFile("rock", "png", sceneObjectType::obstacles), std::nullopt);
}

TEST_F(ImageLoading, ElementImagesFollowTheExtensionAndSubFolders) {
    currentAppConfig.base.defaultImageScale = imageScaling::x1;
    auto image = loadElementImage("rock", "jpg", sceneObjectType::obstacles, true, false, zero);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::CGSize{30, 20}));

    currentAppConfig.base.defaultImageType = imageType::jpg;
    image = loadElementImage("rock", std::nullopt, sceneObjectType::obstacles, true, false, zero);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::CGSize{30, 20}));

    // A name that is a sub-folder shows its first file by name.
    image = loadElementImage("animated", std::nullopt, sceneObjectType::obstacles, true, false, zero);
    ASSERT_TRUE(image);
    EXPECT_EQ(colourOf(*image), QColor(Qt::green));

    // "placeholder" (and an empty name with usePlaceholder) is the workspace's own, in Extras.
    for (const char* name : {"placeholder", ""}) {
        image = loadElementImage(name, "png", sceneObjectType::coin, true, true, zero);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(colourOf(*image), QColor(Qt::magenta)) << name;
    }
}

TEST_F(ImageLoading, MissingImagesShowTheApplicationsPlaceholder) {
    // The bundled template, not the workspace's own placeholder.
    const NSImage placeholder = placeholderImage();
    EXPECT_EQ(placeholder.size(), (platform::CGSize{128, 128}));
    EXPECT_NE(colourOf(placeholder), QColor(Qt::magenta));

    for (bool usePlaceholder : {false, true}) {
        auto image =
            loadElementImage("nothing", std::nullopt, sceneObjectType::obstacles, true, usePlaceholder, zero);
        EXPECT_TRUE(isApplicationPlaceholder(image));
        image = loadElementImage("nothing", std::nullopt, sceneObjectType::obstacles, true, usePlaceholder,
                                 {32, 32});
        EXPECT_TRUE(isApplicationPlaceholder(image, {32, 32}));
        EXPECT_EQ(image->size(), (platform::CGSize{32, 32}));
    }
    // An empty name without the placeholder asked for counts as missing too.
    EXPECT_TRUE(isApplicationPlaceholder(
        loadElementImage("", std::nullopt, sceneObjectType::obstacles, true, false, zero)));

    // A file that is no image gives the placeholder only when asked for.
    EXPECT_EQ(loadElementImage("broken", std::nullopt, sceneObjectType::obstacles, true, false, zero),
              std::nullopt);
    EXPECT_TRUE(isApplicationPlaceholder(
        loadElementImage("broken", std::nullopt, sceneObjectType::obstacles, true, true, zero)));
}

// Names come from documents: one that would leave the kind's image folder is refused and falls back
// as a missing image does.
TEST_F(ImageLoading, NamesThatLeaveTheImageFolderAreRefused) {
    for (const char* name :
         {"../outside", "../../outside", "/etc/passwd", "Coins/../../outside", "..", "a/b"}) {
        EXPECT_TRUE(isApplicationPlaceholder(
            loadElementImage(name, "png", sceneObjectType::obstacles, false, false, zero)))
            << name;
        EXPECT_EQ(loadLibraryImage(name, "png", sceneObjectType::obstacles), std::nullopt) << name;
    }
    // So is an extension that would.
    EXPECT_TRUE(isApplicationPlaceholder(
        loadElementImage("rock", "png/../../../outside", sceneObjectType::obstacles, false, false, zero)));
    EXPECT_EQ(loadLibraryImage("rock", "/png", sceneObjectType::obstacles), std::nullopt);
}

TEST_F(ImageLoading, ACommaListPicksOneNameAtRandom) {
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    std::vector<uint64_t> bounds;
    for (uint64_t draw : {0u, 1u, 2u}) {
        const auto image = loadElementImage("a,,b,c", std::nullopt, sceneObjectType::obstacles, false, false,
                                            zero, [&](uint64_t bound) {
                                                bounds.push_back(bound);
                                                return draw;
                                            });
        ASSERT_TRUE(image);
        EXPECT_EQ(colourOf(*image), colours[draw]);
    }
    EXPECT_EQ(bounds, (std::vector<uint64_t>{2, 2, 2})); // three names, the empty piece dropped

    // With the system's random source every name turns up.
    std::set<QRgb> seen;
    for (int i = 0; i < 200 && seen.size() < 3; ++i)
        seen.insert(
            colourOf(*loadElementImage("a,b,c", std::nullopt, sceneObjectType::obstacles, false, false, zero))
                .rgb());
    EXPECT_EQ(seen.size(), 3u);

    // Nothing but commas is an empty name.
    EXPECT_TRUE(isApplicationPlaceholder(
        loadElementImage(",,", std::nullopt, sceneObjectType::obstacles, false, true, zero)));
}

TEST_F(ImageLoading, LibraryImages) {
    auto image = loadLibraryImage("gold", std::nullopt, sceneObjectType::coin);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::CGSize{64, 64}));
    image = loadLibraryImage("animated", "png", sceneObjectType::obstacles);
    ASSERT_TRUE(image);
    EXPECT_EQ(colourOf(*image), QColor(Qt::green));
    for (sceneObjectType kind : {sceneObjectType::coin, sceneObjectType::ground, sceneObjectType::none}) {
        image = loadLibraryImage("placeholder", std::nullopt, kind);
        ASSERT_TRUE(image);
        EXPECT_EQ(colourOf(*image), QColor(Qt::magenta));
    }
    EXPECT_EQ(loadLibraryImage("gold", std::nullopt, sceneObjectType::obstacles), std::nullopt);
    EXPECT_EQ(loadLibraryImage("broken", std::nullopt, sceneObjectType::obstacles), std::nullopt);
}

// The workspace folder and "Assets/Images/" are joined by one separator: a folder path stored
// without its trailing "/" (or with two) still finds the workspace's pictures, never a sibling folder.
TEST_F(ImageLoading, LibraryImagesJoinTheWorkspaceFolderWithOneSeparator) {
    // A sibling "WorkAssets" folder is what a plain append would read for ".../Work".
    fs::create_directories(root + "/WorkAssets/Images/Coins");
    writeImage(root + "/WorkAssets/Images/Coins/gold.png", 8, 8, Qt::cyan);
    for (const std::string& folder : {root + "/Work", root + "/Work/", root + "/Work//"}) {
        workingSpacePath = folder;
        const auto image = loadLibraryImage("gold", std::nullopt, sceneObjectType::coin);
        ASSERT_TRUE(image) << folder;
        EXPECT_EQ(image->size(), (platform::CGSize{64, 64})) << folder;
        EXPECT_EQ(libraryImageFile("gold", "png", sceneObjectType::coin),
                  root + "/Work/Assets/Images/Coins/gold.png");
    }
    EXPECT_EQ(libraryImageFile("../gold", "png", sceneObjectType::coin), std::nullopt);
}

TEST_F(ImageLoading, ViewImagesAndPreviews) {
    const std::string rock = workingSpacePath + "Assets/Images/Obstacles/rock.png";
    auto image = loadViewImage(rock);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::CGSize{300, 200}));
    EXPECT_EQ(loadViewImage(workingSpacePath + "Assets/Images/Obstacles/missing.png"), std::nullopt);
    EXPECT_EQ(loadViewImage(workingSpacePath + "Assets/Images/Obstacles/broken.png"), std::nullopt);

    platform::CapturedOutput out;
    currentAppConfig.base.defaultImageScale = imageScaling::x2;
    image = loadNSImagePreview(rock, true, zero);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::CGSize{150, 100}));
    image = loadNSImagePreview(rock, false, {60, 40});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::CGSize{60, 40}));
    image = loadNSImagePreview(workingSpacePath + "missing.png", true, {20, 20});
    EXPECT_TRUE(isApplicationPlaceholder(image, {20, 20}));
    EXPECT_EQ(loadNSImagePreview(workingSpacePath + "Assets/Images/Obstacles/broken.png", true, zero),
              std::nullopt);
    EXPECT_TRUE(out.lines().empty());

    // A workspace folder that is gone cannot be accessed.
    workingSpacePath = root + "/Gone/";
    EXPECT_EQ(loadNSImagePreview(rock, true, zero), std::nullopt);
    ASSERT_EQ(out.lines().size(), 1u);
    EXPECT_EQ(out.lines()[0].rfind("loadNSImagePreview: ", 0), 0u);
    EXPECT_EQ(loadViewImage(rock), std::nullopt);
}

// With no workspace open nothing is read relative to the working directory, even where it holds a
// workspace's folders.
TEST_F(ImageLoading, WithoutAWorkspaceNothingIsRead) {
    const std::string cwd = fs::current_path().string();
    ASSERT_EQ(::chdir((root + "/Work").c_str()), 0);
    workingSpacePath = "";
    platform::CapturedOutput out;
    EXPECT_TRUE(isApplicationPlaceholder(
        loadElementImage("rock", std::nullopt, sceneObjectType::obstacles, false, false, zero)));
    EXPECT_EQ(loadLibraryImage("gold", std::nullopt, sceneObjectType::coin), std::nullopt);
    EXPECT_EQ(loadViewImage("Assets/Images/Obstacles/rock.png"), std::nullopt);
    EXPECT_EQ(loadNSImagePreview("Assets/Images/Obstacles/rock.png", false, zero), std::nullopt);
    EXPECT_EQ(out.lines(), std::vector<std::string>{"loadNSImagePreview: No workspace is open."});
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

// A pipe where an image is looked for is not read (reading it would wait for a writer for ever). Under
// a time limit, past which the pipe is let go: a read that waited fails.
TEST_F(ImageLoading, APipeIsNotReadAsAnImage) {
    const std::string pipe = workingSpacePath + "Assets/Images/Obstacles/pipe.png";
    ASSERT_TRUE(pipes::make(pipe));
    std::optional<NSImage> viewed, opened;
    EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {pipe}, [&] {
        viewed = loadViewImage(pipe);
        opened = NSImage::fromFile(pipe);
    })) << "a read waited on the pipe";
    EXPECT_EQ(viewed, std::nullopt);
    EXPECT_EQ(opened, std::nullopt);
}

// A file read again while it is unchanged is not decoded again (the pictures share their pixels); a
// file written since, one pushed out by a few dozen other files read after it, or a large one, is.
TEST_F(ImageLoading, AFileIsDecodedAgainOnlyWhenItChanged) {
    const std::string rock = workingSpacePath + "Assets/Images/Obstacles/rock.png";
    const auto pixelsOf = [](const std::optional<NSImage>& image) {
        return image ? image->representation().cacheKey() : 0;
    };
    const auto first = loadViewImage(rock);
    ASSERT_TRUE(first);
    EXPECT_EQ(pixelsOf(loadViewImage(rock)), pixelsOf(first));
    EXPECT_EQ(pixelsOf(loadLibraryImage("rock", "png", sceneObjectType::obstacles)), pixelsOf(first));
    EXPECT_EQ(placeholderImage().representation().cacheKey(), placeholderImage().representation().cacheKey());

    // The same size of file, written later.
    const auto written = fs::last_write_time(rock);
    const auto size = fs::file_size(rock);
    writeImage(rock, 300, 200, Qt::blue);
    ASSERT_EQ(fs::file_size(rock), size);
    fs::last_write_time(rock, written + std::chrono::seconds(2));
    auto image = loadViewImage(rock);
    ASSERT_TRUE(image);
    EXPECT_EQ(colourOf(*image), QColor(Qt::blue));
    // Another size of file, stamped as the one read.
    writeImage(rock, 30, 20, Qt::green);
    fs::last_write_time(rock, written + std::chrono::seconds(2));
    image = loadElementImage("rock", "png", sceneObjectType::obstacles, false, false, zero);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::CGSize{30, 20}));
    EXPECT_EQ(colourOf(*image), QColor(Qt::green));
    // Gone, then back.
    fs::remove(rock);
    EXPECT_EQ(loadViewImage(rock), std::nullopt);
    writeImage(rock, 30, 20, Qt::red);
    image = loadViewImage(rock);
    ASSERT_TRUE(image);
    EXPECT_EQ(colourOf(*image), QColor(Qt::red));

    const auto kept = loadViewImage(rock);
    for (int i = 0; i < 40; ++i) {
        const std::string other = root + "/Work/Assets/Images/Coins/coin" + std::to_string(i) + ".png";
        writeImage(other, 4, 4, Qt::yellow);
        ASSERT_TRUE(loadViewImage(other));
    }
    EXPECT_NE(pixelsOf(loadViewImage(rock)), pixelsOf(kept));
    // A picture of more than 1 MB is not kept.
    const std::string large = root + "/Work/Assets/Images/Coins/large.png";
    writeImage(large, 600, 600, Qt::yellow);
    EXPECT_NE(pixelsOf(loadViewImage(large)), pixelsOf(loadViewImage(large)));
}
