// A window-sized node that receives input: sets of touches (when touch-enabled) and the back key
// (when back-key-enabled), while it is part of the running scene.
#pragma once

#include <vector>

#include "engine/core/touch.h"
#include "engine/scene/node.h"

namespace engine {

// Every touch-enabled, running layer of the running scene gets each touch that no menu took,
// in all its phases, as a set; layers are served topmost first (reverse drawing order).
class Layer : public Node {
  public:
    static Layer* create();

    // Sets the content size to the window size. Subclasses chain to it.
    bool init() override;

    // Default off.
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Default off.
    void setBackKeyEnabled(bool enabled) { backKeyEnabled_ = enabled; }
    bool isBackKeyEnabled() const { return backKeyEnabled_; }

    // The touches of one event (usually one). Locations are in window coordinates.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches);
    virtual void onBackKey();

  private:
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
};

} // namespace engine
