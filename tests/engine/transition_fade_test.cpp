#include "engine/core/transition_fade.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/transition_slide_in_r.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

// A window-filling scene of one colour.
Scene* coloured(std::uint32_t colour) {
    Scene* scene = Scene::create();
    Size size = Director::shared().getWinSize();
    Image image(static_cast<int>(size.width), static_cast<int>(size.height));
    image.fill(colour);
    RefPtr<Texture> texture = Texture::fromImage(std::move(image), "fill");
    Sprite* sprite = Sprite::createWithTexture(texture.get());
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    return scene;
}

// A square of one colour added to `parent` at `at`.
Sprite* addSquare(Node* parent, int side, std::uint32_t colour, Point at,
                  Point anchor = {0.5f, 0.5f}) {
    Image image(side, side);
    image.fill(colour);
    RefPtr<Texture> texture = Texture::fromImage(std::move(image), "square");
    Sprite* sprite = Sprite::createWithTexture(texture.get());
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    parent->addChild(sprite);
    return sprite;
}

struct FadeFrame {
    int ticks;        // After the transition took over.
    std::uint8_t red; // Old scene red, new scene blue, through white or black.
    std::uint8_t green;
    std::uint8_t blue;
};

TEST(TransitionFade, ShowsTheOldSceneFadingIntoTheColourThenTheNewSceneOutOfIt) {
    GameDriver driver{Size{8, 8}};
    driver.runScene(coloured(argb(255, 255, 0, 0)));
    Director::shared().replaceScene(
        TransitionFade::create(1.0f, coloured(argb(255, 0, 0, 255)), 255, 255, 255));
    driver.tick();
    // Quarter way: red under a half white veil; three quarters: blue under a half white veil.
    const FadeFrame frames[] = {
        {0, 255, 0, 0}, {15, 255, 128, 128}, {30, 255, 255, 255}, {45, 128, 128, 255}};
    int done = 0;
    for (const FadeFrame& f : frames) {
        for (; done < f.ticks; ++done)
            driver.tick();
        std::uint32_t p = driver.frame().pixel(4, 4);
        EXPECT_NEAR(redOf(p), f.red, 2) << "tick " << f.ticks;
        EXPECT_NEAR(greenOf(p), f.green, 2) << "tick " << f.ticks;
        EXPECT_NEAR(blueOf(p), f.blue, 2) << "tick " << f.ticks;
    }
}

TEST(TransitionFade, FadesThroughBlackByDefault) {
    GameDriver driver{Size{8, 8}};
    driver.runScene(coloured(argb(255, 255, 0, 0)));
    Director::shared().replaceScene(TransitionFade::create(1.0f, coloured(argb(255, 0, 0, 255))));
    driver.tick(); // The transition takes over.
    driver.advance(0.5);
    EXPECT_EQ(driver.frame().pixel(4, 4), argb(255, 0, 0, 0));
}

TEST(TransitionSlideInR, DrawsTheNewSceneOverTheOldFromTheRight) {
    GameDriver driver{Size{8, 8}};
    driver.runScene(coloured(argb(255, 255, 0, 0)));
    Director::shared().replaceScene(
        TransitionSlideInR::create(1.0f, coloured(argb(255, 0, 0, 255))));
    driver.tick();
    driver.advance(0.5); // The new scene covers the right half.
    Image frame = driver.frame();
    EXPECT_EQ(frame.pixel(1, 4), argb(255, 255, 0, 0));
    EXPECT_EQ(frame.pixel(6, 4), argb(255, 0, 0, 255));
}

