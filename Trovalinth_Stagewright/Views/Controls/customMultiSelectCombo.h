#pragma once
// The multi-select controls. The dropdown (MultiSelectDropdown, with its popover list SelectionView,
// and MultiSelectDropdownArrayBinding for callers that keep their choice as a list) edits a set of
// caller-given options; the combo (customMultiSelectCombo) edits a list of actionType values in the
// order they were chosen.

#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace stagewright {

class TextLabel;

// --- the dropdown, over option indices (the typed layer below supplies the values)

class MultiSelectDropdownBase;

// The popover's list: an optional search field over one row per option (in option order, filtered by
// the search text), each toggling its option; a check mark shows what is chosen.
class SelectionView : public QWidget {
    Q_OBJECT
public:
    SelectionView(MultiSelectDropdownBase& dropdown, bool showsSearch, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    // The option index of each row shown, top to bottom.
    std::vector<int> shownOptions() const;
    QAbstractButton* rowButton(int option) const;
    void refresh();

private:
    void rebuild();

    MultiSelectDropdownBase& dropdown_;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    std::vector<std::pair<int, QAbstractButton*>> buttons_;
    std::vector<int> shown_;
};

class MultiSelectDropdownBase : public QWidget {
    Q_OBJECT
public:
    ~MultiSelectDropdownBase() override;

    QString title() const { return title_; }
    QString placeholder() const { return placeholder_; }
    bool showsSearch() const { return showsSearch_; }
    QSize popoverSize() const { return popoverSize_; }
    bool isPresented() const { return isPresented_; }
    void setIsPresented(bool presented);
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);

    // The button's text: the placeholder when nothing is chosen, else the labels of the chosen options
    // (in option order) joined by ", ", or their count and " selected" when there are more than two.
    QString summary() const;
    // The options shown for the search text: those whose label contains it (case-insensitive, in the
    // user's locale) while searching is on and the text is not empty, else all; in option order.
    std::vector<int> filteredOptions() const;

    virtual int optionCount() const = 0;
    virtual QString optionLabel(int option) const = 0;
    virtual bool isChosen(int option) const = 0;
    virtual bool selectionIsEmpty() const = 0;
    // Inserts or removes the option and writes the new set at once.
    virtual void toggle(int option) = 0;

    QAbstractButton* button() const { return button_; }
    TextLabel* summaryLabel() const { return summary_; }
    Popover* popover() const { return popover_; }
    // The popover's list of options, built when it is first needed (most dropdowns are never opened).
    SelectionView* selectionView();

protected:
    MultiSelectDropdownBase(const QString& title, const QString& placeholder, bool isDark, bool showsSearch,
                            QSize popoverSize, QWidget* parent);
    // Builds the row (call once the typed layer is ready).
    void build();
    void refresh();

private:
    QString title_;
    QString placeholder_;
    bool isDark_;
    bool showsSearch_;
    QSize popoverSize_;
    bool isPresented_ = false;
    QString searchText_;
    QAbstractButton* button_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    TextLabel* summary_ = nullptr;
    Popover* popover_ = nullptr;
    SelectionView* selection_ = nullptr;
};

// The dropdown over a set of values of any ordered type.
template <class T> class MultiSelectDropdown : public MultiSelectDropdownBase {
public:
    MultiSelectDropdown(const QString& title, const QString& placeholder, std::vector<T> options,
                        std::function<QString(const T&)> label, bool isDark, Binding<std::set<T>> selection,
                        bool showsSearch, QSize popoverSize, QWidget* parent = nullptr)
        : MultiSelectDropdownBase(title, placeholder, isDark, showsSearch, popoverSize, parent),
          options_(std::move(options)), label_(std::move(label)), selection_(std::move(selection)) {
        build();
    }

    const std::vector<T>& options() const { return options_; }
    int optionCount() const override { return static_cast<int>(options_.size()); }
    QString optionLabel(int option) const override { return label_(options_[static_cast<size_t>(option)]); }
    bool isChosen(int option) const override {
        return selection_.get().count(options_[static_cast<size_t>(option)]) > 0;
    }
    bool selectionIsEmpty() const override { return selection_.get().empty(); }
    void toggle(int option) override {
        std::set<T> set = selection_.get();
        const T& value = options_[static_cast<size_t>(option)];
        if (!set.erase(value)) set.insert(value);
        selection_.set(set);
        refresh();
    }

private:
    std::vector<T> options_;
    std::function<QString(const T&)> label_;
    Binding<std::set<T>> selection_;
};

// The set of a list (order and duplicates lost), and a set written back as the options it holds, in
// option order (an option listed twice is written twice; values that are no option are dropped).
template <class T>
Binding<std::set<T>> arrayToSetBinding(Binding<std::vector<T>> array, std::vector<T> options) {
    return Binding<std::set<T>>(
        [array] {
            const std::vector<T> list = array.get();
            return std::set<T>(list.begin(), list.end());
        },
        [array, options](const std::set<T>& set) {
            std::vector<T> out;
            for (const T& option : options)
                if (set.count(option)) out.push_back(option);
            array.set(out);
        });
}

// The dropdown for a caller that keeps its choice as a list.
template <class T> class MultiSelectDropdownArrayBinding : public MultiSelectDropdown<T> {
public:
    MultiSelectDropdownArrayBinding(const QString& title, const QString& placeholder, std::vector<T> options,
                                    std::function<QString(const T&)> label,
                                    Binding<std::vector<T>> selectionArray, bool showsSearch,
                                    QSize popoverSize, bool isDark, QWidget* parent = nullptr)
        : MultiSelectDropdown<T>(title, placeholder, options, std::move(label), isDark,
                                 arrayToSetBinding(std::move(selectionArray), options), showsSearch,
                                 popoverSize, parent) {}
};

// --- the combo

class ComboRow;

class customMultiSelectCombo : public QWidget {
    Q_OBJECT
public:
    customMultiSelectCombo(SceneSettings& sceneSettings, const QString& label,
                           Binding<std::vector<actionType>> values, QWidget* parent = nullptr);
    ~customMultiSelectCombo() override;

    // The actionType cases in the popover's order: sorted by case name.
    static std::vector<actionType> sortedCases();
    // Removes every occurrence of the case, or appends it.
    void toggle(actionType value);
    // The button's text (the values' names joined by ",").
    QString text() const;
    const QString& hoverItemSelected() const { return hoverItemSelected_; }
    bool showingItemPopover() const { return showing_; }
    void setShowingItemPopover(bool showing);

    QAbstractButton* button() const { return button_; }
    Popover* popover() const { return popover_; }
    // The popover's row of a case (nullptr while the popover was never opened).
    QWidget* row(actionType value) const;

    // Posted to the next event-loop turn by the rows.
    void hoverEntered(ComboRow* row, const QString& name);
    void hoverLeft(ComboRow* row);

private:
    void refresh();
    void buildList();

    SceneSettings& settings_;
    Binding<std::vector<actionType>> values_;
    QString hoverItemSelected_;
    bool showing_ = false;
    QAbstractButton* button_ = nullptr;
    TextLabel* buttonText_ = nullptr;
    QWidget* badge_ = nullptr;
    Popover* popover_ = nullptr;
    QWidget* list_ = nullptr;
    std::vector<std::pair<actionType, ComboRow*>> rows_;
};

} // namespace stagewright
