// Runs the actions of every node, one step per tick, while their node is running; a finished
// action is stopped and dropped.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
  public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action for `target`; it is started (its start values read) at its first step.
    // An action that is already running is refused with a log line.
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    std::size_t count() const;
    void removeAll();

    // Steps every action whose target is running, in the order they were run; an action's
    // first step starts it first. Actions added during the pass wait for the next one. Targets
    // are retained while their action steps.
    void update(float dt);

  private:
    struct Entry {
        Node* target;
        RefPtr<Action> action;
        bool removed = false;
        bool started = false;
    };
    void compact();
    std::vector<Entry> entries_;
    bool updating_ = false;
};

} // namespace engine
