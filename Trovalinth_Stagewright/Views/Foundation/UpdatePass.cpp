/*
 * Runs registered entries in staged passes after model writes. Entries sit in one list per stage,
 * in registration order, and are also indexed by id and by owner. Removal only marks an entry
 * dead, and compact frees it between passes. A request sets pending_ and queues at most one
 * zero-delay timer; each turn runs one pass through step, which counts chained passes against
 * loopLimit. The shared instance receives UpdateGuard's begin and end hooks, which snapshot the
 * value entries and later take guarded changes as seen.
 */
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include "platform/foundation/output.h"

#include <QTimer>

#include <algorithm>

namespace stagewright {

UpdatePass& UpdatePass::shared() {
    // Lives for the whole run, like the model it serves.
    static UpdatePass* const engine = [] {
        auto* pass = new UpdatePass;
        // UpdateGuard reaches this engine only through these hooks: each plain function gets the
        // context pointer back and casts it to the engine.
        UpdateGuard::Hooks& hooks = UpdateGuard::hooks();
        hooks.context = pass;
        hooks.begin = [](void* context) { static_cast<UpdatePass*>(context)->beginGuard(); };
        hooks.end = [](void* context) { static_cast<UpdatePass*>(context)->endGuard(); };
        return pass;
    }();
    return *engine;
}

UpdatePass::UpdatePass(QObject* parent) : QObject(parent) {}

// Hooks are cleared only when they point at this instance, so destroying another engine leaves the
// shared one's hooks in place.
UpdatePass::~UpdatePass() {
    UpdateGuard::Hooks& hooks = UpdateGuard::hooks();
    if (hooks.context == this) hooks = {};
}

UpdatePass::WatchId UpdatePass::structure(QObject* owner, std::string name, std::function<void()> rebuild) {
    auto entry = std::make_unique<CallbackEntry>();
    entry->call = std::move(rebuild);
    entry->stage = Stage::structure;
    entry->owner = owner;
    entry->name = std::move(name);
    const WatchId id = add(std::move(entry));
    byId_[id]->poll(); // the first build
    return id;
}

UpdatePass::WatchId UpdatePass::present(QObject* owner, std::function<void()> refresh) {
    auto entry = std::make_unique<CallbackEntry>();
    entry->call = std::move(refresh);
    entry->stage = Stage::present;
    entry->owner = owner;
    entry->name = "present";
    return add(std::move(entry));
}

std::vector<std::unique_ptr<UpdatePass::Entry>>& UpdatePass::listFor(Stage stage) {
    switch (stage) {
    case Stage::structure:
        return structure_;
    case Stage::validate:
        return validators_;
    case Stage::commit:
        return commits_;
    case Stage::present:
        break;
    }
    return presents_;
}

UpdatePass::WatchId UpdatePass::add(std::unique_ptr<Entry> entry) {
    Entry* raw = entry.get();
    // Ids start at 1 and only grow, so 0, the default id of a new entry, is never handed out.
    raw->id = nextId_++;
    byId_[raw->id] = raw;
    if (QObject* owner = raw->owner) {
        // Only an owner's first entry connects to its destroyed signal; later entries join the
        // same vector. The direct connection kills them while the owner is being destroyed, not in
        // a later turn.
        auto [it, inserted] = byOwner_.try_emplace(owner);
        if (inserted)
            connect(
                owner, &QObject::destroyed, this, [this, owner] { ownerDestroyed(owner); },
                Qt::DirectConnection);
        it->second.push_back(raw);
    }
    // Registered inside a guard: the value it starts from is the one it saw.
    if (guardDepth_ > 0) raw->snapshot();
    // Appending makes registration order the run order; an entry added during a pass to a stage
    // not yet finished is reached in that same pass by the index loops.
    listFor(raw->stage).push_back(std::move(entry));
    return raw->id;
}

void UpdatePass::kill(Entry& entry) {
    // A second kill neither counts twice nor touches byId_. Leaving byId_ makes entryCount drop
    // and remove ignore the id at once, while the entry stays in its list until compact.
    if (!entry.alive) return;
    entry.alive = false;
    byId_.erase(entry.id);
    ++dead_;
}

void UpdatePass::remove(WatchId id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    Entry* entry = it->second;
    if (entry->owner) {
        auto owned = byOwner_.find(entry->owner);
        // Dropping the pointer keeps the owner's list from holding an entry that compact is about
        // to free.
        if (owned != byOwner_.end()) std::erase(owned->second, entry);
    }
    kill(*entry);
    compact();
}

void UpdatePass::ownerDestroyed(QObject* owner) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    for (Entry* entry : it->second)
        kill(*entry);
    // The key goes, so an object later created at the same address gets a fresh destroyed
    // connection from add.
    byOwner_.erase(it);
    compact();
}

