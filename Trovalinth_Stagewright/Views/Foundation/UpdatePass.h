#pragma once
// The commit engine. Controls write through bindings straight into the values their callers own; what
// happens after a value changed (a validator putting it back, a row committing it to the scene) runs
// here, once per event-loop turn, in one fixed order:
//   1. structure: rows are rebuilt from the new state (keyed rows appear and go);
//   2. validators: a control's own check of an edit made through it, which may put the old value back;
//   3. commit watchers, in registration order.
// Then every control refreshes what it shows.
//
// A watcher keeps the last value it saw and runs only when the value differs from it (sameValue), never
// for the value present when it was registered, and never once its owner is gone. Every write asks for
// a pass; requests coalesce into one pass per turn. A write made during a pass asks for the next one;
// when passes keep changing values loopLimit times in a row the chain stops with one printed line naming
// the watcher. Values changed under an UpdateGuard count as seen. Tests call flush().

#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Views/Foundation/ValueEquality.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace stagewright {

class UpdatePass : public QObject {
    Q_OBJECT
public:
    static constexpr int loopLimit = 16;
    using WatchId = uint64_t;

    // The application's engine (its hooks serve UpdateGuard). Other instances are independent.
    static UpdatePass& shared();

    explicit UpdatePass(QObject* parent = nullptr);
    ~UpdatePass() override;

    // Stage 1: called once now (the first build) and then on every pass, before any value is checked.
    WatchId structure(QObject* owner, std::string name, std::function<void()> rebuild);

    // Stage 2: action(old, new) runs when the value changed; a value it writes back is taken as seen,
    // so its own revert triggers nothing.
    template <class Getter, class Action>
    WatchId validate(QObject* owner, std::string name, Getter get, Action action) {
        return add(
            makeValueEntry(Stage::validate, owner, std::move(name), std::move(get), std::move(action)));
    }

    // Stage 3: action(old, new) runs when the value changed.
    template <class Getter, class Action>
    WatchId watch(QObject* owner, std::string name, Getter get, Action action) {
        return add(makeValueEntry(Stage::commit, owner, std::move(name), std::move(get), std::move(action)));
    }

    // After the three stages, on every pass (guarded changes included): a control refreshes what it shows.
    // Not called now: a control shows its first state itself.
    WatchId present(QObject* owner, std::function<void()> refresh);

    // Entries end with their owner; these end them earlier.
    void remove(WatchId id);
    // Every entry of the object and of all its descendants (a row about to go stays silent at once).
    void release(QObject* root);

    // Asks for a pass in the next event-loop turn.
    void request();
    // Runs the pending passes now.
    void flush();

    bool isPending() const { return pending_; }
    bool isRunning() const { return running_; }
    bool isGuarded() const { return guardDepth_ > 0; }
    size_t entryCount() const;

    // UpdateGuard's two halves. Opening the outermost guard outside a pass first runs the pending passes.
    void beginGuard();
    void endGuard();

    // Every emission of the signal asks for a pass (a model's change signal).
    template <class Sender, class Signal>
    QMetaObject::Connection follow(const Sender* sender, Signal signal) {
        return connect(sender, signal, this, [this] { request(); });
    }

private:
    enum class Stage { structure, validate, commit, present };

    struct Entry {
        virtual ~Entry() = default;
        // Runs the entry when its value changed; true when it ran.
        virtual bool poll() = 0;
        virtual void snapshot() {}
        virtual void takeGuardedAsSeen() {}
        virtual void takeCurrentAsSeen() {}

        Stage stage = Stage::commit;
        std::string name;
        QObject* owner = nullptr;
        WatchId id = 0;
        bool alive = true;
    };

    template <class T> struct ValueEntry final : Entry {
        std::function<T()> get;
        std::function<void(const T&, const T&)> action;
        T last;
        std::optional<T> guardBase;

        ValueEntry(std::function<T()> g, std::function<void(const T&, const T&)> a)
            : get(std::move(g)), action(std::move(a)), last(get()) {}

        bool poll() override {
            T now = get();
            if (sameValue(now, last)) return false;
            T old = std::exchange(last, now);
            action(old, now);
            if (stage == Stage::validate && alive) last = get();
            return true;
        }
        void snapshot() override { guardBase = get(); }
        void takeGuardedAsSeen() override {
            if (!guardBase) return;
            T now = get();
            if (!sameValue(now, *guardBase)) last = std::move(now);
            guardBase.reset();
        }
        void takeCurrentAsSeen() override { last = get(); }
    };

    struct CallbackEntry final : Entry {
        std::function<void()> call;
        bool poll() override {
            call();
            return false;
        }
    };

    template <class Getter, class Action>
    static std::unique_ptr<Entry> makeValueEntry(Stage stage, QObject* owner, std::string name, Getter get,
                                                 Action action) {
        using T = std::decay_t<std::invoke_result_t<Getter&>>;
        auto entry = std::make_unique<ValueEntry<T>>(
            std::function<T()>(std::move(get)), std::function<void(const T&, const T&)>(std::move(action)));
        entry->stage = stage;
        entry->owner = owner;
        entry->name = std::move(name);
        return entry;
    }

    WatchId add(std::unique_ptr<Entry> entry);
    std::vector<std::unique_ptr<Entry>>& listFor(Stage stage);
    void ownerDestroyed(QObject* owner);
    void kill(Entry& entry);
    void compact();
    void schedule();
    void runScheduled();
    // One pass; returns the name of the last validator or watcher that ran, if any ran.
    std::optional<std::string> runPass();
    // Runs one pending pass with the loop guard; false when nothing is pending any more.
    bool step();

    std::vector<std::unique_ptr<Entry>> structure_, validators_, commits_, presents_;
    std::unordered_map<QObject*, std::vector<Entry*>> byOwner_;
    std::unordered_map<WatchId, Entry*> byId_;
    WatchId nextId_ = 1;
    size_t dead_ = 0;
    bool pending_ = false;
    bool scheduled_ = false;
    bool running_ = false;
    bool requestedDuringPass_ = false;
    bool chained_ = false;
    int chain_ = 0;
    int guardDepth_ = 0;
};

} // namespace stagewright
