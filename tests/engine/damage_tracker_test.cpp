#include "engine/core/damage_tracker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/actions/move_by.h"
#include "engine/actions/rotate_by.h"
#include "engine/core/director.h"
#include "engine/core/transition_slide_in_r.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/label.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/render_texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

RefPtr<Texture> picture(int w, int h, std::uint8_t shade) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           argb(255, shade, static_cast<std::uint8_t>(x * 9),
                                static_cast<std::uint8_t>(y * 9)));
    return Texture::fromImage(std::move(image), "picture");
}

// A scene of overlapping sprites, a progress bar, a label and a render texture, drawn into a
// window-sized frame the way a host draws it, next to a full redraw of the same moment.
struct Stage {
    GameDriver driver{Size{120, 90}};
    Scene* scene = Scene::create();
    RefPtr<Texture> a = picture(30, 20, 200), b = picture(24, 24, 90), c = picture(16, 40, 30);
    Sprite* first = Sprite::createWithTexture(a.get());
    Sprite* second = Sprite::createWithTexture(b.get());
    Sprite* third = Sprite::createWithTexture(c.get());
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(c.get()));
    Label* label = Label::create("Boltwick", "", 14, Size(), TextAlignment::Left);
    RenderTexture* layer = RenderTexture::create(120, 90);
    Image frame{120, 90}, whole{120, 90};
    Canvas canvas{frame}, wholeCanvas{whole};

    Stage() {
        first->setPosition(30, 30);
        second->setPosition(45, 40);
        second->setRotation(20);
        third->setPosition(90, 50);
        bar->setPosition(100, 20);
        bar->setPercentage(40);
        label->setPosition(60, 75);
        layer->setPosition(60, 45);
        for (Node* n : std::vector<Node*>{first, second, third, bar, label, layer})
            scene->addChild(n);
        driver.runScene(scene);
        draw();
    }
    // Draws the next frame; true when it matches a full redraw.
    bool draw() {
        Director::shared().drawFrame(canvas);
        wholeCanvas.clear(0, 0, 0, 1);
        scene->visit(wholeCanvas, AffineTransform::identity());
        return std::memcmp(std::as_const(frame).data(), std::as_const(whole).data(),
                           static_cast<size_t>(120) * 90 * 4) == 0;
    }
    std::int64_t drawnArea() const {
        std::int64_t area = 0;
        for (const PixelBox& box : Director::shared().lastDrawnBoxes())
            area += box.area();
        return area;
    }
};

struct Change {
    std::string what;
    std::function<void(Stage&)> apply;
    // Most pixels the changed frame may redraw (the window has 10800).
    std::int64_t maxArea;
};

TEST(DamageTracker, EachKindOfChangeRedrawsLittleAndMatchesAFullRedraw) {
    const std::vector<Change> changes = {
        {"nothing", [](Stage&) {}, 0},
        {"a move", [](Stage& s) { s.first->setPosition(34, 28); }, 2 * 38 * 28},
        {"a turn", [](Stage& s) { s.second->setRotation(35); }, 40 * 40},
        {"an overlapped sprite fading", [](Stage& s) { s.first->setOpacity(100); }, 34 * 24},
        {"hiding", [](Stage& s) { s.third->setVisible(false); }, 20 * 44},
        {"removing", [](Stage& s) { s.second->removeFromParent(); }, 40 * 40},
        {"raising above its neighbour", [](Stage& s) { s.first->setLocalZOrder(5); }, 34 * 24},
        {"a new sprite",
         [](Stage& s) {
             Sprite* more = Sprite::createWithTexture(s.b.get());
             more->setPosition(10, 80);
             s.scene->addChild(more);
         },
         28 * 28},
        {"a longer bar", [](Stage& s) { s.bar->setPercentage(90); }, 20 * 44},
        {"new text", [](Stage& s) { s.label->setString("Boltwick!"); }, 120 * 30},
        {"a dot in the render texture",
         [](Stage& s) {
             s.layer->begin();
             s.layer->canvas().fillRect(Rect(70, 20, 3, 3), AffineTransform::identity(),
                                        argb(255, 255, 255, 0));
             s.layer->end();
         },
         9 * 9},
        {"a picture's pixels changing",
         [](Stage& s) { s.c->mutableImage().setPixel(3, 3, 0xFFFFFFFFu); }, 8 * 8},
    };
    for (const Change& change : changes) {
        Stage stage;
        change.apply(stage);
        EXPECT_TRUE(stage.draw()) << change.what;
        EXPECT_LE(stage.drawnArea(), change.maxArea) << change.what;
        if (change.maxArea > 0) {
            EXPECT_GT(stage.drawnArea(), 0) << change.what;
        }
    }
}

