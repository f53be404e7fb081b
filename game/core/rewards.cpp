/*
 * Plays two short effects inside a holder node the caller supplies: the sign that a picture was
 * taken, and a burst of confetti. Both build sprites as children of the holder and give each one a
 * timed sequence that ends by removing that sprite, so no state is kept here between calls. The
 * picture sign empties the holder before it starts, while the burst only adds to it, so confetti
 * still flying in the same holder would vanish with a new picture.
 */
#include "game/core/rewards.h"

#include <cmath>
#include <numbers>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/scene/sprite.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"

namespace game {

namespace {

// The white frame round the thumbnail, as a share of the window's width.
constexpr float kFrameBorder = 0.025f;
// The badge's width as a share of the thumbnail's.
constexpr float kBadgeShare = 0.45f;

// Goes last in a sequence run by the same node, so the captured bare pointer names the node whose
// action is calling. A step placed after it would act on a node already taken off.
engine::CallFunc* removal(engine::Node* node) {
    return engine::CallFunc::create([node] { node->removeFromParentAndCleanup(true); });
}

// A sprite of the flash picture stretched over a w × h rectangle, centred.
engine::Sprite* whitePlate(float w, float h) {
    engine::Sprite* plate = engine::Sprite::create(Rewards::kFlashImage);
    if (!plate) return nullptr;
    engine::Size size = plate->getContentSize();
    // The two axes scale separately, so the picture's own shape is lost: one 20 wide asked to
    // cover 600 gets a horizontal scale of 30.
    plate->setScaleX(w / size.width);
    plate->setScaleY(h / size.height);
    return plate;
}

// The actions a thumbnail and its frame share: wait, shrink towards the corner, hold, then
// fade (sliding on into the hand-over point when sharing).
engine::FiniteTimeAction* thumbnailMoves(const Rewards::PictureLook& look, float scaleX,
                                         float scaleY, engine::Node* node) {
    // The two branches have different pointer types, so one is cast to the shared base for the
    // conditional to compile.
    engine::FiniteTimeAction* leave =
        look.handedOn
            ? static_cast<engine::FiniteTimeAction*>(engine::Spawn::create(
                  {engine::MoveTo::create(Rewards::kFadeSeconds, look.handOverAt),
                   engine::ScaleTo::create(Rewards::kFadeSeconds, scaleX * 0.3f, scaleY * 0.3f),
                   engine::FadeOut::create(Rewards::kFadeSeconds)}))
            : engine::FadeOut::create(Rewards::kFadeSeconds);
    return engine::Sequence::create(
        {engine::DelayTime::create(Rewards::kShrinkDelay),
         engine::Spawn::create({engine::MoveTo::create(Rewards::kShrinkSeconds, look.corner),
                                engine::ScaleTo::create(Rewards::kShrinkSeconds, scaleX, scaleY)}),
         engine::DelayTime::create(Rewards::kHoldSeconds), leave, removal(node)});
}

} // namespace

void Rewards::showPictureTaken(engine::Node* holder, engine::Texture* picture,
                               const PictureLook& look) {
    if (!holder) return;
    // A second picture replaces the sign of the first at once.
    holder->removeAllChildrenWithCleanup(true);
    engine::Size window = engine::Director::shared().getWinSize();
    engine::Point middle(window.width / 2, window.height / 2);

    // The flash lies above the frame (1) and the thumbnail (2), so they come into view as it
    // fades.
    if (engine::Sprite* flash = whitePlate(window.width, window.height)) {
        flash->setPosition(middle);
        holder->addChild(flash, 3);
        flash->runAction(
            engine::Sequence::create({engine::FadeOut::create(kFlashSeconds), removal(flash)}));
    }

    // Without a picture the flash still plays, but no thumbnail, frame or badge follows.
    engine::Sprite* thumbnail = picture ? engine::Sprite::createWithTexture(picture) : nullptr;
    if (!thumbnail) return;
    engine::Size shot = thumbnail->getContentSize();
    float border = kFrameBorder * window.width;
    // In a window 1000 wide the border is 25, so an 800 by 600 shot gets an 850 by 650 plate. The
    // plate is already stretched, so its target is its own scale times the thumbnail's; the border
    // then shrinks in step with the picture.
    if (engine::Sprite* frame = whitePlate(shot.width + 2 * border, shot.height + 2 * border)) {
        frame->setPosition(middle);
        holder->addChild(frame, 1);
        frame->runAction(thumbnailMoves(look, frame->getScaleX() * kThumbnailScale,
                                        frame->getScaleY() * kThumbnailScale, frame));
    }
    thumbnail->setPosition(middle);
    holder->addChild(thumbnail, 2);
    thumbnail->runAction(thumbnailMoves(look, kThumbnailScale, kThumbnailScale, thumbnail));

    engine::Sprite* badge = look.badge ? engine::Sprite::create(look.badge) : nullptr;
    if (!badge) return;
    // On the thumbnail's upper right corner once it has settled.
    float thumbW = shot.width * kThumbnailScale;
    float thumbH = shot.height * kThumbnailScale;
    badge->setScale(kBadgeShare * thumbW / badge->getContentSize().width);
    // The inset is taken from the width on both axes. A 200 by 150 thumbnail puts the badge's
    // position 70 right of and 45 above the corner point.
    badge->setPosition(look.corner + engine::Point(thumbW / 2, thumbH / 2) -
                       engine::Point(0.15f * thumbW, 0.15f * thumbW));
    badge->setOpacity(0);
    holder->addChild(badge, 4);
    float settled = kShrinkDelay + kShrinkSeconds;
    engine::FiniteTimeAction* leave =
        look.handedOn ? static_cast<engine::FiniteTimeAction*>(engine::Spawn::create(
                            {engine::MoveTo::create(kFadeSeconds, look.handOverAt),
                             engine::FadeOut::create(kFadeSeconds)}))
                      : engine::FadeOut::create(kFadeSeconds);
    // The fade-in is taken out of the hold, so the badge starts to leave together with the
    // thumbnail. The hold must therefore last at least 0.15 seconds.
    badge->runAction(engine::Sequence::create(
        {engine::DelayTime::create(settled), engine::FadeIn::create(0.15f),
         engine::DelayTime::create(kHoldSeconds - 0.15f), leave, removal(badge)}));
}

void Rewards::burstConfetti(engine::Node* holder, engine::Point at) {
    if (!holder) return;
    constexpr int kKinds = static_cast<int>(std::size(kConfettiImages));
    // Spread by the golden angle, so the burst looks random but is the same every time.
    constexpr float kGoldenAngle = 137.508f * std::numbers::pi_v<float> / 180.0f;
    float reach = Utils::getHeight(260);
    float fall = Utils::getHeight(220);
    for (int i = 0; i < kConfettiPieces; ++i) {
        engine::Sprite* piece = spriteOrStandIn(kConfettiImages[i % kKinds]);
        Utils::makeMultiResolution(piece);
        // Multiplies the scale already set for the screen, giving four sizes from 0.7 to 1.0 of
        // it.
        piece->setScale(piece->getScale() * (0.7f + 0.1f * static_cast<float>(i % 4)));
        piece->setPosition(at);
        holder->addChild(piece);
        float angle = kGoldenAngle * static_cast<float>(i);
        // As 7 and 10 share no factor, ten pieces in a row get ten different distances, from 0.45
        // to 1.0 of the reach: piece 0 gets 0.45, piece 1 about 0.88, piece 3 the full reach.
        float distance = reach * (0.45f + 0.55f * static_cast<float>((i * 7) % 10) / 9.0f);
        engine::Point out(std::cos(angle) * distance, std::sin(angle) * distance);
        float spin = (i % 2 == 0 ? 1.0f : -1.0f) * (180.0f + 40.0f * static_cast<float>(i % 5));
        // Each piece flies out, then drops while drifting a quarter of its sideways way further.
        // The fade waits for the drop, and removal waits for the longest of the parallel moves.
        piece->runAction(engine::Sequence::create(
            {engine::Spawn::create(
                 {engine::Sequence::create(
                      {engine::MoveBy::create(kBurstOutSeconds, out),
                       engine::MoveBy::create(kBurstFallSeconds,
                                              engine::Point(out.x * 0.25f, -fall))}),
                  engine::RotateBy::create(kBurstSeconds, spin),
                  engine::Sequence::create({engine::DelayTime::create(kBurstOutSeconds),
                                            engine::FadeOut::create(kBurstFallSeconds)})}),
             removal(piece)}));
    }
}

} // namespace game
