/*
 * Builds the help window: a sortable table of topics beside a scrolling pane that shows the
 * selected topic's answer as Markdown. HelpTopicsModel owns the topics and reorders them in
 * sortBy, carrying persistent indexes, and with them the view's selection, to the new rows. Header
 * clicks go to sortByColumn, which updates the list of sort keys and sets restoringSelection_
 * around the sort so the moved selection is not treated as a new one. Real selection changes go
 * through selectionChanged to display, and the palette comes from colours and is reapplied
 * whenever the theme's dark setting changes.
 */
#include "Trovalinth_Stagewright/Views/Auxiliary/HelpFAQ.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/HelpTopic.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace stagewright {

namespace {

// A translucent colour laid over an opaque one, as one opaque colour.
QColor over(const QColor& top, const QColor& bottom) {
    // Alpha compositing per channel, giving an opaque result: black at alpha 0.7 over white gives
    // 0 × 0.7 + 1 × 0.3 = 0.3 in each channel, a dark grey.
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

} // namespace

class HelpTopicsModel : public QAbstractTableModel {
public:
    HelpTopicsModel(std::vector<HelpTopic> topics, QObject* parent)
        : QAbstractTableModel(parent), topics_(std::move(topics)) {}

    const std::vector<HelpTopic>& topics() const { return topics_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table, so an item never has children.
        return parent.isValid() ? 0 : int(topics_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        // Rows past the end give no data.
        if (!index.isValid() || index.row() >= rowCount()) return {};
        // The tooltip repeats the cell's text, so an elided cell can be read in full on hover.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        const HelpTopic& topic = topics_[size_t(index.row())];
        // Any column other than the category column shows the topic's title.
        return QString::fromStdString(index.column() == HelpFAQ::categoryColumn ? topic.category
                                                                                : topic.helpTopic);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == HelpFAQ::categoryColumn ? QStringLiteral("Category") : QStringLiteral("Help Topic");
    }

    // Sorts stably by the keys, the first deciding; selected rows move with their topics.
    void sortBy(const std::vector<HelpFAQ::SortKey>& keys) {
        // The C locale's collation is plain code-point order; readers' order needs a real language.
        const QLocale locale =
            QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
        QCollator collator(locale);
        // Case is ignored and runs of digits compare as numbers, so Topic 2 sorts before Topic 10.
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);
        auto text = [](const HelpTopic& topic, HelpFAQ::Column column) {
            return QString::fromStdString(column == HelpFAQ::categoryColumn ? topic.category
                                                                            : topic.helpTopic);
        };
        // Sorting a list of row numbers instead of the topics keeps the old positions known for
        // the remapping below.
        std::vector<size_t> order(topics_.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // The sort is stable, so rows that are equal on every key keep their current order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (const HelpFAQ::SortKey& key : keys) {
                const int c = collator.compare(text(topics_[a], key.column), text(topics_[b], key.column));
                // The first key that tells two rows apart decides, and descending order flips its
                // comparison.
                if (c != 0) return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
            }
            return false;
        });

        // Views are told a layout change is coming before any row moves.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newRow(order.size());
        std::vector<HelpTopic> sorted;
        sorted.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            // newRow maps each old row to its new one: an order of [2, 0, 1] gives newRow[2] = 0,
            // newRow[0] = 1 and newRow[1] = 2.
            newRow[order[i]] = int(i);
            sorted.push_back(std::move(topics_[order[i]]));
        }
        topics_ = std::move(sorted);
        // Persistent indexes still hold their old rows here; each is moved to the row its topic
        // now occupies, which keeps the selection on the same topic.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(this->index(newRow[size_t(index.row())], index.column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    std::vector<HelpTopic> topics_;
};

