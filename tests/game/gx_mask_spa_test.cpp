/*
 * Checks a node that draws an object sprite into a render texture and then rubs part of it out
 * with a mask sprite's alpha. A test builds loose sprites over the fixture's textures, hands them
 * to createMaskForObject, runs one or more passes and reads pixels back by window point, from the
 * render texture or from a frame of the running scene. Creation draws nothing visible by itself,
 * so a pass has to come before the pixels are read. The memory and drawings prepared ahead, and
 * their counters, are static and outlive a node: prepareTextureLike has to run before the creation
 * it is meant for, and counts are compared with a value read just before.
 */
#include "game/workshop/gx_mask_spa.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "engine/render/blend.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"
#include "tests/support/pixels.h"

namespace {

using engine::Image;
using engine::Point;
using engine::RefPtr;
using engine::Sprite;
using engine::Texture;

// Object boxes, mask boxes and sample points below are worked out for this window; a sprite at
// (-50, -50) lies wholly outside it.
constexpr engine::Size kWindow{64, 48};

// The colour has to be premultiplied already: no channel may exceed alpha, because nothing here
// scales it.
RefPtr<Texture> solidTexture(int w, int h, std::uint32_t premultipliedArgb) {
    Image image(w, h);
    image.fill(premultipliedArgb);
    return Texture::fromImage(std::move(image));
}

// A sprite in no scene, centred on `centre`; the caller keeps the texture alive.
Sprite* looseSprite(Texture* texture, Point centre) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(centre);
    return sprite;
}

// The frame's pixel under a window point (rows of an Image are counted from the top).
std::uint32_t pixelAt(const Image& image, float x, float y) {
    // Window y runs upward and image rows run downward, so in a frame 48 high y = 20 is row 48 - 1
    // - 20 = 27. Fractions are cut off by the casts, and the point must lie inside the image.
    return image.pixel(static_cast<int>(x), image.height() - 1 - static_cast<int>(y));
}

// The render texture's pixel under a window point: it holds only part of the window.
std::uint32_t pixelAt(const engine::RenderTexture* texture, float x, float y) {
    return texture->pixelAt({x, y});
}

// Members are built in the order they are declared and destroyed in reverse, so the driver exists
// before the textures are made and is still there when they are let go. The fixture's references
// also meet looseSprite's demand that the textures stay alive for the length of a test.
struct MaskFixture : ::testing::Test {
    GameDriver driver{kWindow};
    RefPtr<Texture> red = solidTexture(16, 16, engine::argb(255, 255, 0, 0));
    // Premultiplied black at alpha 128: half of whatever it is drawn over is rubbed away.
    RefPtr<Texture> halfMask = solidTexture(8, 8, engine::argb(128, 0, 0, 0));
    // At alpha 255 the factor one minus alpha is 0, so whatever lies beneath is erased completely.
    // Eight pixels wide and centred on (20, 20), a mask covers 16..24, while the red object there
    // covers 12..28; that is why (13, 13) serves as a point on the object but off the mask.
    RefPtr<Texture> opaqueMask = solidTexture(8, 8, engine::argb(255, 0, 0, 0));

    // The mask node alone in a running scene, so the window shows it.
    game::GxMaskSpa* maskOnScreen(Sprite* object, Sprite* mask) {
        // The node keeps its default position in the scene, so places inside it are also window
        // points. No pass has run yet on return: the test still has to call one to get a picture.
        game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(node);
        driver.runScene(scene);
        return node;
    }
};

