/*
 * Builds a node as large as the window and gives the input handlers empty bodies, so that a
 * subclass overrides just the ones it needs.
 */
#include "engine/scene/layer.h"

#include "engine/core/director.h"

namespace engine {

Layer* Layer::create() {
    return autoreleased(new Layer, &Layer::init);
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::shared().getWinSize());
    return true;
}

void Layer::onTouchesBegan(const std::vector<Touch*>&) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&) {}
void Layer::onBackKey() {}

} // namespace engine