HelpFAQ::HelpFAQ(std::vector<HelpTopic> helptopics, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Stagewright Help"));
    setMinimumSize(600, 500);
    resize(960, 620);

    model_ = new HelpTopicsModel(std::move(helptopics), this);

    table_ = new QTableView;
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(false); // sorted by sortByColumn() only
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font's height plus 10 pixels.
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 10);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    // The indicator starts on Category ascending, but no sort runs here, so rows keep the order
    // they were given until a header is clicked.
    header->setSortIndicator(categoryColumn, Qt::AscendingOrder);
    // Category is a fixed 100 pixels wide, and the topic column takes the remaining width.
    header->setSectionResizeMode(categoryColumn, QHeaderView::Fixed);
    header->resizeSection(categoryColumn, 100);
    header->setSectionResizeMode(helpTopicColumn, QHeaderView::Stretch);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setMinimumWidth(300);
    table_->setMaximumWidth(650);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        // Any section that is not the category column sorts by the topic column.
        sortByColumn(section == categoryColumn ? categoryColumn : helpTopicColumn);
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HelpFAQ::selectionChanged);

    titleLabel_ = new QLabel;
    titleLabel_->setFont(Theme::font(TextStyle::title, QFont::Bold));
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setWordWrap(true);
    titleLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    answerLabel_ = new QLabel;
    answerLabel_->setFont(Theme::font(TextStyle::title2));
    answerLabel_->setTextFormat(Qt::MarkdownText);
    answerLabel_->setWordWrap(true);
    // Links in an answer open outside the window.
    answerLabel_->setOpenExternalLinks(true);
    answerLabel_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    answerLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addWidget(titleLabel_);
    column->addSpacing(20);
    column->addWidget(answerLabel_);
    column->addStretch(1);

    // The answer is a text to read: the area is a Tab stop whose keys scroll it.
    detail_ = new ScrollArea(ScrollArea::Kind::reading);
    detail_->setWidget(content);
    detail_->setWidgetResizable(true);
    detail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detail_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detail_->setBackgroundRole(QPalette::Base);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->addWidget(table_);
    splitter_->addWidget(detail_);
    // Neither pane can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);
    // The table does not grow with the window, so the answer pane takes any extra width; the
    // starting split of 400 and 560 fills the 960-pixel width set above.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({400, 560});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    applyAppearance(Theme::isDark());
    // Reapplies the palette whenever the theme switches between light and dark.
    connect(&Theme::instance(), &Theme::darkChanged, this, &HelpFAQ::applyAppearance);
}

HelpFAQ::~HelpFAQ() = default;

QPalette HelpFAQ::colours(bool dark) {
    QPalette p = Theme::palette(dark);
    const QColor window = Theme::color(ThemeRole::windowBackground, dark);
    // The table, the pane and the buttons share one opaque backdrop: black at alpha 179 over the
    // window colour in dark mode, and a grey from the theme over it in light mode.
    const QColor back = over(dark ? QColor(0, 0, 0, 179) : Theme::grayColor(0.2), window);
    const QColor text = dark ? QColor(Qt::white) : QColor(0, 0, 0, 128);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(QPalette::All, role, back);
    // Every other row a shade towards the text, as the table's stripes.
    p.setColor(QPalette::All, QPalette::AlternateBase,
               over(dark ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 10), back));
    // Text colours are set for the active and inactive groups only, so disabled text keeps the
    // theme palette's colour; light mode uses half-transparent black.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, text);
    return p;
}

void HelpFAQ::applyAppearance(bool dark) {
    setPalette(colours(dark));
}

const std::vector<HelpTopic>& HelpFAQ::helptopics() const {
    return model_->topics();
}

QString HelpFAQ::answerMarkdown(const std::string& answer) {
    QString text = QString::fromStdString(answer);
    // Two-character backslash-n sequences in the stored text become real line breaks first, so
    // every break, stored either way, is then kept by the line below.
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    // Markdown joins single line breaks into one line; two trailing blanks keep each break.
    text.replace(QLatin1String("\n"), QLatin1String("  \n"));
    return text;
}

void HelpFAQ::sortByColumn(Column column) {
    // Clicking the column that already sorts first only flips its direction. Any other column
    // moves to the front as ascending, its older entry dropped, and the previous keys stay as
    // tie-breakers. After Category then Topic, the keys are Topic ascending and Category
    // ascending, and clicking Topic again makes them Topic descending and Category ascending.
    if (!sortOrder_.empty() && sortOrder_.front().column == column) {
        SortKey& key = sortOrder_.front();
        key.order = key.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        std::erase_if(sortOrder_, [column](const SortKey& key) { return key.column == column; });
        sortOrder_.insert(sortOrder_.begin(), SortKey{column, Qt::AscendingOrder});
    }
    // The indicator shows only the first key.
    table_->horizontalHeader()->setSortIndicator(sortOrder_.front().column, sortOrder_.front().order);
    // The selection moves with its row; that is no new selection.
    restoringSelection_ = true;
    model_->sortBy(sortOrder_);
    restoringSelection_ = false;
}

void HelpFAQ::selectionChanged() {
    if (restoringSelection_) return;
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return; // nothing selected: the last topic stays shown
    const std::vector<HelpTopic>& topics = model_->topics();
    // The selected row's id is looked up again and the first topic with that id is shown, so among
    // topics that share an id, or have none, the first in the current order is displayed.
    const std::optional<platform::UUID> id = topics[size_t(rows.front().row())].id;
    const auto found =
        std::find_if(topics.begin(), topics.end(), [&](const HelpTopic& topic) { return topic.id == id; });
    if (found != topics.end()) display(*found);
}

void HelpFAQ::display(const HelpTopic& topic) {
    // The title is shown as given in a plain-text label, while the answer is converted for
    // Markdown first.
    title_ = QString::fromStdString(topic.helpTopic);
    description_ = answerMarkdown(topic.answer);
    titleLabel_->setText(*title_);
    answerLabel_->setText(description_);
}

} // namespace stagewright
