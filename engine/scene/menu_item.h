// A tappable node inside a Menu: an enabled flag, a selected state while a finger holds it, and
// a callback with the item as sender when a tap ends on it. Anchor defaults to the centre.
#pragma once

#include <functional>

#include "engine/scene/node.h"

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;
    // Told when a finger starts holding the item (true) and when it lets go or moves off
    // (false); the tap's callback, if any, comes after the let-go.
    using HeldCallback = std::function<void(MenuItem* item, bool held)>;

    static MenuItem* create(Callback callback);

    MenuItem();
    bool initWithCallback(Callback callback);
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setHeldCallback(HeldCallback held) { held_ = std::move(held); }

    // A disabled item takes no touches and does not activate. Default enabled.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    // A finger is held on the item.
    virtual void selected();
    // The finger moved off the item or was lifted.
    virtual void unselected();
    // Runs the callback (when enabled), with the item retained for the duration of the call.
    virtual void activate();

    // The item's content rectangle in its own space contains the window point (converted
    // through the item's full transform, so rotated parents work).
    bool containsWorldPoint(Point world) const;
    // The item's window box (the hull of its content), grown about its centre to at least
    // `minimumSize` across in each direction, holds the point.
    bool nearWorldPoint(Point world, float minimumSize) const;

  private:
    void tellHeld(bool held);

    Callback callback_;
    HeldCallback held_;
    bool enabled_ = true;
    bool selected_ = false;
};

} // namespace engine
