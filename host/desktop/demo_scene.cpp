/*
 * Builds a scene from generated textures and one label, so it loads no picture files. The two
 * texture helpers paint an image pixel by pixel and hand it over as a texture; create() lays the
 * sprites out in fractions of the window size, so the arrangement follows the window's shape.
 */
#include "host/desktop/demo_scene.h"

#include <cmath>

#include "engine/actions/repeat_forever.h"
#include "engine/actions/rotate_by.h"
#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace host {
namespace {

using engine::argb;

engine::RefPtr<engine::Texture> gradient(int w, int h) {
    engine::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        // Runs from 0 in the first row to 255 in the last, taking green from 60 to 145 and blue
        // from 200 to 73. The max avoids a division by zero for an image one row high.
        auto t = static_cast<std::uint8_t>(255 * y / std::max(1, h - 1));
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, argb(255, 30, static_cast<std::uint8_t>(60 + t / 3), 200 - t / 2));
    }
    return engine::Texture::fromImage(std::move(image), "demo-gradient");
}

// An opaque rounded block of one colour, with an antialiased rim.
engine::RefPtr<engine::Texture> block(int w, int h, std::uint8_t r, std::uint8_t g,
                                      std::uint8_t b) {
    engine::Image image(w, h);
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    float radius = std::min(fw, fh) * 0.25f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            // Distance beyond the inner rectangle, zero between the corners. In a 100 by 100 block
            // the radius is 25: pixel (0, 50) is 24.5 out and fully covered, while pixel (0, 0) is
            // about 34.6 out and stays empty.
            float dx = std::max({radius - cx, cx - (fw - radius), 0.0f});
            float dy = std::max({radius - cy, cy - (fh - radius), 0.0f});
            float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            auto a = static_cast<unsigned>(std::lround(coverage * 255));
            // Colours are multiplied by alpha, with 127 added for rounding: 200 at alpha 128 gives
            // 100.
            auto c = [a](unsigned v) { return static_cast<std::uint8_t>((v * a + 127) / 255); };
            image.setPixel(x, y, argb(static_cast<std::uint8_t>(a), c(r), c(g), c(b)));
        }
    }
    return engine::Texture::fromImage(std::move(image), "demo-block");
}

} // namespace

engine::Scene* DemoScene::create(bool moving) {
    engine::Scene* scene = engine::Scene::create();
    engine::Size win = engine::Director::shared().getWinSize();
    // Sizes derive from the shorter side: a 768 by 1024 window gives 96, hence blocks of 144.
    float unit = std::min(win.width, win.height) / 8;

    engine::Sprite* background = engine::Sprite::createWithTexture(
        gradient(static_cast<int>(win.width), static_cast<int>(win.height)).get());
    background->setPosition(win.width / 2, win.height / 2);
    // The negative order keeps the gradient behind the blocks and the title.
    scene->addChild(background, -1);

    struct Block {
        float x, y;
        std::uint8_t r, g, b;
    };
    const Block blocks[] = {
        {0.25f, 0.3f, 230, 80, 40}, {0.5f, 0.45f, 250, 200, 40}, {0.75f, 0.3f, 60, 200, 90}};
    engine::Sprite* turning = nullptr;
    for (const Block& b : blocks) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(
            block(static_cast<int>(unit * 1.5f), static_cast<int>(unit * 1.5f), b.r, b.g, b.b)
                .get());
        sprite->setPosition(win.width * b.x, win.height * b.y);
        scene->addChild(sprite);
        // The first block is the one that turns; the table must not be empty, since `turning` is
        // used unchecked below.
        if (!turning) turning = sprite;
    }
    turning->setRotation(20);
    if (moving)
        turning->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0f, 360)));

    engine::Label* title = engine::Label::create("Boltwick robot workshop", "bold", unit * 0.5f,
                                                 engine::Size(win.width * 0.8f, unit * 2),
                                                 engine::TextAlignment::Center);
    title->setPosition(win.width / 2, win.height * 0.75f);
    scene->addChild(title);
    return scene;
}

} // namespace host