TEST_F(MaskFixture, TheRenderTextureCoversTheObjectsBoxAndTheBlendFactorsAreSet) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    // This mask covers -54..-46 both ways, clear of the object's box, so it can erase nothing.
    // Other tests place it here when they want the object whole.
    Sprite* mask = looseSprite(opaqueMask.get(), {-50, -50});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->firstRenderTexture(), nullptr);
    EXPECT_EQ(node->secondRenderTexture(), nullptr);
    EXPECT_EQ(node->getChildrenCount(), 1u);
    // The object's 16 x 16 and two pixels all round, shown where they lie in the window.
    EXPECT_EQ(node->firstRenderTexture()->image().width(), 20);
    EXPECT_EQ(node->firstRenderTexture()->image().height(), 20);
    // The object spans 12..28 on both axes; two more pixels on each side give 10..30, hence the
    // side of 20, the origin at 10 and the centre at 20.
    EXPECT_EQ(node->firstRenderTexture()->origin(), Point(10, 10));
    EXPECT_EQ(node->firstRenderTexture()->getPosition(), Point(20, 20));
    // With these factors the mask's own colour adds nothing and what is already there is
    // multiplied by one minus the mask's alpha. Ordinary blending would paint the mask instead of
    // erasing with it.
    EXPECT_EQ(mask->getBlendFunc(),
              (engine::BlendFunc{engine::GL_ZERO, engine::GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(node->getMaskedObject()->getBlendFunc(),
              (engine::BlendFunc{engine::GL_SRC_ALPHA, engine::GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(node->maskSprite(), mask);
}

// Memory prepared for a lookalike of the object's size becomes the first texture, with the pixels
// of one made afresh; prepared for another size, it is let go and not used.
TEST_F(MaskFixture, AMaskTakesTheTextureMemoryPreparedForItsObjectsSizeOnly) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(halfMask.get(), {20, 20});
    game::GxMaskSpa* fresh = game::GxMaskSpa::createMaskForObject(object, mask);
    ASSERT_NE(fresh, nullptr);
    // The reference picture is made before anything is prepared, so it comes from a texture in
    // ordinary memory.
    fresh->mask();
    struct Case {
        int lookalikeSide;
        bool taken;
    };
    // A side of 16 needs the same 20 x 20 texture as the object. A side of 12 needs 16 x 16, which
    // does not fit.
    for (const Case& c : {Case{16, true}, Case{12, false}}) {
        RefPtr<Texture> lookalike =
            solidTexture(c.lookalikeSide, c.lookalikeSide, engine::argb(255, 0, 0, 255));
        // The lookalike is blue and the object red, so a pixel left over from the preparation
        // would show in the comparison below.
        game::GxMaskSpa::prepareTextureLike(*looseSprite(lookalike.get(), {20, 20}));
        int before = game::GxMaskSpa::texturesMadeInPreparedMemory();
        game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(game::GxMaskSpa::texturesMadeInPreparedMemory(), before + (c.taken ? 1 : 0));
        // A second mask for the same object shows that one preparation serves at most one mask:
        // had the first creation left it behind, this one could take it and raise the count.
        game::GxMaskSpa* next = game::GxMaskSpa::createMaskForObject(object, mask);
        EXPECT_EQ(game::GxMaskSpa::texturesMadeInPreparedMemory(), before + (c.taken ? 1 : 0))
            << "let go by the mask it was prepared for";
        ASSERT_NE(next, nullptr);
        node->mask();
        const Image& made = node->firstRenderTexture()->image();
        const Image& afresh = fresh->firstRenderTexture()->image();
        ASSERT_EQ(made.width(), afresh.width());
        ASSERT_EQ(made.height(), afresh.height());
        EXPECT_EQ(node->firstRenderTexture()->origin(), fresh->firstRenderTexture()->origin());
        for (int y = 0; y < made.height(); ++y)
            for (int x = 0; x < made.width(); ++x)
                ASSERT_EQ(made.pixel(x, y), afresh.pixel(x, y)) << x << "," << y;
    }
}

// A lookalike that is the object's own picture at its place has both of maskTwice's drawings
// made ahead on the worker: the mask takes them, with the pixels of a mask that made them itself.
// Any other picture, place or look, or a first pass other than maskTwice, draws afresh.
TEST_F(MaskFixture, MaskTwiceTakesTheDrawingMadeAheadOnlyForTheSameDrawAndKeepsItsPixels) {
    Image shaded(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // Alpha runs from 40 to 40 + 13 * 15 + 11 = 246, so it fits in a byte and no pixel is
            // fully clear or fully opaque. Red stays below alpha and blue is half of it, which
            // keeps the colour premultiplied: at the last pixel they are 230 and 123 under 246.
            auto a = static_cast<std::uint8_t>(40 + 13 * x + y);
            shaded.setPixel(x, y,
                            engine::argb(a, static_cast<std::uint8_t>(a * x / 16), 0,
                                         static_cast<std::uint8_t>(a / 2)));
        }
    RefPtr<Texture> picture = Texture::fromImage(shaded);
    // Equal pixels in a separate texture: the case using it shows that a drawing is matched by the
    // texture it was made from, not by what the picture looks like.
    RefPtr<Texture> other = Texture::fromImage(shaded);
    const Point at{21.3f, 19.6f};
    // Each call builds a new sprite, so the lookalike and the object are never the same one. A
    // match has to come from texture, place, scale and opacity, not from the sprite's address.
    auto placed = [&](Texture* texture, Point centre, std::uint8_t opacity) {
        Sprite* sprite = looseSprite(texture, centre);
        sprite->setScale(1.0275f);
        sprite->setOpacity(opacity);
        return sprite;
    };
    enum class First { MaskTwice, ReDrawMask, MaskWithoutClear };
    struct Case {
        const char* name;
        Texture* lookalike;
        Point where;
        std::uint8_t opacity;
        First first;
        bool taken;
        bool changedAfter = false; // The picture changes between the two.
    };
    const Case cases[] = {
        {"the same draw", picture.get(), at, 255, First::MaskTwice, true},
        {"moved a fraction", picture.get(), {at.x + 0.25f, at.y}, 255, First::MaskTwice, false},
        {"fainter", picture.get(), at, 200, First::MaskTwice, false},
        {"another picture of the same pixels", other.get(), at, 255, First::MaskTwice, false},
        {"erased first", picture.get(), at, 255, First::ReDrawMask, false},
        {"drawn over first", picture.get(), at, 255, First::MaskWithoutClear, false},
        {"the picture changed meanwhile", picture.get(), at, 255, First::MaskTwice, false, true},
    };
    // Runs exactly one pass as the node's first drawing, because that first pass decides whether a
    // drawing made ahead can be used.
    auto passes = [](game::GxMaskSpa& node, First first) {
        if (first == First::MaskTwice) node.maskTwice();
        if (first == First::ReDrawMask) node.reDrawMask();
        if (first == First::MaskWithoutClear) node.maskWithoutClear();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* mask = looseSprite(opaqueMask.get(), {-50, -50}); // Off the texture.
        // Made and drawn before prepareTextureLike is called in this round, so this mask cannot
        // use up the drawing prepared for the node under test.
        game::GxMaskSpa* fresh =
            game::GxMaskSpa::createMaskForObject(placed(picture.get(), at, 255), mask);
        ASSERT_NE(fresh, nullptr);
        passes(*fresh, c.first);
        game::GxMaskSpa::prepareTextureLike(*placed(c.lookalike, c.where, c.opacity));
        if (c.changedAfter) {
            // Waits for the worker's drawing first; the fresh mask is made of the new pixels.
            picture->mutableImage().setPixel(3, 3, engine::argb(255, 0, 255, 0));
            picture->markChanged();
            fresh = game::GxMaskSpa::createMaskForObject(placed(picture.get(), at, 255), mask);
            ASSERT_NE(fresh, nullptr);
            passes(*fresh, c.first);
        }
        int before = game::GxMaskSpa::layersDrawnAheadTaken();
        game::GxMaskSpa* node =
            game::GxMaskSpa::createMaskForObject(placed(picture.get(), at, 255), mask);
        ASSERT_NE(node, nullptr);
        passes(*node, c.first);
        // Read after the pass and not straight after creation: in the two cases that begin with
        // another pass, everything matches at creation and the drawing is still left unused.
        EXPECT_EQ(game::GxMaskSpa::layersDrawnAheadTaken(), before + (c.taken ? 1 : 0));
        const Image& made = node->firstRenderTexture()->image();
        const Image& afresh = fresh->firstRenderTexture()->image();
        ASSERT_EQ(made.width(), afresh.width());
        ASSERT_EQ(made.height(), afresh.height());
        EXPECT_EQ(made.colorKeptUnderAlpha(), afresh.colorKeptUnderAlpha());
        EXPECT_EQ(test_support::differingPixels(made, afresh), 0);
        // Drawn again later (the station's eraser passes), it changes as a fresh one does.
        node->mask();
        fresh->mask();
        // Both names refer to the images inside the render textures, so they show the state after
        // the extra mask(). The length is height times stride, which compares whole rows,
        // including bytes that may follow the last pixel of a row.
        EXPECT_EQ(std::memcmp(std::as_const(made).data(), std::as_const(afresh).data(),
                              static_cast<std::size_t>(made.height()) * made.strideBytes()),
                  0);
    }
}

TEST_F(MaskFixture, AfterMaskThePixelsOutsideTheObjectAreTransparent) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(opaqueMask.get(), {-50, -50});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    // Fill the texture first, so that only the clear of mask() can make the outside transparent.
    node->maskWithClear(0, 0, 1, 1);
    // The texture covers 10..30 only, so (50, 40) is outside it. Such a point reads as the colour
    // of the last clear, as if the texture filled the window.
    EXPECT_EQ(pixelAt(node->firstRenderTexture(), 50, 40), engine::argb(255, 0, 0, 255));

    node->mask();
    const engine::RenderTexture* image = node->firstRenderTexture();
    // The first two points are outside the texture. The last two are in the margin between the
    // object's edge at 28 and the texture's edge at 30, so real pixels are checked as well.
    for (Point outside : {Point(2, 2), Point(50, 40), Point(29, 20), Point(20, 29)}) {
        EXPECT_EQ(pixelAt(image, outside.x, outside.y), 0u) << outside.x << "," << outside.y;
    }
    EXPECT_EQ(pixelAt(image, 20, 20), engine::argb(255, 255, 0, 0));
    EXPECT_EQ(pixelAt(image, 13, 13), engine::argb(255, 255, 0, 0));
}

TEST_F(MaskFixture, AHalfTransparentMaskHalvesTheAlphaAndTwiceLeavesAQuarter) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(halfMask.get(), {20, 20});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    node->mask();
    const engine::RenderTexture* image = node->firstRenderTexture();
    // The mask leaves 1 - 128/255, about 0.498, of the alpha: 255 becomes roughly 127. The
    // tolerance allows for rounding.
    EXPECT_NEAR(engine::alphaOf(pixelAt(image, 20, 20)), 127.5, 1.0);
    // Outside the mask, but on the object, nothing is erased.
    EXPECT_EQ(engine::alphaOf(pixelAt(image, 13, 13)), 255);

    // This pass draws just the mask, with no clear and no object. The erasing therefore builds up:
    // about 127 times 0.498 gives 63, where a full mask() would have come back to 127.
    node->reDrawMask();
    EXPECT_NEAR(engine::alphaOf(pixelAt(image, 20, 20)), 63.75, 1.0);
    EXPECT_EQ(engine::alphaOf(pixelAt(image, 13, 13)), 255);
    // Only alpha is written while the mask is drawn: the colour stays under the lowered alpha.
    EXPECT_EQ(engine::redOf(pixelAt(image, 20, 20)), 255);
}

TEST_F(MaskFixture, AnOpaqueMaskErasesCompletelyAndTheScreenShowsNothingThere) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(opaqueMask.get(), {20, 20});
    game::GxMaskSpa* node = maskOnScreen(object, mask);
    node->mask();
    EXPECT_EQ(engine::alphaOf(pixelAt(node->firstRenderTexture(), 20, 20)), 0);

    Image frame = driver.frame();
    // The erased colour stays in the texture but must not show.
    EXPECT_EQ(engine::redOf(pixelAt(frame, 20, 20)), 0);
    // Still on the object but outside the mask's 16..24, so it proves that the node is being shown
    // and the zero above is not merely an empty screen.
    EXPECT_EQ(engine::redOf(pixelAt(frame, 13, 13)), 255);
    EXPECT_EQ(engine::redOf(pixelAt(frame, 40, 40)), 0);
}

TEST_F(MaskFixture, ReDrawMaskOnAClearedTextureWithoutObjectChangesNothing) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    // With the object hidden, mask() clears the texture and then has just the mask to draw, over
    // nothing.
    object->setVisible(false);
    Sprite* mask = looseSprite(halfMask.get(), {20, 20});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    node->mask();
    Image before = node->firstRenderTexture()->image();
    // Zero alpha times any factor stays zero, and the mask's own colour is blended with factor
    // zero, so repeated passes must not leave black or faint alpha behind.
    node->reDrawMask();
    node->reDrawMask();
    const Image& after = node->firstRenderTexture()->image();
    ASSERT_EQ(after.width(), before.width());
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x)
            ASSERT_EQ(after.pixel(x, y), 0u) << x << "," << y;
    }
}

