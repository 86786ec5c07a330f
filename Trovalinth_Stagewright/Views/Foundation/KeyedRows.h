#pragma once
// Rows kept by key in a box layout, rebuilt from the state during the structure stage of a pass: a
// row whose key appears is created, a row whose key went is released at once (its watchers stay
// silent from then on) and deleted, and the rest keep their widget, and with it their own state, in the
// order of the keys. A row is recreated (its state reset) by giving it a new key, or with recreate().

#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace stagewright {

template <class Key> class KeyedRows {
public:
    using Factory = std::function<QWidget*(const Key&)>;

    // Rows go into the layout from the index on (items before it are left alone).
    KeyedRows(QBoxLayout* layout, Factory make, int firstIndex = 0)
        : layout_(layout), make_(std::move(make)), first_(firstIndex) {}
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;

    void sync(const std::vector<Key>& keys) {
        // Rows whose key went.
        for (auto it = rows_.begin(); it != rows_.end();) {
            if (std::find(keys.begin(), keys.end(), it->first) == keys.end()) {
                drop(it->second);
                it = rows_.erase(it);
            } else {
                ++it;
            }
        }
        // New rows, and every row in the order of the keys.
        std::vector<std::pair<Key, QPointer<QWidget>>> ordered;
        ordered.reserve(keys.size());
        for (const Key& key : keys) {
            auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == key; });
            if (it != rows_.end()) {
                ordered.push_back(std::move(*it));
                rows_.erase(it);
            } else {
                ordered.emplace_back(key, make_(key));
            }
        }
        for (auto& rest : rows_) // a key listed twice keeps one row
            drop(rest.second);
        rows_ = std::move(ordered);
        for (size_t i = 0; i < rows_.size(); ++i) {
            QWidget* w = rows_[i].second;
            if (!w) continue;
            const int want = first_ + static_cast<int>(i);
            if (layout_->indexOf(w) != want) {
                layout_->removeWidget(w);
                layout_->insertWidget(want, w);
            }
            w->show();
        }
    }

    // A new row in place of the key's row (its state starts afresh).
    void recreate(const Key& key) {
        auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == key; });
        if (it == rows_.end()) return;
        const int index = first_ + static_cast<int>(it - rows_.begin());
        drop(it->second);
        it->second = make_(key);
        if (it->second) layout_->insertWidget(index, it->second);
    }

    QWidget* row(const Key& key) const {
        auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == key; });
        return it == rows_.end() ? nullptr : it->second.data();
    }
    size_t size() const { return rows_.size(); }
    std::vector<Key> keys() const {
        std::vector<Key> k;
        for (const auto& r : rows_)
            k.push_back(r.first);
        return k;
    }

private:
    void drop(QWidget* w) {
        if (!w) return;
        UpdatePass::shared().release(w);
        w->hide();
        layout_->removeWidget(w);
        w->deleteLater();
    }

    QBoxLayout* layout_;
    Factory make_;
    int first_;
    std::vector<std::pair<Key, QPointer<QWidget>>> rows_;
};

} // namespace stagewright
