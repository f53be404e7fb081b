/*
 * Holds the plain target binding and the check composite actions make between their steps.
 */
#include "engine/actions/action.h"

#include "engine/scene/node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {}

bool Action::targetCanStep() const {
    return target_ && target_->isRunning() && !removed_;
}

} // namespace engine
