// Help topics: their coding, the shipped resource, and the help window's selection and sorting.

#include "Trovalinth_Stagewright/App/HelpTopics.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/HelpFAQ.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "platform/foundation/output.h"
#include "ui_support.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace stagewright {
namespace {

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

std::string topic(const std::string& category, const std::string& question, const std::string& answer,
                  const std::string& extra = "") {
    return "<dict>" + extra + "<key>helpTopic</key><string>" + question +
           "</string><key>answer</key><string>" + answer + "</string><key>category</key><string>" + category +
           "</string></dict>";
}

QString writeResource(const QTemporaryDir& dir, const std::string& text) {
    const QString path = dir.filePath("HelpFAQ.plist");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.data(), qint64(text.size()));
    return path;
}

TEST(HelpTopics, LoadingTakesWhatIsThereAndFailsWholeWithOneLine) {
    QTemporaryDir dir;
    const std::string id = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    struct Case {
        const char* name;
        std::string text;
        size_t count;  // topics loaded
        bool reported; // one "Help configuration error: " line
    };
    const Case cases[] = {
        {"two topics, one with an id, unknown keys ignored",
         plist("<array>" + topic("B", "q1", "a1", "<key>id</key><string>" + id + "</string>") +
               topic("A", "q2", "a2", "<key>order</key><integer>3</integer>") + "</array>"),
         2, false},
        {"an empty list", plist("<array/>"), 0, false},
        {"not a property list", "help", 0, true},
        {"a dictionary at the root", plist("<dict/>"), 0, true},
        {"a topic without an answer",
         plist(
             "<array><dict><key>helpTopic</key><string>q</string><key>category</key><string>c</string></dict>"
             "</array>"),
         0, true},
        {"a number for a text",
         plist("<array>" + topic("A", "q", "a") +
               "<dict><key>helpTopic</key><integer>1</integer>"
               "<key>answer</key><string>a</string><key>category</key><string>c</string>"
               "</dict></array>"),
         0, true},
        {"an id that is no UUID",
         plist("<array>" + topic("A", "q", "a", "<key>id</key><string>not-a-uuid</string>") + "</array>"), 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::CapturedOutput output;
        const std::vector<HelpTopic> topics = loadHelpTopics(writeResource(dir, c.text));
        EXPECT_EQ(topics.size(), c.count);
        ASSERT_EQ(output.lines().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(output.lines()[0].rfind("Help configuration error: ", 0), 0u);
        }
        for (const HelpTopic& t : topics)
            EXPECT_TRUE(t.id.has_value());
    }

    // The id is read only when present: the stored one is kept, the other topic gets a new one each load.
    const QString path = writeResource(dir, cases[0].text);
    const std::vector<HelpTopic> first = loadHelpTopics(path);
    const std::vector<HelpTopic> second = loadHelpTopics(path);
    EXPECT_EQ(first[0].id->uuidString(), id);
    EXPECT_EQ(second[0].id->uuidString(), id);
    EXPECT_NE(first[1].id, second[1].id);
    EXPECT_EQ(first[1].helpTopic, "q2");

    // Decoding alone leaves a missing id absent, and encoding leaves it out.
    const auto decoded = decodeHelpTopics(cases[0].text);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE((*decoded)[1].id.has_value());

    platform::CapturedOutput output;
    EXPECT_TRUE(loadHelpTopics(dir.filePath("missing.plist")).empty());
    EXPECT_TRUE(output.lines().empty());
}

TEST(HelpTopics, TheShippedTopicsLoadCompleteAndDistinct) {
    platform::CapturedOutput output;
    const std::vector<HelpTopic> topics = loadHelpTopics();
    EXPECT_TRUE(output.lines().empty());
    ASSERT_GE(topics.size(), 10u);
    std::set<std::string> questions;
    for (const HelpTopic& t : topics) {
        SCOPED_TRACE(t.helpTopic);
        EXPECT_FALSE(t.category.empty());
        EXPECT_FALSE(t.answer.empty());
        EXPECT_TRUE(t.id.has_value());
        EXPECT_TRUE(questions.insert(t.helpTopic).second);
    }
    // Shipped in category order, so the window's initial "Category" indicator is true.
    EXPECT_TRUE(std::is_sorted(topics.begin(), topics.end(), [](const HelpTopic& a, const HelpTopic& b) {
        return a.category < b.category;
    }));
}

HelpTopic make(const char* category, const char* question, const char* answer) {
    HelpTopic t;
    t.category = category;
    t.helpTopic = question;
    t.answer = answer;
    return t;
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::installTheme(); }

    void select(HelpFAQ& help, int row) {
        help.table()->selectionModel()->select(help.table()->model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    }
    static std::vector<std::string> questions(const HelpFAQ& help) {
        std::vector<std::string> result;
        for (const HelpTopic& t : help.helptopics())
            result.push_back(t.helpTopic);
        return result;
    }
};

TEST_F(HelpWindowTest, SelectingShowsTheTopicAndClearingKeepsIt) {
    HelpTopic twin = make("Levels", "Twin B", "second");
    HelpTopic first = make("Scene", "Twin A", "first");
    twin.id = first.id; // two rows with one id
    HelpFAQ help(
        {make("Scene", "Line breaks", "one\\ntwo\nthree *four* [five](https://x.org)"), first, twin});
    EXPECT_FALSE(help.title().has_value());
    EXPECT_TRUE(help.description().isEmpty());
    EXPECT_TRUE(help.answerLabel()->text().isEmpty());

    select(help, 0);
    EXPECT_EQ(help.title(), "Line breaks");
    EXPECT_EQ(help.titleLabel()->text(), "Line breaks");
    EXPECT_EQ(help.description(), "one  \ntwo  \nthree *four* [five](https://x.org)");
    EXPECT_EQ(help.answerLabel()->textFormat(), Qt::MarkdownText);

    // The row of the twin shows the first topic with that id in display order.
    select(help, 2);
    EXPECT_EQ(help.title(), "Twin A");
    help.table()->selectionModel()->clearSelection();
    EXPECT_EQ(help.title(), "Twin A");
    EXPECT_EQ(help.description(), "first");

    // Sorted by category, "Levels" comes first: now the twin's row is the first of that id.
    help.sortByColumn(HelpFAQ::categoryColumn); // the initial order is category ascending: this reverses it
    help.sortByColumn(HelpFAQ::categoryColumn);
    EXPECT_EQ(questions(help), (std::vector<std::string>{"Twin B", "Line breaks", "Twin A"}));
    select(help, 2);
    EXPECT_EQ(help.title(), "Twin B");
}

TEST_F(HelpWindowTest, RowsKeepResourceOrderUntilAHeaderIsClickedThenSortAsPeopleRead) {
    HelpFAQ help({make("b", "Topic 10", ""), make("B", "topic 9", ""), make("a", "Topic 2", ""),
                  make("A", "apple", "")});
    const std::vector<std::string> resourceOrder{"Topic 10", "topic 9", "Topic 2", "apple"};
    EXPECT_EQ(questions(help), resourceOrder);
    EXPECT_EQ(help.sortOrder(),
              (std::vector<HelpFAQ::SortKey>{{HelpFAQ::categoryColumn, Qt::AscendingOrder}}));

    select(help, 1); // "topic 9"
    // A click on the header: the table sorts by topic, case-insensitively, numbers by value.
    QHeaderView* header = help.table()->horizontalHeader();
    const QPoint topicHeader(header->sectionViewportPosition(HelpFAQ::helpTopicColumn) + 20,
                             header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, topicHeader);
    EXPECT_EQ(questions(help), (std::vector<std::string>{"apple", "Topic 2", "topic 9", "Topic 10"}));
    EXPECT_EQ(header->sortIndicatorSection(), HelpFAQ::helpTopicColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The selection moved with its row, and the detail still shows it.
    ASSERT_EQ(help.table()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(help.table()->selectionModel()->selectedRows().front().row(), 2);
    EXPECT_EQ(help.title(), "topic 9");

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, topicHeader);
    EXPECT_EQ(questions(help), (std::vector<std::string>{"Topic 10", "topic 9", "Topic 2", "apple"}));

    // Category first, ties broken by the topic order chosen before (descending).
    help.sortByColumn(HelpFAQ::categoryColumn);
    EXPECT_EQ(help.sortOrder(),
              (std::vector<HelpFAQ::SortKey>{{HelpFAQ::categoryColumn, Qt::AscendingOrder},
                                             {HelpFAQ::helpTopicColumn, Qt::DescendingOrder}}));
    EXPECT_EQ(questions(help), (std::vector<std::string>{"Topic 2", "apple", "Topic 10", "topic 9"}));
}

// The answer is a text to read: its area is a Tab stop, shows the theme's focus ring while it has the
// focus, and its keys scroll a long answer.
TEST_F(HelpWindowTest, TheAnswerAreaIsATabStopThatShowsTheFocusAndScrollsByKeys) {
    std::string answer;
    for (int i = 1; i <= 80; ++i)
        answer += "Line " + std::to_string(i) + "\\n";
    HelpFAQ help({make("Scene", "A long answer", answer.c_str())});
    help.resize(960, 620);
    help.show();
    select(help, 0);
    for (int level = 0; level < 32; ++level) // the layouts the answer asked for, as before painting
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* area =
        qobject_cast<ScrollArea*>(help.answerLabel()->parentWidget()->parentWidget()->parentWidget());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->kind(), ScrollArea::Kind::reading);
    EXPECT_TRUE(area->focusPolicy() & Qt::TabFocus);
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);

    QApplication::setActiveWindow(&help);
    const QImage unfocused = area->grab().toImage();
    area->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(area->hasFocus());
    EXPECT_NE(area->grab().toImage(), unfocused) << "a focus mark";
    // The ring is the accent colour along the area's edge.
    const QImage focused = area->grab().toImage();
    EXPECT_EQ(QColor(focused.pixel(focused.width() / 2, 1)).rgb(), Theme::color(ThemeRole::accent).rgb());
    QTest::keyClick(area, Qt::Key_PageDown);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(test::saveScreenshot(&help, "help-answer-focus"));
}

TEST_F(HelpWindowTest, Screenshots) {
    HelpFAQ help(loadHelpTopics());
    help.resize(960, 620);
    help.show();
    select(help, 5);
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(&help, dark ? "help-dark" : "help-light"));
        // White text over black at 70%, or black text at half strength over gray at 20%: both veils
        // darken the window's own background, and the table and the answer lie on them.
        const QPalette colours = help.palette();
        EXPECT_EQ(colours.color(QPalette::WindowText), dark ? QColor(Qt::white) : QColor(0, 0, 0, 128));
        EXPECT_EQ(colours.color(QPalette::Text), colours.color(QPalette::WindowText));
        EXPECT_LT(colours.color(QPalette::Window).lightness(),
                  Theme::color(ThemeRole::windowBackground, dark).lightness());
        EXPECT_EQ(colours.color(QPalette::Base), colours.color(QPalette::Window));
    }
    Theme::setDark(false);
    // The table column keeps its limits.
    EXPECT_GE(help.table()->width(), 300);
    EXPECT_LE(help.table()->width(), 650);
    EXPECT_EQ(help.table()->horizontalHeader()->sectionSize(HelpFAQ::categoryColumn), 100);
}

} // namespace
} // namespace stagewright