TEST_F(MaskFixture, MaskWithoutClearDrawsTheObjectOverTheOldContent) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(opaqueMask.get(), {40, 30});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    node->maskWithClear(0, 0, 1, 1);
    // The object now covers 36..52 by 22..38 and the mask 36..44 by 26..34. So (50, 30) is on the
    // object alone and (38, 30) is under both.
    object->setPosition(44, 30);
    node->maskWithoutClear();
    const engine::RenderTexture* image = node->firstRenderTexture();
    EXPECT_EQ(pixelAt(image, 5, 40), engine::argb(255, 0, 0, 255));  // the clear colour stays
    EXPECT_EQ(pixelAt(image, 20, 20), engine::argb(255, 255, 0, 0)); // and so does the old object
    EXPECT_EQ(pixelAt(image, 50, 30), engine::argb(255, 255, 0, 0)); // object drawn over it
    EXPECT_EQ(engine::alphaOf(pixelAt(image, 38, 30)), 0);           // and erased by the mask
}

TEST_F(MaskFixture, AnObjectMovedOutOfTheTexturesBoxGrowsItAndWhatItHeldStays) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(opaqueMask.get(), {20, 20});
    game::GxMaskSpa* node = maskOnScreen(object, mask);
    node->mask();
    object->setPosition(44, 30);
    node->maskWithoutClear();
    const engine::RenderTexture* image = node->firstRenderTexture();
    // The old box is 10..30 both ways and the moved object with its margin needs 34..54 by 20..40.
    // Together they span 10..54 by 10..40, which is 44 by 30.
    EXPECT_EQ(image->image().width(), 44);
    EXPECT_EQ(image->image().height(), 30);
    EXPECT_EQ(engine::alphaOf(pixelAt(image, 20, 20)), 0); // erased by the first pass
    EXPECT_EQ(pixelAt(image, 13, 13), engine::argb(255, 255, 0, 0));
    EXPECT_EQ(pixelAt(image, 50, 36), engine::argb(255, 255, 0, 0));
    // Inside the grown box but on neither drawing of the object: area added by growing has to
    // start transparent.
    EXPECT_EQ(pixelAt(image, 30, 35), 0u);

    // On screen both lie where they were drawn, and nothing shows around them.
    Image frame = driver.frame();
    EXPECT_EQ(engine::redOf(pixelAt(frame, 13, 13)), 255);
    EXPECT_EQ(engine::redOf(pixelAt(frame, 50, 36)), 255);
    EXPECT_EQ(engine::redOf(pixelAt(frame, 20, 20)), 0);
    EXPECT_EQ(engine::redOf(pixelAt(frame, 30, 35)), 0);
    // Beyond the grown texture's edges at 54 and 40, so the scene's empty background is seen here.
    EXPECT_EQ(engine::redOf(pixelAt(frame, 60, 45)), 0);
}

