/*
 * Implements the scene tree: property setters, the sorted child list, enter and exit, transforms
 * and drawing. Setters that affect drawing store a value and mark the frame dirty, and the
 * geometric ones also mark the cached local transform stale. Adding a child retains and sorts it
 * before it enters; detaching runs its exit and optional cleanup before it is released. Drawing
 * walks down from a parent, combining transforms on the way, while conversions to window space
 * walk up through parent_. Actions and timed callbacks are handed to the shared Director with the
 * node as their target.
 */
#include "engine/scene/node.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/core/director.h"

namespace engine {
namespace {

// A process-wide counter keeps siblings with equal z in the order they were added (or reordered).
std::uint64_t nextOrderOfArrival() {
    // The first value handed out is 1, so an order of 0 means the node was never inserted
    // anywhere.
    static std::uint64_t counter = 0;
    return ++counter;
}

} // namespace

Node* Node::create() {
    return autoreleased(new Node, &Node::init);
}

Node::Node() = default;

Node::~Node() {
    // A node that goes while it still has timed work would leave it dangling; drop it first.
    Director& director = Director::shared();
    director.actionManager().removeAllActionsFromTarget(this);
    director.scheduler().unscheduleAllForTarget(this);
    // A child that someone else still retains outlives this node, so its parent_ is cleared before
    // the release; otherwise it would point at freed memory. No onExit or cleanup call is made on
    // the children from here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
}

void Node::markFrameDirty() {
    Director::shared().markDirty();
}

// Only this node's own matrix goes stale. Descendants need no notice, because world transforms are
// recomputed from the local ones on each request.
void Node::transformChanged() {
    transformDirty_ = true;
    markFrameDirty();
}

void Node::setPosition(Point position) {
    if (position == position_) return;
    position_ = position;
    transformChanged();
}

void Node::setAnchorPoint(Point anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    transformChanged();
}

Point Node::getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

// The anchor is a fraction of this size, so a resize moves the anchor in local units and the
// transform must be rebuilt. With anchor (0.5, 0.5), going from 100 to 200 wide moves it from x =
// 50 to x = 100.
void Node::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    transformChanged();
}

void Node::setScale(float scale) {
    // Both axes are compared: with scales 2 and 3, setScale(2) still has to change y.
    if (scale == scaleX_ && scale == scaleY_) return;
    scaleX_ = scale;
    scaleY_ = scale;
    transformChanged();
}

void Node::setScaleX(float scaleX) {
    if (scaleX == scaleX_) return;
    scaleX_ = scaleX;
    transformChanged();
}

void Node::setScaleY(float scaleY) {
    if (scaleY == scaleY_) return;
    scaleY_ = scaleY;
    transformChanged();
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    transformChanged();
}

void Node::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    markFrameDirty();
}

void Node::setOpacity(std::uint8_t opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    markFrameDirty();
}

void Node::setLocalZOrder(int z) {
    // With a parent, the change must go through its list. Writing the field alone would leave the
    // list unsorted, which insertChild's binary search and the split in visit rely on. Without a
    // parent, the value is kept for a later addChild.
    if (parent_) {
        parent_->reorderChild(this, z);
        return;
    }
    localZOrder_ = z;
    markFrameDirty();
}

void Node::setTag(int tag) {
    tag_ = tag;
}

void Node::insertChild(Node* child) {
    child->orderOfArrival_ = nextOrderOfArrival();
    // After every sibling whose z is lower or equal: equal z keep the order of addition.
    auto at = std::upper_bound(children_.begin(), children_.end(), child->localZOrder_,
                               [](int z, const Node* n) { return z < n->localZOrder_; });
    // For example, a new child with z 0 among siblings with z -1, 0, 0, 5 goes in at index 3, just
    // before the 5.
    children_.insert(at, child);
}

void Node::addChild(Node* child) {
    if (!child) {
        logAt(LogLevel::Warning, "addChild: null child ignored");
        return;
    }
    addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        logAt(LogLevel::Warning, "addChild: null child ignored");
        return;
    }
    // This goes straight to the three-argument form, so an override of the virtual one-argument
    // addChild does not run for calls that give a z-order.
    addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        logAt(LogLevel::Warning, "addChild: null child ignored");
        return;
    }
    if (child->parent_ || child == this) {
        logAt(LogLevel::Error, "addChild: the child already has a parent; ignored");
        return;
    }
    child->retain();
    child->parent_ = this;
    // The z-order must be set before insertChild, which sorts by it. onEnter comes last so that
    // the child's callback finds its parent, tag and place in the list already settled.
    child->localZOrder_ = localZOrder;
    child->tag_ = tag;
    child->transformDirty_ = true;
    insertChild(child);
    markFrameDirty();
    if (running_) child->onEnter();
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

