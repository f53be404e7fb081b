/*
 * Keeps one flat list of entries, each pairing a retained action with an unretained target, and
 * steps them in the order they were added. Removal during a pass only flags an entry, because the
 * pass walks the list by index; compact() erases flagged entries once the pass has ended. Lookups
 * and counts skip flagged entries, so a removed action is gone for callers at once.
 */
#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/node.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (const Entry& e : entries_) {
        if (!e.removed && e.action.get() == action) {
            logAt(LogLevel::Error, "runAction: the action is already running; ignored");
            return;
        }
    }
    // The entry owns the action; it starts at its first step, so it begins from wherever the
    // node's earlier actions have left it in that tick.
    entries_.push_back(Entry{target, RefPtr<Action>(action)});
    Director::shared().markDirty();
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : entries_) {
        if (!e.removed && e.action.get() == action) {
            e.removed = true;
            // Lets a composite action that is in the middle of its step quit before it begins the
            // next one.
            e.action->markRemoved();
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (Entry& e : entries_) {
        if (!e.removed && e.target == target) {
            e.removed = true;
            e.action->markRemoved();
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (Entry& e : entries_) {
        if (!e.removed && e.target == target && e.action->getTag() == tag) {
            e.removed = true;
            e.action->markRemoved();
            // Only the first match in run order goes; another action with the same tag stays.
            break;
        }
    }
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_) {
        if (!e.removed && e.target == target && e.action->getTag() == tag) return e.action.get();
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [&](const Entry& e) { return !e.removed && e.target == target; }));
}

std::size_t ActionManager::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

void ActionManager::removeAll() {
    for (Entry& e : entries_) {
        if (!e.removed) e.action->markRemoved();
        e.removed = true;
    }
    // During a pass the entries must stay in place, since update() still indexes up to the count
    // it saved.
    if (!updating_) entries_.clear();
}

void ActionManager::compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void ActionManager::update(float dt) {
    // A step that calls back into update() gets no nested pass, so the list is not compacted under
    // the outer loop.
    if (updating_) return;
    updating_ = true;
    Director& director = Director::shared();
    // Entries added by the steps land beyond `n` and wait for the next pass; the vector may grow
    // during a step, so entries are read by index each time.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The flag is tested first because the target of a removed entry may already be gone. An
        // entry whose target is not running keeps its place and its progress.
        if (entries_[i].removed || !entries_[i].target->isRunning()) continue;
        // Both references last through the step, which may remove the action or release the node.
        RefPtr<Node> target(entries_[i].target);
        RefPtr<Action> action = entries_[i].action;
        if (!director.mayCallBack("action step", target.get())) continue;
        if (!entries_[i].started) {
            entries_[i].started = true;
            action->startWithTarget(target.get());
        }
        action->step(dt);
        director.markDirty();
        // If the step removed its own action, the flag is already set and stop() is skipped.
        if (!entries_[i].removed && action->isDone()) {
            entries_[i].removed = true;
            action->stop();
        }
    }
    updating_ = false;
    compact();
}

} // namespace engine