TEST_F(MaskFixture, AnObjectInNoSceneIsDrawnAtItsOwnPositionAndThroughItsParents) {
    Sprite* object = looseSprite(red.get(), {40, 10});
    object->setScale(0.5f);
    Sprite* mask = looseSprite(opaqueMask.get(), {-50, -50});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    node->mask();
    const engine::RenderTexture* image = node->firstRenderTexture();
    EXPECT_EQ(pixelAt(image, 40, 10), engine::argb(255, 255, 0, 0));
    EXPECT_EQ(pixelAt(image, 45, 10), 0u); // half of 16 wide: 36..44
    EXPECT_EQ(pixelAt(image, 20, 20), 0u);

    // A mask sprite that is a child of a node outside any scene goes through that parent.
    engine::Node* holder = engine::Node::create();
    // The holder has no parent to keep it alive, so the test holds its own reference until the
    // last pass is done; the release at the end balances it.
    holder->retain();
    holder->setPosition(30, 5);
    // The parent's (30, 5) and the child's (10, 5) add up to (40, 10), so the mask covers 36..44
    // by 6..14, exactly the halved object. If the parent were ignored, it would cover 6..14 across
    // and miss the object.
    Sprite* childMask = looseSprite(opaqueMask.get(), {10, 5});
    holder->addChild(childMask);
    node->setMask(childMask);
    node->reDrawMask();
    // It also shows that a sprite given through setMask erases like the one given at creation:
    // with ordinary blending an opaque black mask would leave alpha at 255.
    EXPECT_EQ(engine::alphaOf(pixelAt(image, 40, 10)), 0);
    EXPECT_EQ(engine::alphaOf(pixelAt(image, 37, 8)), 0);
    holder->release();
}

