/*
 * Walks a list of steps with an index and a flag that tells whether the current step has been
 * started. stepExact() spends a tick's time on one step after another, and isDone() goes by the
 * index, not by elapsed time. startWithTarget() rewinds both, so it must come before the first
 * step.
 */
#include "engine/actions/sequence.h"

namespace engine {
namespace {

std::vector<RefPtr<FiniteTimeAction>> collect(const std::vector<FiniteTimeAction*>& actions,
                                              float& duration) {
    std::vector<RefPtr<FiniteTimeAction>> steps;
    duration = 0;
    for (FiniteTimeAction* a : actions) {
        // Nulls are dropped here so that the stepping loop can use each entry unchecked.
        if (!a) continue;
        steps.emplace_back(a);
        duration += a->getDuration();
    }
    return steps;
}

} // namespace

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    float duration = 0;
    auto steps = collect(actions, duration);
    return autoreleased(new Sequence(std::move(steps), duration));
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : FiniteTimeAction(duration), actions_(std::move(actions)) {}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stepExact(double dt) {
    firstStep_ = false;
    elapsed_ += dt;
    double left = dt;
    while (current_ < actions_.size()) {
        FiniteTimeAction* step = actions_[current_].get();
        if (!currentStarted_) {
            // Each step reads its start values when it begins, not when the sequence does.
            step->startWithTarget(target_);
            currentStarted_ = true;
        }
        double need = step->remaining();
        // With steps of 0.1 s and 0.5 s, a tick of 0.3 s ends the first and gives the second 0.2
        // s.
        if (left + kEpsilon < need) {
            step->stepExact(left);
            return;
        }
        // A step of zero length needs 0, so it runs even with no time left: a call after a delay
        // happens in the tick that ends the delay.
        step->stepExact(need);
        step->stop();
        left = left > need ? left - need : 0;
        ++current_;
        currentStarted_ = false;
        // A step may have removed the node or this action; the rest must not run.
        if (!targetCanStep()) return;
    }
}

bool Sequence::isDone() const {
    return !firstStep_ && current_ >= actions_.size();
}

void Sequence::stop() {
    // Finished steps were stopped as they ended, and one not yet started has nothing to stop.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
}

} // namespace engine
