#pragma once
// The sections a collapsible property list shows now, in order, each with its widget (a widget that
// offers header(): a SectionHeader, or a plain title for a section that does not collapse).

#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QBoxLayout>

#include <utility>
#include <vector>

namespace stagewright {

template <class S, class W> class SectionTable {
public:
    void add(S section, W* widget) { entries_.emplace_back(section, widget); }
    const std::vector<std::pair<S, W*>>& entries() const { return entries_; }

    std::vector<S> sections() const {
        std::vector<S> out;
        out.reserve(entries_.size());
        for (const auto& entry : entries_)
            out.push_back(entry.first);
        return out;
    }
    W* widget(S section) const {
        for (const auto& [shown, widget] : entries_)
            if (shown == section) return widget;
        return nullptr;
    }
    QWidget* header(S section) const {
        const W* shown = widget(section);
        return shown ? shown->header() : nullptr;
    }
    SectionHeader* sectionHeader(S section) const { return qobject_cast<SectionHeader*>(header(section)); }

    // Takes every section out of the column: its watchers end at once, the widget goes when the event
    // loop is back.
    void clear(QBoxLayout* column) {
        for (auto& [section, widget] : entries_) {
            UpdatePass::shared().release(widget);
            widget->hide();
            column->removeWidget(widget);
            widget->deleteLater();
        }
        entries_.clear();
    }

private:
    std::vector<std::pair<S, W*>> entries_;
};

} // namespace stagewright