void Node::detachChild(Node* child, bool cleanup) {
    // Keep the child alive through its own exit and cleanup callbacks.
    RefPtr<Node> keep(child);
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The search comes after the callbacks because they may already have removed this child; the
    // parent's reference must be released only once.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    markFrameDirty();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// Children leave from the back of the list, so the last drawn goes first. This calls detachChild
// directly, so an override of removeChild does not run here.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children may remove siblings from their exit callbacks; take them one at a time.
    while (!children_.empty())
        detachChild(children_.back(), cleanup);
}

// The child keeps its parent reference and neither exits nor enters. It gets a new order of
// arrival even when z is unchanged: with a and b both at z 0, reordering a to 0 gives b, a.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    children_.erase(it);
    child->localZOrder_ = localZOrder;
    insertChild(child);
    markFrameDirty();
}

const AffineTransform& Node::nodeToParentTransform() const {
    if (transformDirty_) {
        Point anchor = getAnchorPointInPoints();
        // The last factor applies first: shift the anchor to the origin, scale, rotate, then move
        // to the position. With anchor (50, 20) in points, scale 2, no rotation and position (100,
        // 100), local (0, 0) becomes (-50, -20), then (-100, -40), then (0, 60).
        transform_ = AffineTransform::translation(position_.x, position_.y)
                         .after(AffineTransform::rotation(rotation_))
                         .after(AffineTransform::scale(scaleX_, scaleY_))
                         .after(AffineTransform::translation(-anchor.x, -anchor.y));
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform().after(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().inverted();
}

Point Node::convertToWorldSpace(Point local) const {
    return nodeToWorldTransform().apply(local);
}

Point Node::convertToNodeSpace(Point world) const {
    return worldToNodeTransform().apply(world);
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::onEnter() {
    running_ = true;
    cleanedUp_ = false;
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children) {
        // The copy may hold children that an earlier sibling's onEnter removed, or removed and
        // added back so that they have already entered. The two tests skip both cases, and the
        // copy's references keep removed ones alive until the loop ends.
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onExit() {
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& child : children) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
    // Cleared last, so the node still counts as running while its children exit.
    running_ = false;
}

void Node::cleanup() {
    cleanedUp_ = true;
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    // There is no parent test as in onEnter, so a child detached by a sibling's cleanup is still
    // cleaned up.
    for (auto& child : children)
        child->cleanup();
}

Action* Node::runAction(Action* action) {
    if (!action) {
        logAt(LogLevel::Warning, "runAction: null action ignored");
        return nullptr;
    }
    Director::shared().actionManager().addAction(action, this);
    return action;
}

void Node::stopAction(Action* action) {
    Director::shared().actionManager().removeAction(action);
}

void Node::stopAllActions() {
    Director::shared().actionManager().removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int tag) {
    Director::shared().actionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::shared().actionManager().getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::shared().actionManager().numberOfRunningActionsInTarget(this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    Director::shared().scheduler().schedule(this, std::move(callback), key, interval, repeat,
                                            delay);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    Director::shared().scheduler().scheduleOnce(this, std::move(callback), delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::shared().scheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    Director::shared().scheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::shared().scheduler().isScheduled(this, key);
}

void Node::draw(Canvas&, const AffineTransform&) {}

bool Node::describeDrawing(Drawing&) {
    return false;
}

void Node::visit(Canvas& canvas, const AffineTransform& parentToTarget) {
    if (!visible_) return;
    AffineTransform toTarget = parentToTarget.after(nodeToParentTransform());
    // Drawing never changes the tree, so the children are walked in place: a frame allocates
    // nothing. Indices (not iterators) keep even a misbehaving draw from reading freed memory.
    std::size_t i = 0;
    // The list is sorted by z, so the negative ones form a prefix and the second loop carries on
    // from the same index. With z -2, 0, 3 the order is -2, this node, 0, 3.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(canvas, toTarget);
    }
    draw(canvas, toTarget);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(canvas, toTarget);
    }
}

} // namespace engine
