/*
 * Steps several actions side by side on one target. The factories drop null entries and take the
 * longest duration as the whole's. Starting clears the finished flags, and each step advances the
 * parts still unfinished. A part is stopped in the step that finishes it, so stop() reaches only
 * the others.
 */
#include "engine/actions/spawn.h"

#include <algorithm>

namespace engine {

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> parts;
    float duration = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        parts.emplace_back(a);
        duration = std::max(duration, a->getDuration());
    }
    return autoreleased(new Spawn(std::move(parts), duration));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : FiniteTimeAction(duration), actions_(std::move(actions)), finished_(actions_.size(), false) {}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), false);
    for (auto& a : actions_)
        a->startWithTarget(target);
}

void Spawn::stepExact(double dt) {
    firstStep_ = false;
    elapsed_ += dt;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* part = actions_[i].get();
        // Caps the step at what the part has left: with dt 0.5 and 0.2 remaining, it gets 0.2. The
        // inner max keeps it from going negative.
        part->stepExact(std::min(dt, std::max(part->remaining(), 0.0)));
        if (part->isDone()) {
            part->stop();
            finished_[i] = true;
        }
        if (!targetCanStep()) return;
    }
}

bool Spawn::isDone() const {
    // With no parts all_of is true, so an empty spawn is done after its first step.
    return !firstStep_ && std::all_of(finished_.begin(), finished_.end(), [](bool f) { return f; });
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) actions_[i]->stop();
    }
}

} // namespace engine
