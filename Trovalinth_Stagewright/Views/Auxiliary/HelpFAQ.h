#pragma once
// The help window: the topics in a two-column table (category and topic) beside the selected topic's
// title and answer.
//
// The rows stand in resource order until the user clicks a column header; from then on they are
// sorted by the clicked column first (a second click on it reverses it), earlier columns breaking ties,
// comparing texts as people read them (case-insensitive, numbers by value). A selection change shows
// the first topic in display order with the selected row's id; removing the selection keeps what is
// shown. In the answer, the two characters backslash and n break the line, and inline Markdown
// (emphasis, code, links) is rendered.
//
// Its colours follow the editor's appearance: white text on black at 70% over the dark window, and
// black text at half strength on gray at 20% over the light one.

#include <QPalette>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QSplitter;
class QTableView;

namespace stagewright {

// (Model/HelpTopic.h; not included here, so that moc need not read the coding templates.)
struct HelpTopic;
class HelpTopicsModel;

class HelpFAQ : public QWidget {
    Q_OBJECT
public:
    enum Column { categoryColumn = 0, helpTopicColumn = 1 };
    struct SortKey {
        Column column;
        Qt::SortOrder order;
        friend bool operator==(const SortKey&, const SortKey&) = default;
    };

    explicit HelpFAQ(std::vector<HelpTopic> helptopics, QWidget* parent = nullptr);
    ~HelpFAQ() override;

    // The rows in display order.
    const std::vector<HelpTopic>& helptopics() const;
    const std::vector<SortKey>& sortOrder() const { return sortOrder_; }
    std::optional<QString> title() const { return title_; }
    // The answer as shown (Markdown source with the line breaks applied).
    QString description() const { return description_; }

    // What a click on a column header does.
    void sortByColumn(Column column);

    QTableView* table() const { return table_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* answerLabel() const { return answerLabel_; }
    QSplitter* splitter() const { return splitter_; }

    // The answer's text for display: "\n" written as two characters becomes a line break, and every
    // line break stays one when the Markdown is rendered.
    static QString answerMarkdown(const std::string& answer);

    // The window's colours in the appearance.
    static QPalette colours(bool dark);

private:
    void selectionChanged();
    void display(const HelpTopic& topic);
    void applyAppearance(bool dark);

    HelpTopicsModel* model_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTableView* table_ = nullptr;
    QScrollArea* detail_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* answerLabel_ = nullptr;

    std::vector<SortKey> sortOrder_{{categoryColumn, Qt::AscendingOrder}};
    std::optional<QString> title_;
    QString description_;
    bool restoringSelection_ = false;
};

} // namespace stagewright
