#include "engine/actions/call_func.h"

#include "engine/core/director.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    return autoreleased(new CallFunc(std::move(function)));
}

void CallFunc::update(float) {
    if (!function_) return;
    if (!Director::shared().mayCallBack("action call", target_)) return;
    // Retained for the call: the function may remove this action's node.
    RefPtr<Ref> keep(this);
    function_();
}

} // namespace engine