void UpdatePass::release(QObject* root) {
    if (!root) return;
    auto releaseOne = [this](QObject* object) {
        auto it = byOwner_.find(object);
        if (it == byOwner_.end()) return;
        for (Entry* entry : it->second)
            kill(*entry);
        // The vector is emptied but the key is kept: the owner's destroyed connection stays, and a
        // later registration for it reuses the key without connecting again.
        it->second.clear();
    };
    releaseOne(root);
    for (QObject* child : root->findChildren<QObject*>())
        releaseOne(child);
    compact();
}

size_t UpdatePass::entryCount() const {
    return byId_.size();
}

void UpdatePass::compact() {
    // Entries stay in place while a pass walks the lists; they are dropped between passes.
    if (running_ || dead_ == 0) return;
    for (auto* list : {&structure_, &validators_, &commits_, &presents_})
        std::erase_if(*list, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
    dead_ = 0;
}

void UpdatePass::request() {
    pending_ = true;
    // Inside a pass no timer is queued: step sees pending_ when the pass ends, and this flag marks
    // the next pass as chained.
    if (running_) {
        requestedDuringPass_ = true;
        return;
    }
    schedule();
}

void UpdatePass::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    // A zero delay with this as context runs on a later event-loop iteration; many requests in one
    // turn share this one call.
    QTimer::singleShot(0, this, &UpdatePass::runScheduled);
}

void UpdatePass::runScheduled() {
    scheduled_ = false;
    // One pass per turn; a pass that asked for another gets the next turn.
    if (step() && pending_) schedule();
}

void UpdatePass::flush() {
    // Inside a pass this does nothing, so a callback cannot start a nested pass.
    if (running_) return;
    while (step()) {
    }
}

bool UpdatePass::step() {
    if (!pending_ || running_) return false;
    // A pass that the previous one did not ask for starts a new count. Trace: after an outside
    // request chain_ is 0; a watcher runs and writes, so chained_ turns true and chain_ becomes 1.
    // Each following pass in which a watcher runs adds 1, and at 16 with a request still pending
    // the chain stops. A pass in which no validator or watcher ran sets chain_ back to 0.
    if (!chained_) chain_ = 0;
    std::optional<std::string> ran = runPass();
    chained_ = requestedDuringPass_;
    chain_ = ran ? chain_ + 1 : 0;
    if (chain_ >= loopLimit && pending_) {
        // Two watchers keep rewriting each other's values: stop here and take what is there as seen.
        platform::printLine("UpdatePass: stopped after " + std::to_string(loopLimit) +
                            " passes that kept changing values; last watcher: " + *ran);
        for (auto* list : {&validators_, &commits_})
            for (auto& entry : *list)
                if (entry->alive) entry->takeCurrentAsSeen();
        pending_ = false;
        chained_ = false;
        chain_ = 0;
        return false;
    }
    return pending_;
}

std::optional<std::string> UpdatePass::runPass() {
    // Flags are cleared before any entry runs, so a write made by an entry sets pending_ again and
    // step sees it.
    pending_ = false;
    requestedDuringPass_ = false;
    running_ = true;
    std::optional<std::string> ran;
    // Indexes, not iterators: an entry may register others (a new row) while it runs.
    for (size_t i = 0; i < structure_.size(); ++i)
        if (structure_[i]->alive) structure_[i]->poll();
    // All validators run before any commit watcher. Structure and present entries always return
    // false, so they never set ran.
    for (auto* list : {&validators_, &commits_})
        for (size_t i = 0; i < list->size(); ++i) {
            Entry& entry = *(*list)[i];
            if (entry.alive && entry.poll()) ran = entry.name;
        }
    for (size_t i = 0; i < presents_.size(); ++i)
        if (presents_[i]->alive) presents_[i]->poll();
    running_ = false;
    compact();
    return ran;
}

void UpdatePass::beginGuard() {
    if (guardDepth_++ > 0) return;
    // Edits made before the selection changes belong to the element selected when they were made.
    if (!running_) flush();
    for (auto* list : {&validators_, &commits_})
        for (auto& entry : *list)
            if (entry->alive) entry->snapshot();
}

void UpdatePass::endGuard() {
    if (guardDepth_ == 0 || --guardDepth_ > 0) return;
    // A value that changed under the guard becomes the entry's last value and never fires. A value
    // the guard left unchanged keeps its old last value, so an earlier unseen change still fires.
    for (auto* list : {&validators_, &commits_})
        for (auto& entry : *list)
            if (entry->alive) entry->takeGuardedAsSeen();
    // Rows and displays follow the new state.
    request();
}

} // namespace stagewright
