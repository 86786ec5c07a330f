#pragma once
// Rows kept by key in a box layout, rebuilt from the state during the structure stage of a pass: a
// row whose key appears is created, a row whose key went is released at once (its watchers stay
// silent from then on) and deleted, and the rest keep their widget, and with it their own state, in the
// order of the keys. A row is recreated (its state reset) by giving it a new key, or with recreate().
//
// Rows are found by key through a hash index, and a sync moves the layout's items in one sweep, so a
// list of tens of thousands of rows is built, reordered and looked up in time proportional to its
// length. A key listed twice has a row for each time it is listed; row() gives the first.

#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace stagewright {

template <class Key, class Hash = std::hash<Key>> class KeyedRows {
public:
    // Makes the row of a key; a sync calls it for the new keys in the order of its list.
    using Factory = std::function<QWidget*(const Key&)>;

    // Rows go into the layout from the index on (items before it are left alone), each with the
    // alignment given.
    KeyedRows(QBoxLayout* layout, Factory make, int firstIndex = 0, Qt::Alignment alignment = {})
        : layout_(layout), make_(std::move(make)), first_(firstIndex), alignment_(alignment) {}
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;

    void sync(const std::vector<Key>& keys) {
        // Each key takes the first row of its key that no earlier key took.
        std::vector<Row> old = std::move(rows_);
        rows_.clear();
        std::unordered_map<Key, size_t, Hash> next = std::move(index_);
        index_.clear();
        std::vector<size_t> taken(keys.size(), npos);
        std::vector<bool> kept(old.size(), false);
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto it = next.find(keys[i]);
            if (it == next.end() || it->second == npos) continue;
            taken[i] = it->second;
            kept[it->second] = true;
            it->second = old[it->second].nextSame;
        }
        // Rows whose key went (or that a key listed fewer times left over) are released first.
        std::unordered_set<QWidget*> before;
        before.reserve(old.size());
        bool dropped = false;
        for (size_t j = 0; j < old.size(); ++j) {
            QWidget* w = old[j].widget;
            if (!w) continue;
            before.insert(w);
            if (!kept[j]) {
                drop(w);
                dropped = true;
            }
        }
        // Then every row in the order of the keys, the new ones made.
        rows_.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            if (taken[i] != npos)
                rows_.push_back({keys[i], std::move(old[taken[i]].widget), npos});
            else
                rows_.push_back({keys[i], QPointer<QWidget>(make_(keys[i])), npos});
        }
        reindex();
        place(before, dropped);
    }

    // A new row in place of the key's row (its state starts afresh).
    void recreate(const Key& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return;
        Row& r = rows_[it->second];
        // Where the old row stands among the layout's items: rows before it that have a widget.
        int index = first_;
        for (size_t i = 0; i < it->second; ++i)
            if (rows_[i].widget) ++index;
        if (QWidget* w = r.widget) {
            if (layout_->indexOf(w) >= 0) delete layout_->takeAt(layout_->indexOf(w));
            drop(w);
        }
        r.widget = make_(key);
        if (r.widget) layout_->insertWidget(index, r.widget, 0, alignment_);
    }

    QWidget* row(const Key& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : rows_[it->second].widget.data();
    }
    size_t size() const { return rows_.size(); }
    std::vector<Key> keys() const {
        std::vector<Key> k;
        k.reserve(rows_.size());
        for (const auto& r : rows_)
            k.push_back(r.key);
        return k;
    }
    // The rows' widgets in the order of the keys (a row whose widget is gone is left out).
    std::vector<QWidget*> widgets() const {
        std::vector<QWidget*> w;
        w.reserve(rows_.size());
        for (const auto& r : rows_)
            if (r.widget) w.push_back(r.widget);
        return w;
    }

private:
    static constexpr size_t npos = std::numeric_limits<size_t>::max();

    struct Row {
        Key key;
        QPointer<QWidget> widget;
        size_t nextSame; // the next row of the same key, or npos
    };

    void reindex() {
        index_.reserve(rows_.size());
        for (size_t i = rows_.size(); i-- > 0;) {
            const auto [it, inserted] = index_.try_emplace(rows_[i].key, i);
            rows_[i].nextSame = inserted ? npos : it->second;
            it->second = i;
        }
    }

    // A row's widget leaves the pass and the screen at once and is deleted in the next turn; its layout
    // item is taken out by place().
    void drop(QWidget* w) {
        if (!w) return;
        UpdatePass::shared().release(w);
        w->hide();
        w->deleteLater();
    }

    // Puts the rows' widgets into the layout from first_ on, in order, where the rows' old items were
    // (`before`: the widgets the rows had; `dropped`: some of them went). Items of the layout that are
    // not rows keep their order after the rows. Items are moved, not removed and added again: taking a
    // widget out by name and adding it back each scan the whole layout. The layout is laid out once,
    // at the end.
    void place(const std::unordered_set<QWidget*>& before, bool dropped) {
        const std::vector<QWidget*> want = widgets();
        // The rows that already stand where they belong.
        size_t same = 0;
        while (same < want.size()) {
            QLayoutItem* item = layout_->itemAt(first_ + static_cast<int>(same));
            if (!item || item->widget() != want[same]) break;
            ++same;
        }
        if (same < want.size() || dropped) {
            // The items from the first row out of place on, taken from the end (which moves nothing).
            struct Taken {
                QLayoutItem* item;
                int stretch;
            };
            const int from = first_ + static_cast<int>(same);
            std::vector<Taken> tail;
            for (int i = layout_->count() - 1; i >= from; --i) {
                const int stretch = layout_->stretch(i);
                tail.push_back({layout_->takeAt(i), stretch});
            }
            std::unordered_map<QWidget*, Taken> rowItems;
            std::vector<Taken> others; // in the layout's order
            for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
                QWidget* w = it->item->widget();
                if (w && before.count(w) > 0)
                    rowItems.emplace(w, *it);
                else
                    others.push_back(*it);
            }
            for (size_t i = same; i < want.size(); ++i) {
                const auto found = rowItems.find(want[i]);
                if (found == rowItems.end()) {
                    layout_->insertWidget(-1, want[i], 0, alignment_);
                    continue;
                }
                layout_->addItem(found->second.item);
                layout_->setStretch(layout_->count() - 1, found->second.stretch);
                rowItems.erase(found);
            }
            for (auto& gone : rowItems) // the dropped rows' items; their widgets go by deleteLater
                delete gone.second.item;
            for (const Taken& t : others) {
                if (QLayout* sub = t.item->layout()) {
                    layout_->addLayout(sub, t.stretch); // taking it out let go of it
                } else {
                    layout_->addItem(t.item);
                    layout_->setStretch(layout_->count() - 1, t.stretch);
                }
            }
        }
        for (QWidget* w : want)
            if (w->isHidden()) w->show();
        // Laid out at once (the rows' own layouts first, as their requests were posted), so the rows
        // stand where they belong when the pass ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    QBoxLayout* layout_;
    Factory make_;
    int first_;
    Qt::Alignment alignment_;
    std::vector<Row> rows_;
    // Each key's first row (the others follow through Row::nextSame).
    std::unordered_map<Key, size_t, Hash> index_;
};

} // namespace stagewright
