// The base of scene transitions: a scene that shows the outgoing and incoming scenes for a
// duration, then hands over to the incoming one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/base/ref.h"
#include "engine/render/image.h"
#include "engine/render/prepared_image.h"
#include "engine/scene/scene.h"

namespace engine {

// The director drives a transition: when it takes over, the incoming scene enters (and runs
// from then on); the outgoing scene was already left at the replace and is only drawn. When the
// duration has passed the outgoing scene is cleaned up and the incoming one becomes the running
// scene, without entering a second time.
class TransitionScene : public Scene {
  public:
    float getDuration() const { return duration_; }
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    // 0 at the start, 1 at the end.
    float getProgress() const;
    bool isFinished() const;

    // Called by the director when the transition takes over from `outScene` (may be null).
    void start(Scene* outScene);
    // Adds one tick's time.
    void advanceTime(double dt);
    // Drops the outgoing scene (after its cleanup) and hands the incoming one back.
    RefPtr<Scene> finish();

    // Draws both scenes as the transition shows them at its current progress.
    void visit(Canvas& canvas, const AffineTransform& parentToTarget) override = 0;
    // How many times the outgoing scene itself was drawn (not copied from its kept picture).
    int outSceneDrawCount() const { return outSceneDrawings_; }
    // The director's first frame of the transition: the canvas's target shows the outgoing
    // scene over black, as visitOutScene draws it with `parentToTarget` (the director redrew
    // only what changed in it since its last frame). The kept picture is then copied from the
    // target at the next frame, into memory prepared on the worker meanwhile.
    void takeTargetAsOutScene(Canvas& canvas, const AffineTransform& parentToTarget);
    // For a transition that only moves the incoming scene over the outgoing one, which stays
    // still: by how many whole pixels of a target drawn through `parentToTarget` the incoming
    // scene is moved right now. Empty when the frame changes otherwise (a fade) or the scene is
    // not moved by whole pixels; the director then draws every frame whole.
    virtual std::optional<int> incomingShift(const AffineTransform& parentToTarget) const;
    // Whether the incoming scene, as last drawn, hid the outgoing one wherever it lay: an opaque
    // picture of its own covered its whole part of the target.
    bool incomingHidOutScene() const { return incomingHid_; }

  protected:
    bool initWithDuration(float duration, Scene* inScene);
    // Draws the outgoing scene over black, over the whole target (the director clears nothing
    // before a transition; with no outgoing scene the target is cleared). It was left and no
    // longer changes (no actions, schedules or input reach it), so it is drawn once and kept as
    // a picture the size of the canvas, which later frames copy; another canvas size or
    // transform, or reloaded rendering resources, draw it afresh.
    void visitOutScene(Canvas& canvas, const AffineTransform& parentToTarget);
    // Draws the incoming scene moved right by `pixels` whole pixels of the target, each of its
    // pictures exactly as unmoved, then shifted, so the director can move the last frame's pixels
    // instead of drawing them again. Nothing is kept for it meanwhile: every frame draws it at
    // another place, and a kept drawing would only be memory while the outgoing scene's is held.
    void visitInScene(Canvas& canvas, const AffineTransform& parentToTarget, int pixels);
    // The kept picture of the outgoing scene, for its memory, once nothing shows that scene any
    // more (empty if there is none).
    Image takeOutScenePicture();

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0;
    double elapsed_ = 0;

  private:
    // Where the target no longer shows the outgoing scene as takeTargetAsOutScene found it
    // (empty: nowhere); nothing when that record does not apply to this canvas and transform.
    std::optional<PixelBox> partDrawnOver(Canvas& canvas,
                                          const AffineTransform& parentToTarget) const;
    void keepTarget(Canvas& canvas, const AffineTransform& parentToTarget);
    static void letGoOfOutSceneDrawings(Canvas& canvas);

    struct KeptOutScene {
        Image picture;
        AffineTransform transform;
        std::uint64_t generation = 0;
    } keptOut_;
    // The target as takeTargetAsOutScene found it, while nothing has drawn into it since.
    struct ShownOutScene {
        const Image* target = nullptr;
        int width = 0, height = 0;
        std::uint64_t stamp = 0;
        AffineTransform transform;
        std::uint64_t generation = 0;
        bool firstFrame = false;
    } shownOut_;
    // The kept picture's memory.
    PreparedImage preparedPicture_;
    int outSceneDrawings_ = 0;
    bool incomingHid_ = false;
};

} // namespace engine