TEST_F(MaskFixture, SetObjectAndSetMaskKeepTheirOwnReferences) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(opaqueMask.get(), {-50, -50});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    // Counted after creation, so references taken there are part of the starting value and the
    // increase below belongs to the setters alone.
    std::uint32_t objectRefs = object->referenceCount();
    std::uint32_t maskRefs = mask->referenceCount();
    node->setObject(object);
    node->setMask(mask);
    EXPECT_EQ(object->referenceCount(), objectRefs + 1);
    EXPECT_EQ(mask->referenceCount(), maskRefs + 1);
    // Setting the same ones again does not pile up references.
    node->setObject(object);
    node->setMask(mask);
    EXPECT_EQ(object->referenceCount(), objectRefs + 1);
    EXPECT_EQ(mask->referenceCount(), maskRefs + 1);
}

TEST_F(MaskFixture, RemoveAllWithoutASecondTextureRemovesTheFirstOnly) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(opaqueMask.get(), {-50, -50});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    // A child that is not one of the node's textures shows that removal picks out the textures and
    // does not empty the whole list of children.
    engine::Node* other = engine::Node::create();
    node->addChild(other);
    ASSERT_EQ(node->getChildrenCount(), 2u);
    node->removeAllObjectOfMaksing();
    ASSERT_EQ(node->getChildrenCount(), 1u);
    EXPECT_EQ(node->getChildren()[0], other);
    // Callers have to be ready for null here, and a texture pointer fetched before the removal is
    // no longer kept alive by the node.
    EXPECT_EQ(node->firstRenderTexture(), nullptr);
    // Passes on a node without textures do nothing.
    node->mask();
    node->reDrawMask2();
}

