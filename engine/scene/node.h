// The base of everything in a scene: a transform (position, anchor, scale, rotation), a sorted
// list of children it owns, and the actions and scheduled callbacks bound to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/scheduler.h"

namespace engine {

class Action;
class Canvas;
class Image;

// Lifecycle, written down once and followed by every node:
//  - A node is *running* while it is part of the running scene (or of the incoming scene of a
//    transition). Only running nodes get scheduled callbacks, action steps and input.
//  - onEnter(): the node starts running, then its children enter (parent first). It is called
//    when the node's scene starts running, or when the node is added to a running parent.
//  - onExit(): the children leave first, then the node stops running. Called when its scene is
//    left (at the moment of the replace) or when the node is removed from a running parent.
//  - cleanup(): removes every action and scheduled callback of the node and of its whole
//    subtree. Removing a child with cleanup (the default) runs it after onExit; a scene that was
//    left is cleaned up when its transition ends.
//  - Scheduled callbacks and actions added to a node that is not running wait, without their
//    time passing, until it enters.
// Ownership: a parent retains its children; create() returns an autoreleased object, so a node
// that is never added to anything is freed when the pool drains at the end of the tick.
// Any property setter, add or remove marks the frame dirty (Director::needsRedraw()).
class Node : public Ref {
  public:
    // An empty node (anchor (0, 0), no content size), autoreleased.
    static Node* create();

    Node();
    ~Node() override;

    // Called by create(); subclasses chain to it. False means the node is unusable.
    virtual bool init() { return true; }

    // Where the anchor point lies in the parent's space. Default (0, 0).
    void setPosition(Point position);
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    void setPositionX(float x) { setPosition(Point(x, position_.y)); }
    void setPositionY(float y) { setPosition(Point(position_.x, y)); }
    Point getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // Fractions of the content size; rotation and scale turn about this point. Default (0, 0)
    // for plain nodes, layers, scenes and menus; (0.5, 0.5) for sprites and menu items.
    void setAnchorPoint(Point anchor);
    Point getAnchorPoint() const { return anchor_; }
    // The anchor in the node's own units (anchor × content size).
    Point getAnchorPointInPoints() const;

    // The node's own rectangle (0, 0)–(width, height) in its local space. Default zero.
    void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }

    // Scale factors about the anchor; setScale overwrites both. Default 1.
    void setScale(float scale);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    // The x scale (the two are equal unless set apart).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, positive turns clockwise, about the anchor. Default 0; never normalised.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // An invisible node draws neither itself nor its subtree; it still takes part in layout
    // and bounding boxes. Default visible.
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // 0 (invisible) to 255 (opaque), for this node only: children keep their own. Default 255.
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return opacity_; }

    // Drawing order among siblings: lower first; equal z keep the order in which they were
    // added (a changed z puts the node after its new equals). Default 0.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    // Free for the game to use. Default -1.
    void setTag(int tag);
    int getTag() const { return tag_; }

    // Adds a child (retained) with its current z-order, or with the given z (and tag). A child
    // that already has a parent is refused with a log line. Adding to a running node makes the
    // child enter at once.
    virtual void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    // The first child (in drawing order) with that tag, or null.
    Node* getChildByTag(int tag) const;
    // Children sorted by z-order, stable by order of addition.
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    // Removes a child: it exits if running, is cleaned up if `cleanup`, and is released.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    // Same as removeFromParentAndCleanup(true).
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    // Changes a child's z-order (same as child->setLocalZOrder(z)).
    void reorderChild(Node* child, int localZOrder);

    // The content rectangle through this node's transform into the parent's space, as an
    // axis-aligned hull. Visibility does not matter.
    Rect boundingBox() const;
    // Local space → parent space: translate to position, rotate and scale about the anchor. A
    // child's (0, 0) is its parent's content lower-left corner. Rebuilt only when a transform
    // property changed.
    const AffineTransform& nodeToParentTransform() const;
    // Local space → window space, through every parent (a node in no scene: up to its root).
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Point convertToWorldSpace(Point local) const;
    Point convertToNodeSpace(Point world) const;

    bool isRunning() const { return running_; }
    // True from cleanup() until the node enters again.
    bool isCleanedUp() const { return cleanedUp_; }
    virtual void onEnter();
    virtual void onExit();
    virtual void cleanup();

    // Starts an action on this node; it reads its start values at its first step, in the next
    // action pass (see Director::tick), and advances only while the node is running. Returns the
    // action. Running the same action object twice is refused.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Calls `callback` with the seconds since its previous call: first after `delay` (or after
    // `interval` when delay is 0), then every `interval` seconds (0: every tick). It runs
    // `repeat` more times after the first call, or forever with kRepeatForever. Scheduling a
    // key this node already uses replaces the old callback (its timing starts afresh).
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    // One call after `delay` seconds; same key rules as schedule().
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Draws this node alone; `nodeToTarget` maps its local space into the canvas. Plain nodes
    // draw nothing.
    virtual void draw(Canvas& canvas, const AffineTransform& nodeToTarget);
    // What draw() paints, for the director's damage tracking: `local` is the rectangle of the
    // node's own space it may touch; `look` is a digest of everything besides the transform that
    // decides its pixels (picture, opacity, blend, part shown...); `image` is the picture whose
    // pixels it shows, if any, with `imageToLocal` mapping that picture's pixels (rows from the
    // top) into local space, so a change to part of the picture redraws only that part.
    struct Drawing {
        Rect local;
        std::uint64_t look = 0;
        const Image* image = nullptr;
        AffineTransform imageToLocal;
    };
    // False when draw() paints nothing (plain nodes). A class that overrides draw() overrides
    // this too, or its changes never reach the screen.
    virtual bool describeDrawing(Drawing& drawing);
    // Changes whenever the node is added or moved among its siblings, unique in the process.
    std::uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // Draws the subtree: children with negative z, then the node, then the other children. An
    // invisible node hides its whole subtree. `parentToTarget` maps the parent's space into the
    // canvas (identity for a scene drawn into a window-sized target).
    virtual void visit(Canvas& canvas, const AffineTransform& parentToTarget);

  protected:
    // Marks the transform stale and the frame dirty.
    void transformChanged();
    static void markFrameDirty();

  private:
    void insertChild(Node* child);
    void detachChild(Node* child, bool cleanup);

    Point position_;
    Point anchor_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    int localZOrder_ = 0;
    std::uint64_t orderOfArrival_ = 0;
    int tag_ = -1;
    bool running_ = false;
    bool cleanedUp_ = false;

    Node* parent_ = nullptr;
    std::vector<Node*> children_; // Retained.

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
};

} // namespace engine