// The scene that was left no longer changes, so a transition draws it once and copies that
// picture in every later frame, with the same pixels; a canvas of another size or reloaded
// resources draw it again.
TEST(TransitionScene, DrawsTheSceneItLeftOnceAndCopiesItsPictureAfterwards) {
    GameDriver driver{Size{8, 8}};
    Scene* old = coloured(argb(255, 255, 0, 0));
    // A half-transparent square over the red, so what is kept is a composite, not one picture.
    addSquare(old, 2, argb(128, 0, 128, 0), {1, 3}, {0, 0});
    driver.runScene(old);
    Image before = driver.frame();

    RefPtr<TransitionSlideInR> slide(
        TransitionSlideInR::create(1.0f, coloured(argb(255, 0, 0, 255))));
    Director::shared().replaceScene(slide.get());
    driver.tick();
    for (int tick = 0; tick < 20; ++tick) {
        Image frame = driver.frame();
        // The new scene has not reached the left three columns yet.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(frame.pixel(x, y), before.pixel(x, y)) << tick << ": " << x << "," << y;
        driver.tick();
    }
    EXPECT_EQ(slide->outSceneDrawCount(), 1);

    Image other(4, 4);
    Canvas otherCanvas(other);
    slide->visit(otherCanvas, AffineTransform::identity());
    EXPECT_EQ(slide->outSceneDrawCount(), 2) << "another size is drawn afresh";
    EXPECT_EQ(other.pixel(1, 1), before.pixel(1, 1));

    Director::shared().reloadRenderingResources();
    Image reloaded = driver.frame();
    EXPECT_EQ(slide->outSceneDrawCount(), 3) << "reloaded resources are drawn afresh";
    EXPECT_EQ(reloaded.pixel(1, 4), before.pixel(1, 4));
}

TEST(TransitionFade, DrawsTheSceneItLeftOnceInItsFirstHalf) {
    GameDriver driver{Size{8, 8}};
    driver.runScene(coloured(argb(255, 255, 0, 0)));
    RefPtr<TransitionFade> fade(TransitionFade::create(1.0f, coloured(argb(255, 0, 0, 255))));
    Director::shared().replaceScene(fade.get());
    driver.tick();
    std::uint8_t lastRed = 255;
    for (int tick = 0; tick < 28; ++tick) {
        std::uint8_t red = redOf(driver.frame().pixel(4, 4));
        EXPECT_LE(red, lastRed) << "the veil only thickens, tick " << tick;
        lastRed = red;
        driver.tick();
    }
    EXPECT_LT(lastRed, 40);
    EXPECT_EQ(fade->outSceneDrawCount(), 1);
}

// A host draws every frame into the same picture. A transition's first frame then redraws only
// what changed in the scene it leaves since that scene's last frame, and the kept picture is
// copied from the target at the next frame; no frame differs from one drawn afresh into a new
// picture, the scene left changed in the tick of the switch included.
TEST(TransitionScene, FramesIntoTheHostsPictureAreTheFramesDrawnAfresh) {
    struct Case {
        const char* name;
        TransitionScene* (*create)(Scene* in);
        // A sprite of the incoming scene left of it, so its first frame draws over the scene left
        // and only that part of it is drawn again.
        bool inFromTheLeft;
    };
    auto slide = [](Scene* in) -> TransitionScene* { return TransitionSlideInR::create(1.0f, in); };
    const Case cases[] = {
        {"slide", slide, false},
        {"slide, a sprite coming in from the left", slide, true},
        {"fade", [](Scene* in) -> TransitionScene* { return TransitionFade::create(1.0f, in); },
         false},
    };
    for (const Case& c : cases) {
        std::vector<Image> frames[2];
        int outDrawn[2] = {};
        for (int pass = 0; pass < 2; ++pass) {
            bool hostPicture = pass == 1;
            GameDriver driver{Size{16, 12}};
            Scene* old = coloured(argb(255, 255, 0, 0));
            Sprite* mark = addSquare(old, 3, argb(128, 0, 128, 0), {1, 3}, {0, 0});
            driver.runScene(old);
            Image target(16, 12);
            Canvas canvas(target);
            auto frame = [&] {
                if (!hostPicture) return driver.frame();
                Director::shared().drawFrame(canvas);
                return target;
            };
            frames[pass].push_back(frame());
            Scene* in = coloured(argb(255, 0, 0, 255));
            std::uint32_t seeThrough = argb(100, 0, 100, 0);
            addSquare(in, 4, seeThrough, {8, 6});
            if (c.inFromTheLeft) addSquare(in, 4, seeThrough, {-5, 4});
            RefPtr<TransitionScene> transition(c.create(in));
            // Changed as the switch is asked for, after the last frame of the scene.
            mark->setPosition(6, 5);
            Director::shared().replaceScene(transition.get());
            for (int tick = 0; tick < 64; ++tick) {
                driver.tick();
                frames[pass].push_back(frame());
            }
            outDrawn[pass] = transition->outSceneDrawCount();
        }
        EXPECT_EQ(outDrawn[0], 1) << c.name << ": drawn once into a new picture";
        EXPECT_EQ(outDrawn[1], c.inFromTheLeft ? 1 : 0)
            << c.name << ": the host's picture showed it already";
        ASSERT_EQ(frames[0].size(), frames[1].size());
        for (std::size_t i = 0; i < frames[0].size(); ++i)
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(frames[1][i].pixel(x, y), frames[0][i].pixel(x, y))
                        << c.name << ", frame " << i << " at " << x << "," << y;
        EXPECT_NE(frames[1][1].pixel(7, 6), frames[1][0].pixel(7, 6))
            << c.name << ": the change made in the switch's tick is drawn";
    }
}