TEST_F(MaskFixture, TheSecondTextureLiesBeneathTheFirstAndIsRemovedToo) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(halfMask.get(), {20, 20});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    RefPtr<Texture> blue = solidTexture(16, 16, engine::argb(255, 0, 0, 255));
    Sprite* second = looseSprite(blue.get(), {40, 30});
    // The second texture exists only after this call. Its object covers 32..48 by 22..38, apart
    // from the mask's 16..24, so the passes below leave (40, 30) at full strength.
    node->initWithObject2(second);
    ASSERT_NE(node->secondRenderTexture(), nullptr);
    // A negative order draws it before the first texture, which then appears on top.
    EXPECT_EQ(node->secondRenderTexture()->getLocalZOrder(), -1);
    EXPECT_EQ(node->getChildren().front(), node->secondRenderTexture());
    EXPECT_EQ(node->secondRenderTexture()->getPosition(), Point(40, 30));

    node->maskWithClear2(0, 0, 0, 0);
    const engine::RenderTexture* image2 = node->secondRenderTexture();
    EXPECT_EQ(pixelAt(image2, 40, 30), engine::argb(255, 0, 0, 255));
    EXPECT_NEAR(engine::alphaOf(pixelAt(image2, 20, 20)), 0, 0.5); // the old object is gone
    node->reDrawMask2();
    node->maskWithoutClear2();
    EXPECT_EQ(pixelAt(image2, 40, 30), engine::argb(255, 0, 0, 255));
    // The first texture was never drawn.
    EXPECT_EQ(pixelAt(node->firstRenderTexture(), 40, 30), 0u);

    node->removeAllObjectOfMaksing();
    EXPECT_EQ(node->getChildrenCount(), 0u);
}

