// The base of timed changes to a node: started on a target, stepped by the action manager with
// each tick's time, done when its time is used up.
#pragma once

#include "engine/base/ref.h"

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its target and reads its start values (called by the action manager
    // at the action's first step, and by composite actions when a step begins).
    virtual void startWithTarget(Node* target);
    // Advances the action by `dt` seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called once when the action finishes or is stopped; leaves the target as it is.
    virtual void stop();

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    // Set by the action manager when the action is removed while it may still be stepping, so
    // composite actions stop running their steps at once.
    void markRemoved() { removed_ = true; }
    bool isRemoved() const { return removed_; }

  protected:
    // True when the target can still take a step: it is running and the action was not removed.
    bool targetCanStep() const;

    Node* target_ = nullptr; // Not retained: a node's actions are removed before it goes.

  private:
    int tag_ = kInvalidTag;
    bool removed_ = false;
};

} // namespace engine
