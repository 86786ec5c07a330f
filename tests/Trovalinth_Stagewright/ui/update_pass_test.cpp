// The commit engine: when watchers run, in which order, and what never makes them run.
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/KeyedRows.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include "platform/foundation/output.h"
#include "ui_support.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace stagewright;
using stagewright::test::flush;

namespace {

struct Call {
    std::string who;
    double oldValue;
    double newValue;
    friend bool operator==(const Call&, const Call&) = default;
};

struct Item {
    int key;
    double value;
};

class UpdatePassTest : public ::testing::Test {
protected:
    void SetUp() override { flush(); }
    void TearDown() override { flush(); }
    UpdatePass& pass = UpdatePass::shared();
    QObject owner;
    std::vector<Call> calls;

    auto recorder(std::string who) {
        return [this, who](double o, double n) { calls.push_back({who, o, n}); };
    }
};

TEST_F(UpdatePassTest, InitialValueNeverFiresAndWritesInOneTurnCoalesce) {
    auto value = Binding<double>::state(1);
    pass.watch(
        &owner, "w", [value] { return value.get(); }, recorder("w"));
    flush();
    EXPECT_TRUE(calls.empty()) << "the value present at registration is seen, not changed";

    // Three writes before the turn ends: one call, from the first old value to the last new one.
    value.set(2);
    value.set(3);
    value.set(4);
    EXPECT_TRUE(calls.empty()) << "nothing runs before the pass";
    flush();
    EXPECT_EQ(calls, (std::vector<Call>{{"w", 1, 4}}));

    // Back and forth within one turn is no change.
    value.set(5);
    value.set(4);
    flush();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(UpdatePassTest, OnePassPerEventLoopTurn) {
    auto value = Binding<double>::state(0);
    int passes = 0;
    pass.present(&owner, [&] { ++passes; });
    for (int i = 1; i <= 5; ++i)
        value.set(i);
    EXPECT_TRUE(pass.isPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(pass.isPending());
}

TEST_F(UpdatePassTest, ListsCompareElementByElementAndNaNIsNoChange) {
    auto list = Binding<std::vector<std::string>>::state({"a", "b"});
    auto number = Binding<double>::state(std::nan(""));
    int listCalls = 0, numberCalls = 0;
    pass.watch(
        &owner, "list", [list] { return list.get(); }, [&](const auto&, const auto&) { ++listCalls; });
    pass.watch(
        &owner, "number", [number] { return number.get(); }, [&](double, double) { ++numberCalls; });

    list.set({"a", "b"}); // a new list, equal element by element
    number.set(std::nan(""));
    flush();
    EXPECT_EQ(listCalls, 0);
    EXPECT_EQ(numberCalls, 0) << "a NaN must not look changed on every pass";

    list.set({"a", "c"});
    flush();
    list.set({"a", "c", "d"});
    flush();
    EXPECT_EQ(listCalls, 2);
}

TEST_F(UpdatePassTest, StagesRunInOrderAndCommitsInRegistrationOrder) {
    auto value = Binding<double>::state(0);
    std::vector<std::string> order;
    // Registered in the reverse of the stage order on purpose.
    pass.watch(
        &owner, "commit1", [value] { return value.get(); },
        [&](double, double) { order.push_back("commit1"); });
    pass.validate(
        &owner, "validator", [value] { return value.get(); },
        [&](double, double) { order.push_back("validator"); });
    pass.watch(
        &owner, "commit2", [value] { return value.get(); },
        [&](double, double) { order.push_back("commit2"); });
    pass.structure(&owner, "structure", [&] { order.push_back("structure"); });
    EXPECT_EQ(order, (std::vector<std::string>{"structure"}))
        << "the structure is built once at registration";
    order.clear();
    value.set(1);
    flush();
    EXPECT_EQ(order, (std::vector<std::string>{"structure", "validator", "commit1", "commit2"}));
}

TEST_F(UpdatePassTest, ValidatorRevertKeepsCommitsSilentAndIsNotCheckedAgain) {
    auto value = Binding<double>::state(0.5);
    int validations = 0;
    pass.validate(
        &owner, "range", [value] { return value.get(); },
        [&](double oldValue, double newValue) {
            ++validations;
            if (newValue > 1) value.set(oldValue);
        });
    pass.watch(
        &owner, "commit", [value] { return value.get(); }, recorder("commit"));

    value.set(5);
    flush();
    EXPECT_EQ(value.get(), 0.5);
    EXPECT_TRUE(calls.empty()) << "a refused value never commits";
    EXPECT_EQ(validations, 1) << "the validator's own revert is no new change";

    value.set(0.75);
    flush();
    EXPECT_EQ(calls, (std::vector<Call>{{"commit", 0.5, 0.75}}));
}

TEST_F(UpdatePassTest, ChangesUnderTheGuardAreSeenAndEarlierEditsCommitFirst) {
    auto value = Binding<double>::state(1);
    pass.watch(
        &owner, "commit", [value] { return value.get(); }, recorder("commit"));
    int validations = 0;
    pass.validate(
        &owner, "v", [value] { return value.get(); }, [&](double, double) { ++validations; });

    {
        UpdateGuard guard; // the scene selecting another element
        value.set(7);
    }
    flush();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(validations, 0);

    // An edit made through a control in the same turn as a selection commits before the selection,
    // to the element it was made for.
    value.set(8);
    {
        UpdateGuard guard;
        EXPECT_EQ(calls, (std::vector<Call>{{"commit", 7, 8}}));
        value.set(2);
    }
    flush();
    EXPECT_EQ(calls.size(), 1u);

    // Nested guards: only the outermost one settles what was seen.
    {
        UpdateGuard outer;
        {
            UpdateGuard inner;
            value.set(3);
        }
        value.set(4);
    }
    flush();
    EXPECT_EQ(calls.size(), 1u);
    value.set(5);
    flush();
    EXPECT_EQ(calls.back(), (Call{"commit", 4, 5}));
}

TEST_F(UpdatePassTest, WatchersEndWithTheirOwner) {
    auto value = Binding<double>::state(0);
    auto row = std::make_unique<QObject>();
    pass.watch(
        row.get(), "row", [value] { return value.get(); }, recorder("row"));
    pass.watch(
        &owner, "kept", [value] { return value.get(); }, recorder("kept"));
    const size_t before = pass.entryCount();
    value.set(1);
    row.reset();
    flush();
    EXPECT_EQ(calls, (std::vector<Call>{{"kept", 0, 1}}));
    EXPECT_EQ(pass.entryCount(), before - 1);
}

TEST_F(UpdatePassTest, RowsRemovedByTheStructureStageStaySilentAndNewRowsStartFromTheirValue) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto items = Binding<std::vector<Item>>::state({{1, 10}, {2, 20}});
    KeyedRows<int> rows(layout, [&](const int& key) {
        auto* row = new QWidget(&host);
        pass.watch(
            row, "row " + std::to_string(key),
            [items, key] {
                for (const Item& i : items.get())
                    if (i.key == key) return i.value;
                return -1.0;
            },
            recorder("row " + std::to_string(key)));
        return row;
    });
    pass.structure(&host, "rows", [&] {
        std::vector<int> keys;
        for (const Item& i : items.get())
            keys.push_back(i.key);
        rows.sync(keys);
    });
    flush();
    ASSERT_EQ(rows.size(), 2u);
    QWidget* kept = rows.row(1);

    // Row 2 goes while its value changes, row 3 appears with a value of its own, row 1's value changes.
    items.set({{1, 11}, {3, 30}});
    flush();
    EXPECT_EQ(calls, (std::vector<Call>{{"row 1", 10, 11}}));
    EXPECT_EQ(rows.keys(), (std::vector<int>{1, 3}));
    EXPECT_EQ(rows.row(1), kept) << "a row whose key stays keeps its widget";
    EXPECT_EQ(layout->indexOf(rows.row(3)), 1);

    items.set({{3, 31}, {1, 11}});
    flush();
    EXPECT_EQ(calls.back(), (Call{"row 3", 30, 31}));
    EXPECT_EQ(layout->indexOf(rows.row(3)), 0) << "rows follow the order of the keys";
}

// Keyed rows over a series of lists: only new keys make rows, a key that stays keeps its widget (a key
// listed twice has a row for each listing, taken in order), rows that go are hidden and deleted, and the
// layout holds the rows in the keys' order between the items before and after them, laid out at once.
TEST_F(UpdatePassTest, KeyedRowsFollowAddsRemovesRenamesAndReordersByKey) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* header = new QWidget(&host);
    header->setFixedHeight(10);
    layout->addWidget(header);
    std::vector<std::string> made;
    KeyedRows<std::string> rows(
        layout,
        [&](const std::string& key) {
            made.push_back(key);
            auto* row = new QWidget(&host);
            row->setFixedSize(20, 10);
            return row;
        },
        1, Qt::AlignRight);
    layout->addStretch(1);
    host.resize(100, 400);
    host.show();

    using Keys = std::vector<std::string>;
    const struct {
        const char* what;
        Keys keys;
        Keys made; // the rows this list makes
    } steps[] = {
        {"the first list", {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {"the same list", {"a", "b", "c", "d"}, {}},
        {"added at both ends and inside", {"x", "a", "b", "y", "c", "d", "z"}, {"x", "y", "z"}},
        {"removed", {"a", "y", "d"}, {}},
        {"renamed: a new key is a new row", {"a", "y2", "d"}, {"y2"}},
        {"reversed", {"d", "y2", "a"}, {}},
        {"a key listed twice", {"d", "a", "d", "y2"}, {"d"}},
        {"both listings moved", {"d", "y2", "d", "a"}, {}},
        {"listed once again", {"a", "d"}, {}},
        {"emptied", {}, {}},
        {"filled again", {"a", "b"}, {"a", "b"}},
    };
    std::vector<std::pair<std::string, QPointer<QWidget>>> before;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        made.clear();
        rows.sync(step.keys);
        EXPECT_EQ(made, step.made);
        EXPECT_EQ(rows.keys(), step.keys);
        const std::vector<QWidget*> widgets = rows.widgets();
        ASSERT_EQ(widgets.size(), step.keys.size());

        // The n-th listing of a key keeps the widget of its n-th listing before, when there was one.
        std::vector<QWidget*> reused;
        for (size_t i = 0; i < step.keys.size(); ++i) {
            const auto n = std::count(step.keys.begin(), step.keys.begin() + long(i), step.keys[i]);
            QWidget* old = nullptr;
            long seen = 0;
            for (const auto& [key, widget] : before)
                if (key == step.keys[i] && seen++ == n) old = widget;
            if (old) {
                EXPECT_EQ(widgets[i], old) << step.keys[i];
                reused.push_back(old);
            }
            // row() gives a key's first row.
            EXPECT_EQ(rows.row(step.keys[i]),
                      widgets[size_t(std::find(step.keys.begin(), step.keys.end(), step.keys[i]) -
                                     step.keys.begin())]);
        }
        EXPECT_EQ(rows.row("none of them"), nullptr);

        // The layout: the header, the rows in order with their alignment, the stretch; laid out already.
        ASSERT_EQ(layout->count(), int(step.keys.size()) + 2);
        EXPECT_EQ(layout->itemAt(0)->widget(), header);
        EXPECT_NE(layout->itemAt(layout->count() - 1)->spacerItem(), nullptr);
        for (size_t i = 0; i < widgets.size(); ++i) {
            QLayoutItem* item = layout->itemAt(1 + int(i));
            EXPECT_EQ(item->widget(), widgets[i]) << i;
            EXPECT_EQ(item->alignment(), Qt::AlignRight);
            EXPECT_TRUE(widgets[i]->isVisible());
            EXPECT_EQ(widgets[i]->y(), 12 + int(i) * 12) << i;
        }

        // The rows whose listing went are hidden at once and deleted in the next turn.
        std::vector<QPointer<QWidget>> gone;
        for (const auto& [key, widget] : before)
            if (widget && std::find(reused.begin(), reused.end(), widget.data()) == reused.end()) {
                EXPECT_FALSE(widget->isVisible()) << key;
                gone.push_back(widget);
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget>& widget : gone)
            EXPECT_TRUE(widget.isNull());

        before.clear();
        for (size_t i = 0; i < widgets.size(); ++i)
            before.emplace_back(step.keys[i], widgets[i]);
    }

    // A row recreated: a new widget in the old one's place.
    QPointer<QWidget> old = rows.row("b");
    rows.recreate("b");
    EXPECT_NE(rows.row("b"), old.data());
    EXPECT_EQ(layout->indexOf(rows.row("b")), 2);
    EXPECT_EQ(layout->count(), 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(UpdatePassTest, WritesInsideAPassAskForTheNextTurn) {
    auto a = Binding<double>::state(0);
    auto b = Binding<double>::state(0);
    // a's watcher writes b, whose watcher was registered first: it sees the change on the next pass.
    pass.watch(
        &owner, "b", [b] { return b.get(); }, recorder("b"));
    pass.watch(
        &owner, "a", [a] { return a.get(); }, [&](double, double n) { b.set(n * 10); });
    a.set(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(pass.isPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<Call>{{"b", 0, 10}}));
}

TEST_F(UpdatePassTest, LoopGuardStopsAPingPongWithOneLine) {
    auto a = Binding<double>::state(0);
    int runs = 0;
    // Each run changes the value it watches: it would ask for passes for ever.
    pass.watch(
        &owner, "ping-pong", [a] { return a.get(); },
        [&](double, double n) {
            ++runs;
            a.set(n + 1);
        });
    platform::CapturedOutput output;
    a.set(1);
    flush();
    EXPECT_EQ(runs, UpdatePass::loopLimit);
    ASSERT_EQ(output.lines().size(), 1u);
    EXPECT_NE(output.lines()[0].find("ping-pong"), std::string::npos) << output.lines()[0];
    EXPECT_FALSE(pass.isPending());

    // The engine keeps working afterwards: an unrelated request finds nothing left to run.
    pass.request();
    flush();
    EXPECT_EQ(runs, UpdatePass::loopLimit);
}

TEST_F(UpdatePassTest, BindingsOnMembersWriteTheWholeValue) {
    struct Pair {
        double x = 1, y = 2;
    };
    auto whole = Binding<Pair>::state({});
    Binding<double> y = whole.member(&Pair::y);
    y.set(5);
    EXPECT_EQ(whole.get().x, 1);
    EXPECT_EQ(whole.get().y, 5);
    EXPECT_TRUE(pass.isPending()) << "a write through a member binding asks for a pass too";
}

} // namespace
