/*
 * Makes the call from update(), which the zero duration brings on at the first step.
 */
#include "engine/actions/call_func_n.h"

#include "engine/core/director.h"
#include "engine/scene/node.h"

namespace engine {

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return autoreleased(new CallFuncN(std::move(function)));
}

void CallFuncN::update(float) {
    if (!function_) return;
    if (!Director::shared().mayCallBack("action call", target_)) return;
    // Both are held because the function may remove the node and its actions.
    RefPtr<Ref> keep(this);
    RefPtr<Node> node(target_);
    function_(node.get());
}

} // namespace engine