TEST_F(MaskFixture, SetMaksedSpriteRebuildsTheFirstTextureAndKeepsObjectAndMask) {
    Sprite* object = looseSprite(red.get(), {20, 20});
    Sprite* mask = looseSprite(opaqueMask.get(), {-50, -50});
    game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
    node->mask();
    engine::RenderTexture* old = node->firstRenderTexture();
    // Holding the old texture lets its parent be checked after removal. It also keeps its address
    // in use, so the new texture cannot land there and make the comparison of pointers
    // meaningless.
    old->retain();
    // Null does not clear anything out: the node still builds a new first texture from the object
    // and mask it already has.
    node->setMaksedSprite(nullptr);
    ASSERT_NE(node->firstRenderTexture(), nullptr);
    EXPECT_NE(node->firstRenderTexture(), old);
    EXPECT_EQ(old->getParent(), nullptr);
    old->release();
    EXPECT_EQ(node->getChildrenCount(), 1u);
    // The rebuilt texture starts transparent and nothing of the old picture is carried over; the
    // next pass has to draw it again.
    EXPECT_EQ(pixelAt(node->firstRenderTexture(), 20, 20), 0u);
    node->mask();
    EXPECT_EQ(pixelAt(node->firstRenderTexture(), 20, 20), engine::argb(255, 255, 0, 0));
    EXPECT_EQ(node->maskSprite(), mask);
}

// A picture of every alpha, with premultiplied colours below it.
RefPtr<Texture> speckledTexture(int w, int h) {
    Image image(w, h);
    // A fixed seed gives the same speckles on every run, so a difference found once can be found
    // again.
    std::uint32_t seed = 2024;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The arithmetic is unsigned, so overflow wraps round by definition and simply stirs
            // the bits.
            seed = seed * 1664525u + 1013904223u;
            // A top byte divisible by five becomes fully transparent: 200 turns into 0 and 201
            // stays. This takes in 255 too, so the highest alpha here is 254, and opaque pixels
            // come from patchyTexture.
            std::uint32_t a = (seed >> 24) % 5 == 0 ? 0 : (seed >> 24);
            // The remainder by a + 1 lies in 0..a, which keeps the colour premultiplied. Adding
            // one also avoids dividing by zero when alpha is 0.
            std::uint32_t r = (seed >> 8) % (a + 1), g = (seed >> 12) % (a + 1);
            std::uint32_t b = (seed >> 16) % (a + 1);
            image.setPixel(x, y, engine::argb(a, r, g, b));
        }
    }
    return Texture::fromImage(std::move(image));
}

// Speckles between runs of opaque and of transparent pixels, as the polish station's dirt has.
RefPtr<Texture> patchyTexture(int w, int h) {
    RefPtr<Texture> speckled = speckledTexture(w, h);
    // A copy, so the runs written below do not alter the speckled texture.
    Image image = speckled->image();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The pattern goes by blocks of 6 x 5 pixels. In the top row of blocks x = 0..5 is
            // opaque, 6..11 transparent and 12..17 keeps its speckles; each row of blocks further
            // down shifts this by one block.
            if ((x / 6 + y / 5) % 3 == 0) image.setPixel(x, y, engine::argb(255, 40, 90, 160));
            if ((x / 6 + y / 5) % 3 == 1) image.setPixel(x, y, 0);
        }
    return Texture::fromImage(std::move(image));
}