TEST(DamageTracker, AFrameDrawnElsewhereOrAWindowChangeRedrawsTheWholeWindow) {
    const std::vector<std::pair<std::string, std::function<void(Stage&)>>> cases = {
        {"someone else wrote to the frame", [](Stage& s) { s.frame.setPixel(5, 5, 0xFF00FF00u); }},
        {"the frame went into another picture",
         [](Stage&) {
             Image other(120, 90);
             Canvas canvas(other);
             Director::shared().drawFrame(canvas);
         }},
        {"a new view", [](Stage&) { Director::shared().setView(Size(120, 90)); }},
        {"reloaded resources", [](Stage&) { Director::shared().reloadRenderingResources(); }},
    };
    for (const auto& [what, apply] : cases) {
        Stage stage;
        apply(stage);
        EXPECT_TRUE(stage.draw()) << what;
        EXPECT_EQ(stage.drawnArea(), 120 * 90) << what;
    }
}

TEST(DamageTracker, ManyScatteredChangesAreMergedIntoAFewBoxes) {
    Stage stage;
    std::vector<Sprite*> dots;
    for (int i = 0; i < 20; ++i) {
        Sprite* dot = Sprite::createWithTexture(stage.b.get());
        dot->setScale(0.1f);
        dot->setPosition(static_cast<float>(6 + (i * 37) % 110),
                         static_cast<float>(6 + (i * 53) % 80));
        stage.scene->addChild(dot);
        dots.push_back(dot);
    }
    EXPECT_TRUE(stage.draw());
    for (Sprite* dot : dots)
        dot->setPositionX(dot->getPositionX() + 1);
    EXPECT_TRUE(stage.draw());
    EXPECT_LE(Director::shared().lastDrawnBoxes().size(), DamageTracker::kMaxBoxes);
}

// A scene sliding in over another: each frame moves the last one's pixels and draws only the
// strip it uncovers, what changed in it and what of it lies left of its edge, and still has the
// pixels of a full redraw; a scene whose own pictures do not hide what is under it is drawn whole.
TEST(DamageTracker, ASlidingSceneMovesTheLastFrameAndMatchesAFullRedraw) {
    struct Case {
        std::string what;
        bool opaqueBackground;
        // The first frames are whole: the scene left is kept, the background seen to be opaque.
        int maxWholeFrames;
    };
    const std::vector<Case> cases = {
        {"an opaque background", true, 3},
        {"no background of its own", false, 1000},
    };
    for (const Case& c : cases) {
        Stage stage;
        Scene* in = Scene::create();
        Image back(120, 90);
        back.fill(argb(255, 20, 90, 160));
        RefPtr<Texture> backTexture = Texture::fromImage(std::move(back), "back");
        if (c.opaqueBackground) {
            Sprite* background = Sprite::createWithTexture(backTexture.get());
            background->setPosition(60, 45);
            in->addChild(background);
        }
        // One turning, one moving, one waiting left of the scene's edge (seen over the scene
        // left while the slide goes on).
        Sprite* turning = Sprite::createWithTexture(stage.b.get());
        turning->setPosition(40, 40);
        turning->setScale(1.3f);
        turning->runAction(RotateBy::create(1.0f, 180));
        Sprite* moving = Sprite::createWithTexture(stage.a.get());
        moving->setPosition(90, 20);
        moving->runAction(MoveBy::create(1.0f, Point(-20, 30)));
        Sprite* waiting = Sprite::createWithTexture(stage.c.get());
        waiting->setPosition(-15, 60);
        for (Node* n : std::vector<Node*>{turning, moving, waiting})
            in->addChild(n);
        Director::shared().replaceScene(TransitionSlideInR::create(1.0f, in));
        int frames = 0, whole = 0, differing = 0;
        for (int i = 0; i < 66; ++i) {
            stage.driver.tick();
            Director::shared().drawFrame(stage.canvas);
            stage.wholeCanvas.clear(0, 0, 0, 1);
            Director::shared().getShownScene()->visit(stage.wholeCanvas,
                                                      AffineTransform::identity());
            ++frames;
            if (std::memcmp(std::as_const(stage.frame).data(), std::as_const(stage.whole).data(),
                            static_cast<size_t>(120) * 90 * 4) != 0)
                ++differing;
            const std::vector<PixelBox>& drawn = Director::shared().lastDrawnBoxes();
            if (drawn.size() == 1 && drawn[0] == PixelBox{0, 0, 120, 90}) ++whole;
        }
        EXPECT_FALSE(Director::shared().isInTransition()) << c.what;
        EXPECT_EQ(differing, 0) << c.what;
        EXPECT_LE(whole, c.maxWholeFrames) << c.what << ", of " << frames;
        if (!c.opaqueBackground) {
            EXPECT_GE(whole, 59) << c.what;
        }
    }
}

