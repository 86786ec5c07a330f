#pragma once
// A workspace with images of each record kind and a few sounds, and the two-level fixture file opened in
// a tab: the first level has every record (a checkpoint without image, a coin repeat distance written
// with blanks), the second neither coins nor checkpoints.

#include "../aux_model_fixture.h"
#include "Trovalinth_Stagewright/Model/LevelProperties.h"
#include "platform/foundation/files.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>

namespace stagewright::test {

class LevelPropertiesFixture : public AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        settings = std::make_unique<SceneSettings>();
        workspace = openNewWorkspace(*settings);
        image("Checkpoints/flag_green", Qt::darkGreen);
        image("Checkpoints/flag_red", Qt::red);
        image("Coins/coin", QColor(0xF2, 0xB7, 0x05));
        image("Coins/coin_silver", Qt::lightGray);
        image("Shields/shield", Qt::blue);
        image("Artifacts/gem_ruby", Qt::darkRed);
        image("Obstacles/crate", QColor(0x8B, 0x5A, 0x2B));
        for (const char* name : {"checkpoint.wav", "coin.wav", "theme.mp3"})
            platform::files::atomicWrite(workspace + "Assets/Sounds/" + name, "RIFF");
        settings->loadAssetLists();

        const std::string file = path("Two Levels.plist");
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/levelprops/TwoLevels.plist");
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(platform::files::atomicWrite(file, *bytes));
        ASSERT_TRUE(settings->openLevel(file).opened);
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab);
        ASSERT_EQ(tab->levelConfig().size(), 2u);
        ASSERT_FALSE(tab->isProjectDirty());
    }

    void TearDown() override {
        flush();
        tab.reset();
        settings.reset();
        AuxModelTest::TearDown();
    }

    // A round picture of the colour in the workspace's images.
    void image(const std::string& name, const QColor& colour) {
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(QPen(colour.darker(150), 4));
        p.drawEllipse(QRect(6, 6, 52, 52));
        p.end();
        const QString file = QString::fromStdString(workspace + "Assets/Images/" + name + ".png");
        ASSERT_TRUE(picture.save(file)) << file.toStdString();
    }

    void selectLevel(size_t index) { tab->setLevelSelected(*tab->levelConfig()[index].id); }
    const Level& level(size_t index) const { return tab->levelConfig()[index]; }

    // A choice in a menu picker, as the user makes it.
    static void choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        flush();
    }
    static QStringList entries(QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // The checked entry, or "" when none is.
    static QString checked(QComboBox* box) {
        return box->currentIndex() < 0 ? QString() : box->currentText();
    }

    static std::vector<std::string> filenames(const std::vector<GameSound>& sounds) {
        std::vector<std::string> names;
        for (const GameSound& s : sounds)
            names.push_back(s.filename);
        return names;
    }

    std::unique_ptr<SceneSettings> settings;
    std::string workspace;
    projectTabPtr tab;
};

} // namespace stagewright::test
