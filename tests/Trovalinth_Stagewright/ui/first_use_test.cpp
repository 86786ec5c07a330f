// The first-use sheet: its texts, the folder chooser's start, a new workspace made and opened, and a
// folder where none can be made.

#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/FirstUseView.h"
#include "aux_model_fixture.h"
#include "platform/foundation/output.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

// Adds a scripted folder chooser to the model fixture. `starts` and `answers` belong to the test,
// so every sheet passed to script() in one test adds to the same lists.
class FirstUseTest : public test::AuxModelTest {
protected:
    // The folder chooser: records where it starts and answers with the next scripted result.
    void script(firstUseView& sheet) {
        sheet.chooseFolder = [this](QWidget*, const QString& directory,
                                    std::function<void(firstUseView::FolderResult)> done) {
            starts.append(directory);
            // With no answer left, `done` is never called: the chooser's start is still recorded,
            // but the request stays unanswered.
            if (!answers.empty()) {
                auto answer = answers.front();
                // The answer is copied out before being erased, so answers are handed out first
                // in, first out.
                answers.erase(answers.begin());
                done(answer);
            }
        };
    }
    QStringList starts;
    std::vector<firstUseView::FolderResult> answers;
};

TEST_F(FirstUseTest, ShowsItsTextsAndCutsEachHintToTwoLines) {
    SceneSettings settings;
    firstUseView sheet(settings);
    sheet.show();
    QStringList texts;
    for (QLabel* label : sheet.findChildren<QLabel*>())
        texts.append(label->text());
    for (const char* text : {"Welcome to Trovalinth - Stagewright", "Create a level and assign background",
                             "and ground elements."})
        EXPECT_TRUE(texts.contains(text)) << text;
    // Asserted so that indexing hint 1 below stays in range.
    ASSERT_EQ(sheet.hints().size(), 4);
    EXPECT_EQ(sheet.hints()[1]->text(),
              QString::fromUtf8("\u2022 Download Trovalinth api directly from the Downloads menu."));
    for (LimitedLinesLabel* hint : sheet.hints())
        EXPECT_LE(hint->displayedLines().size(), 2);
    EXPECT_EQ(sheet.newWorkspaceButton()->text(), "New Workspace");
    EXPECT_EQ(sheet.startWorkingButton()->text(), "Start Working");

    // Twelve repeats cannot fit in two lines at 420 pixels wide, so the label must cut the text
    // and end its second line with an ellipsis (U+2026).
    LimitedLinesLabel longHint(QString("\u2022 ") + QString("a long hint that goes on ").repeated(12), 2);
    longHint.setFixedWidth(420);
    const QStringList lines = longHint.displayedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    // The height is two line spacings whatever the text length, and the bottom margin of 5 set
    // next adds exactly 5.
    EXPECT_EQ(longHint.heightForWidth(420), 2 * QFontMetrics(longHint.font()).lineSpacing());
    longHint.setContentsMargins(0, 0, 0, 5);
    EXPECT_EQ(longHint.heightForWidth(420), 2 * QFontMetrics(longHint.font()).lineSpacing() + 5);

    // "Start Working" only closes the sheet.
    test::click(sheet.startWorkingButton());
    EXPECT_FALSE(sheet.isVisible());
    // No folder was chosen, so no workspace path is set.
    EXPECT_TRUE(workingSpacePath.empty());
}

TEST_F(FirstUseTest, NewWorkspaceRemembersCreatesOpensAndCloses) {
    SceneSettings settings;
    firstUseView sheet(settings);
    script(sheet);
    sheet.open();

    // With no workspace open the chooser starts in Documents; an error is printed and the sheet stays.
    answers.push_back(firstUseView::ChooserError{"The folder could not be read."});
    // Captures only what is printed from here on, so the expected single line is the chooser
    // error.
    platform::CapturedOutput output;
    test::click(sheet.newWorkspaceButton());
    // Exactly one start: the Documents folder, because no workspace is open yet.
    EXPECT_EQ(starts, QStringList{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)});
    EXPECT_EQ(output.lines(), std::vector<std::string>{"The folder could not be read."});
    EXPECT_TRUE(sheet.isVisible());

    // A folder under the fixture's path(). It is created first because the chooser only returns
    // folders that already exist.
    const std::string chosen = path("My Game");
    QDir().mkpath(QString::fromStdString(chosen));
    answers.push_back(firstUseView::ChosenFolder{QString::fromStdString(chosen)});
    test::click(sheet.newWorkspaceButton());
    EXPECT_FALSE(sheet.isVisible());
    // The workspace path is stored with a trailing slash, and the bookmark below is keyed the same
    // way.
    EXPECT_EQ(workingSpacePath, chosen + "/");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(chosen + "/editor.xspace")));
    EXPECT_TRUE(bookmarksManager().resolvedBookmarks().count(chosen + "/"));

    // With one open, the next chooser starts there.
    firstUseView again(settings);
    script(again);
    again.newWorkspace();
    EXPECT_EQ(starts.last(), QString::fromStdString(chosen + "/"));
}

TEST_F(FirstUseTest, AFolderWhereNoWorkspaceCanBeMadeIsReportedAndNotOpened) {
    SceneSettings settings;
    firstUseView sheet(settings);
    script(sheet);
    sheet.open();
    // No templates to copy from.
    setWorkspaceTemplateRoot(path("no-templates"));
    const std::string chosen = path("Broken");
    QDir().mkpath(QString::fromStdString(chosen));
    answers.push_back(firstUseView::ChosenFolder{QString::fromStdString(chosen)});
    platform::CapturedOutput output;
    test::click(sheet.newWorkspaceButton());

    // On failure the sheet stays open and no workspace path is set.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(workingSpacePath.empty());
    QMessageBox* alert = sheet.errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->informativeText().contains("Error: Source File not found."))
        << alert->informativeText().toStdString();
    // The reason is still printed.
    EXPECT_NE(std::find(output.lines().begin(), output.lines().end(), "Error: Source File not found."),
              output.lines().end());
    // Screenshots of the alert in both appearances; processEvents lets the theme change reach the
    // alert before it is grabbed.
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(alert, dark ? "first-use-error-dark" : "first-use-error-light"));
    }
}

// Screenshots of the sheet in the light and the dark appearance, after processing events so the
// new theme is applied.
TEST_F(FirstUseTest, Screenshots) {
    SceneSettings settings;
    firstUseView sheet(settings);
    sheet.show();
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(&sheet, dark ? "first-use-dark" : "first-use-light"));
    }
}

} // namespace
} // namespace stagewright