TEST_F(MaskFixture, MaskTwiceGivesThePixelsOfMaskThenMaskWithoutClear) {
    RefPtr<Texture> speckled = speckledTexture(21, 17);
    RefPtr<Texture> patchy = patchyTexture(37, 29);
    struct Case {
        const char* name;
        float scale, rotation;
        Point objectAt, maskAt;
        bool withChild = false;
        bool isPatchy = false;
    };
    const Case cases[] = {
        {"at scale 1, mask far away", 1, 0, {20, 20}, {-50, -50}},
        {"scaled at a fraction, mask far away", 1.37f, 0, {30.3f, 22.6f}, {-50, -50}},
        {"scaled down and turned, mask far away", 0.71f, 23, {33.5f, 25.25f}, {-50, -50}},
        {"mask just outside the box", 1.2f, 0, {40, 24}, {40, 5}},
        {"mask over a corner", 1.37f, 0, {30.3f, 22.6f}, {22, 14}},
        {"mask over the middle", 1.1f, 10, {30, 24}, {30, 24}},
        {"a picture with a picture on it, mask far away",
         1.37f,
         0,
         {30.3f, 22.6f},
         {-50, -50},
         true},
        {"opaque and transparent runs, scaled a little",
         1.03f,
         0,
         {31, 23},
         {-50, -50},
         false,
         true},
        {"opaque and transparent runs, scaled down",
         0.9f,
         0,
         {28.6f, 21.1f},
         {-50, -50},
         false,
         true},
    };
    // A texture drawn into before is cleared and drawn over as it always was; a fresh one,
    // known transparent, is not cleared again and the object's drawing is written into it.
    enum class Way { Twice, MaskThenMaskWithoutClear, OnAUsedTexture };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a new object, mask and node for each way, so no way starts from another's pixels.
        // The image is returned by value and stays valid whatever becomes of the node.
        auto laidDown = [&](Way way) {
            Sprite* object = looseSprite((c.isPatchy ? patchy : speckled).get(), c.objectAt);
            object->setScale(c.scale);
            object->setRotation(c.rotation);
            // The child's place is given in the object's own space, so it is scaled along with it
            // and both must end up in the same drawing.
            if (c.withChild) object->addChild(looseSprite(speckled.get(), {4.5f, 3.25f}));
            Sprite* mask = looseSprite(halfMask.get(), c.maskAt);
            game::GxMaskSpa* node = game::GxMaskSpa::createMaskForObject(object, mask);
            if (way == Way::OnAUsedTexture) {
                node->mask();
                // Confirms the premise of this way: after one pass the texture is no longer known
                // to be transparent, so the mask() that follows really has to clear it.
                EXPECT_FALSE(node->firstRenderTexture()->image().knownTransparent(
                    {0, 0, node->firstRenderTexture()->image().width(),
                     node->firstRenderTexture()->image().height()}));
            }
            if (way == Way::Twice) {
                node->maskTwice();
            } else {
                node->mask();
                // The object is laid down a second time over the already masked result and masked
                // again. Where the picture is partly clear the second drawing adds to the first,
                // so a single pass would not give the same pixels.
                node->maskWithoutClear();
            }
            return node->firstRenderTexture()->image();
        };
        // Drawn once per case and then held against both slower ways, which checks those two
        // against one another as well.
        Image now = laidDown(Way::Twice);
        for (Way way : {Way::MaskThenMaskWithoutClear, Way::OnAUsedTexture}) {
            SCOPED_TRACE(way == Way::OnAUsedTexture ? "on a used texture" : "on a fresh texture");
            Image before = laidDown(way);
            ASSERT_EQ(now.width(), before.width());
            ASSERT_EQ(now.height(), before.height());
            EXPECT_EQ(test_support::differingPixels(now, before), 0);
            EXPECT_EQ(now.colorKeptUnderAlpha(), before.colorKeptUnderAlpha());
        }
    }
}

} // namespace