// The final screen's taken picture: an opaque picture the size of the window shrinks over the
// scene under a fading flash. Where it lies nothing under it can show, so nothing under it is
// drawn (a scaled picture under it is never even looked at, so never kept), and every frame still
// has the pixels of a full redraw.
TEST(DamageTracker, WhatAnOpaquePictureHidesIsNotDrawnAndTheFramesMatchAFullRedraw) {
    GameDriver driver{Size{120, 90}};
    Scene* scene = Scene::create();
    RefPtr<Texture> ground = picture(120, 90, 40), art = picture(30, 20, 200);
    Image white(8, 8);
    white.fill(0xFFFFFFFFu);
    RefPtr<Texture> flashPicture = Texture::fromImage(std::move(white), "flash");
    Sprite* background = Sprite::createWithTexture(ground.get());
    background->setAnchorPoint({0, 0});
    Sprite* under = Sprite::createWithTexture(art.get());
    under->setPosition(100, 75);
    under->setScale(1.5f);
    Sprite* photo = Sprite::createWithTexture(picture(120, 90, 120).get());
    photo->setPosition(60, 45);
    Sprite* flash = Sprite::createWithTexture(flashPicture.get());
    flash->setPosition(60, 45);
    flash->setScaleX(15);
    flash->setScaleY(11.25f);
    for (Node* n : std::vector<Node*>{background, under, photo, flash})
        scene->addChild(n);
    driver.runScene(scene);
    Image frame{120, 90}, whole{120, 90};
    Canvas canvas{frame}, wholeCanvas{whole};
    // The full redraw keeps nothing (its pixels are the same), so what is kept is the frame's.
    wholeCanvas.setKeepsDrawings(false);
    std::size_t before = Canvas::keptDrawingBytes();
    auto draw = [&](int tick) {
        Director::shared().drawFrame(canvas);
        wholeCanvas.clear(0, 0, 0, 1);
        scene->visit(wholeCanvas, AffineTransform::identity());
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ(frame.pixel(x, y), whole.pixel(x, y))
                    << "tick " << tick << " at " << x << "," << y;
    };
    // Two frames with the photo alone over the background: the canvas has looked at it by then
    // and knows it is opaque (as the final screen's first frames of its sign do).
    under->setVisible(false);
    flash->setVisible(false);
    draw(-2);
    photo->setPositionX(61);
    draw(-1);
    photo->setPositionX(60);
    under->setVisible(true);
    flash->setVisible(true);
    photo->runAction(Sequence::create({DelayTime::create(0.1f), ScaleTo::create(0.5f, 0.2f)}));
    flash->runAction(FadeOut::create(0.35f));
    for (int tick = 0; tick < 45; ++tick) {
        driver.tick();
        draw(tick);
        // While the photo covers the window (0.1 s) the picture under it is never drawn, so it
        // is never kept either; it is as soon as its edge shows.
        if (tick < 6) {
            EXPECT_EQ(Canvas::keptDrawingBytes(), before) << "tick " << tick;
        }
    }
    under->setOpacity(200);
    draw(45);
    under->setOpacity(255);
    draw(46);
    EXPECT_GT(Canvas::keptDrawingBytes(), before) << "seen twice once uncovered, and kept";
}