// A transition lets go of the scene left's resampled drawings when it keeps that scene's picture;
// what the canvas keeps from then on is the incoming scene's, so the end of the transition keeps
// it: the first frame of the scene at rest draws from it instead of resampling every picture
// again, and nothing of the scene left is held. A switch without a transition lets go of it all.
TEST(TransitionFade, TheIncomingScenesDrawingsOutlastItsEnd) {
    GameDriver driver{Size{40, 30}};
    Image target(40, 30);
    Canvas canvas(target);
    std::size_t before = Canvas::keptDrawingBytes();
    auto keptNow = [&] { return Canvas::keptDrawingBytes() - before; };
    auto frame = [&] {
        Director::shared().drawFrame(canvas);
        return target;
    };
    // Turned, so each is resampled and kept from its second frame on; of two sizes, so the two
    // scenes' drawings differ in size.
    auto turnedSquare = [](Scene* scene, std::uint32_t colour, Point at, float scale) {
        Sprite* square = addSquare(scene, 4, colour, at);
        square->setScale(scale);
        square->setRotation(10);
    };
    Scene* old = coloured(argb(255, 255, 0, 0));
    turnedSquare(old, argb(255, 0, 128, 0), {10, 10}, 2.5f);
    driver.runScene(old);
    // Two whole frames: the second sighting keeps the drawing.
    Director::shared().setDamageTracking(false);
    frame();
    frame();
    Director::shared().setDamageTracking(true);
    ASSERT_GT(keptNow(), 0u);

    Scene* in = coloured(argb(255, 0, 0, 255));
    turnedSquare(in, argb(255, 200, 200, 0), {25, 15}, 3.0f);
    // What the incoming scene alone keeps, drawn twice by a canvas of its own.
    std::size_t withProbe = 0;
    {
        Image other(40, 30);
        Canvas probe(other);
        for (int i = 0; i < 2; ++i)
            in->visit(probe, AffineTransform::identity());
        withProbe = keptNow();
    }
    std::size_t inKept = withProbe - keptNow();
    ASSERT_GT(inKept, 0u);

    Director::shared().replaceScene(TransitionFade::create(1.0f, in));
    std::size_t lastFrameOfTheFade = 0;
    do {
        lastFrameOfTheFade = keptNow();
        driver.tick();
        frame();
    } while (Director::shared().isInTransition());
    EXPECT_EQ(lastFrameOfTheFade, inKept) << "the incoming scene's drawing, nothing of the other";
    // The end, and the tick after it, which lets go of the scene left's pictures.
    EXPECT_EQ(keptNow(), inKept);
    driver.tick();
    Image atRest = frame();
    EXPECT_EQ(keptNow(), inKept);
    Image afresh = driver.frame();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(atRest.pixel(x, y), afresh.pixel(x, y)) << x << "," << y;

    driver.runScene(coloured(argb(255, 0, 255, 0)));
    frame();
    EXPECT_EQ(keptNow(), 0u) << "a switch without a transition lets go of every drawing";
}