// A picture decoded from a file is known to show only part of itself (a tool or a saw blade in
// transparent margins): moving, turning or scaling it redraws round what shows, a texel wider
// for filtering, and every frame still has the pixels of a full redraw.
TEST(DamageTracker, APictureWithTransparentMarginsDamagesOnlyWhatShows) {
    Image art(60, 40);
    for (int y = 17; y < 23; ++y)
        for (int x = 26; x < 34; ++x)
            art.setPixel(x, y,
                         argb(x < 30 ? 255 : 120, static_cast<std::uint8_t>(x * 3),
                              static_cast<std::uint8_t>(x < 30 ? 200 : 100),
                              static_cast<std::uint8_t>(y * 2)));
    // A lone faint texel at the corner of what shows still shows.
    art.setPixel(25, 16, argb(60, 60, 0, 0));
    std::string path =
        (std::filesystem::temp_directory_path() / "boltwick-damage-margins.png").string();
    ASSERT_TRUE(art.savePng(path));
    Stage stage;
    Texture* texture = TextureCache::shared().textureForFile(path);
    ASSERT_NE(texture, nullptr);
    Sprite* tool = Sprite::createWithTexture(texture);
    tool->setPosition(60, 45);
    stage.scene->addChild(tool);
    ASSERT_TRUE(stage.draw());
    ASSERT_TRUE(stage.draw()) << "decoded by the first frame's drawing";
    ASSERT_EQ(texture->visiblePart(), (PixelBox{25, 16, 34, 23}));
    // What shows is 9 x 7 texels; with a texel round it and the tracker's margin, a box of about
    // 15 x 13 pixels where it was and where it is (the whole picture's would be 64 x 44).
    const std::vector<Change> changes = {
        {"nothing", [](Stage&) {}, 0},
        {"a small move", [tool](Stage&) { tool->setPosition(63, 47); }, 2 * 16 * 14},
        {"a far move", [tool](Stage&) { tool->setPosition(20, 60); }, 2 * 16 * 14},
        {"a turn", [tool](Stage&) { tool->setRotation(30); }, 16 * 14 + 20 * 20},
        {"a half turn", [tool](Stage&) { tool->setRotation(180); }, 20 * 20 + 16 * 14},
        {"scaled up", [tool](Stage&) { tool->setScale(1.7f); }, 16 * 14 + 24 * 21},
        {"mirrored", [tool](Stage&) { tool->setScaleX(-1); }, 24 * 21 + 24 * 21},
        {"fading", [tool](Stage&) { tool->setOpacity(90); }, 24 * 21},
        // Filtering reaches half a texel past what shows: 4 pixels at eight times its size, past
        // the tracker's margin of 2.
        {"scaled up eight times",
         [tool](Stage&) {
             tool->setOpacity(255);
             tool->setRotation(0);
             tool->setScale(8);
             tool->setPosition(60, 45);
         },
         120 * 90},
        {"moved at eight times", [tool](Stage&) { tool->setPosition(63, 43); }, 2 * 96 * 80},
        {"turned at eight times", [tool](Stage&) { tool->setRotation(10); }, 120 * 90},
    };
    for (const Change& change : changes) {
        change.apply(stage);
        EXPECT_TRUE(stage.draw()) << change.what;
        EXPECT_LE(stage.drawnArea(), change.maxArea) << change.what;
    }
    // Its pixels changed: the whole picture may show now, and so it is redrawn.
    texture->mutableImage().setPixel(2, 2, argb(255, 255, 255, 255));
    EXPECT_TRUE(stage.draw()) << "a texel in the margin";
    EXPECT_EQ(texture->visiblePart(), (PixelBox{0, 0, 60, 40}));
    tool->setPosition(50, 40);
    EXPECT_TRUE(stage.draw()) << "moved with the texel in its margin";
    std::filesystem::remove(path);
}

} // namespace