// While the incoming scene stands still, its frames copy a picture of it kept from its second
// frame, with the pixels of the scene drawn afresh; a change in it draws it again, and it is kept
// again once it stands still. A clipped canvas (the reference here) always draws it afresh.
TEST(TransitionFade, AStillIncomingSceneIsCopiedFromAPictureOfIt) {
    std::vector<Image> frames[2];
    int inDrawn[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
        bool reference = pass == 0;
        GameDriver driver{Size{16, 12}};
        driver.runScene(coloured(argb(255, 255, 0, 0)));
        Image target(16, 12);
        Canvas canvas(target);
        Director::shared().drawFrame(canvas);
        Scene* in = coloured(argb(255, 0, 0, 255));
        Sprite* mark = addSquare(in, 4, argb(160, 0, 200, 0), {8, 6});
        mark->setScale(1.5f);
        RefPtr<TransitionFade> fade(TransitionFade::create(1.0f, in));
        Director::shared().replaceScene(fade.get());
        for (int tick = 0; tick < 64; ++tick) {
            driver.tick();
            if (!Director::shared().isInTransition()) break;
            // Moved for two ticks in the second half, then still again.
            if (tick == 40 || tick == 41) mark->setPositionX(mark->getPositionX() + 1.5f);
            if (reference) {
                // The transition drawn by hand into the whole target, clipped to it.
                canvas.setClip({0, 0, 16, 12});
                fade->visit(canvas, AffineTransform::identity());
                canvas.resetClip();
            } else {
                Director::shared().drawFrame(canvas);
            }
            frames[pass].push_back(target);
        }
        inDrawn[pass] = fade->inSceneDrawCount();
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (std::size_t i = 0; i < frames[0].size(); ++i)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(frames[1][i].pixel(x, y), frames[0][i].pixel(x, y))
                    << "frame " << i << " at " << x << "," << y;
    EXPECT_GE(inDrawn[0], 29) << "every frame of the second half, afresh";
    // The first two frames, the two frames of the move and the one after it that keeps it again.
    EXPECT_EQ(inDrawn[1], 5);
}

// While the scene left fades out, the incoming scene's drawings are made on the worker, so the
// first frame that shows it draws them from what is kept and resamples none of its pictures.
TEST(TransitionFade, TheIncomingScenesDrawingsAreMadeWhileTheSceneLeftFadesOut) {
    GameDriver driver{Size{40, 30}};
    Image target(40, 30);
    Canvas canvas(target);
    driver.runScene(coloured(argb(255, 255, 0, 0)));
    Director::shared().drawFrame(canvas);
    std::size_t before = Canvas::keptDrawingBytes();
    Scene* in = coloured(argb(255, 0, 0, 255));
    Sprite* turned = addSquare(in, 4, argb(255, 200, 200, 0), {25, 15});
    turned->setScale(3.0f);
    turned->setRotation(10);
    RefPtr<TransitionFade> fade(TransitionFade::create(1.0f, in));
    Director::shared().replaceScene(fade.get());
    std::uint64_t resampledBefore = 0;
    for (int tick = 0; tick < 31; ++tick) {
        driver.tick();
        Director::shared().drawFrame(canvas);
        if (fade->getProgress() < 0.5f) resampledBefore = canvas.resampledCount();
        if (fade->getProgress() >= 0.5f) break;
    }
    ASSERT_GE(fade->getProgress(), 0.5f);
    EXPECT_GT(Canvas::keptDrawingBytes(), before) << "kept before it was first drawn";
    EXPECT_EQ(fade->inSceneDrawCount(), 1);
    EXPECT_EQ(canvas.resampledCount(), resampledBefore) << "its first frame resampled nothing";
    Image afresh = driver.frame();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(target.pixel(x, y), afresh.pixel(x, y)) << x << "," << y;
}

} // namespace
