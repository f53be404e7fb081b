// Every screen of the game measured in its busiest state, as the typical run reaches it: the
// engine's full redraw, the same composites issued straight to pixman and through SDL2's
// software renderer, a frame while a tool is dragged, the eraser, the saved picture, the launch
// and the whole run.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/game_session.h"
#include "engine/base/background_work.h"
#include "engine/base/work_queue.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/services/files.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/pictures_ahead.h"
#include "game/maker/final_screen.h"
#include "game/maker/nose_screen.h"
#include "game/menus/game_selection.h"
#include "game/menus/hello_world.h"
#include "game/menus/robot_selection.h"
#include "game/workshop/cell_robot.h"
#include "game/workshop/clean_robot.h"
#include "game/workshop/cleaner_robot.h"
#include "game/workshop/gx_mask_spa.h"
#include "game/workshop/hammer_robot.h"
#include "game/workshop/oil_robot.h"
#include "game/workshop/plas_robot.h"
#include "game/workshop/polish_robot.h"
#include "host/android/frame_copy.h"

namespace {

using bench::GameSession;
using bench::Moment;
using engine::AffineTransform;
using engine::Image;
using When = Moment::When;

const std::vector<Moment>& moments() {
    static const std::vector<Moment> list = {
        {"MainMenu", "HelloWorld", When::AfterSeconds, 1.0, 0, "", {}},
        {"Cell", "CellRobot", When::WhileDragging, 0, 3, "", {}},
        {"Hammer", "HammerRobot", When::WhileDragging, 0, 0, "", {}},
        {"Cleaner", "CleanerRobot", When::WhileDragging, 0, 3, "", {}},
        {"Oil", "OilRobot", When::WhileDragging, 0, 3, "", {}},
        {"Pliers", "PlasRobot", When::WhileDragging, 0, 1, "", {}},
        {"Polish", "PolishRobot", When::WhileDragging, 0, 6, "", {}},
        {"Showcase", "CleanRobot", When::AtPicture, 0, 0, "10-clean-robot-showcase.png", {}},
        {"Maker", "NoseScreen", When::BeforeFind, 0, 0, "Cutter-1.png", {}},
        {"Final", "FinalScreen", When::AtPicture, 0, 0, "15-final-screen.png", {}},
        // The promotion popup over a station: the app to show as a finished catalogue download
        // leaves it, then a return from the background and the six seconds before it rises.
        {"PromoPopup", "HammerRobot", When::AtPicture, 0, 0, "05-hammer-station.png",
         [](GameSession& session) {
             auto& store = engine::SettingsStore::shared();
             store.setString(game::keys::kAppToShowName, "Gear Garage");
             store.setString(game::keys::kAppToShowUrl, "https://example.com/apps/gear-garage");
             store.setString(game::keys::kAppToShowImageBuffer,
                             engine::FileUtils::shared().fullPathForFilename("Logo.png"));
             session.command(R"({"cmd":"pause"})");
             session.command(R"({"cmd":"resume"})");
             session.command(R"({"cmd":"advance","seconds":7.5})");
         }},
    };
    return list;
}

const std::vector<std::pair<int, int>> kSizes = {{768, 1024}, {1536, 2048}};

// One drawing of the frame as the node tree issues it: a picture, where its pixels land in the
// window (rows from the top), its opacity and whether it erases.
struct Composite {
    const Image* image;
    AffineTransform pixelsToTarget;
    std::uint8_t opacity;
    bool erase;
    bool colourKeptUnderAlpha;
};

void collect(engine::Node* node, const AffineTransform& parentToWorld, float height,
             std::vector<Composite>& out) {
    if (!node->isVisible()) return;
    AffineTransform toWorld = parentToWorld.after(node->nodeToParentTransform());
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collect(children[i], toWorld, height, out);
    engine::Node::Drawing drawing;
    if (node->describeDrawing(drawing) && drawing.image && !drawing.image->empty()) {
        AffineTransform flip{1, 0, 0, -1, 0, height};
        bool erase = false;
        if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
            erase = sprite->getBlendFunc().src == engine::GL_ZERO;
        out.push_back({drawing.image, flip.after(toWorld).after(drawing.imageToLocal),
                       node->getOpacity(), erase, drawing.image->colorKeptUnderAlpha()});
    }
    for (; i < children.size(); ++i)
        collect(children[i], toWorld, height, out);
}

// The composites of the screen as it stands. Pictures are decoded when first drawn, so the
// peers' benchmarks have the engine draw one frame first: they composite the same pixels, and
// a picture the engine does not draw (off the window, never decoded) is left out of both.
std::vector<Composite> compositesOfFrame(int height) {
    std::vector<Composite> list;
    if (engine::Scene* scene = engine::Director::shared().getShownScene())
        collect(scene, AffineTransform::identity(), static_cast<float>(height), list);
    return list;
}

// The composites as pixman's own objects, built once; each frame only composites.
class PixmanFrame {
  public:
    PixmanFrame(const std::vector<Composite>& list, Image& frame)
        : frame_(frame), w_(frame.width()), h_(frame.height()) {
        target_ =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, w_, h_, frame.data(), frame.strideBytes());
        for (const Composite& c : list) {
            const Image& picture = *c.image;
            auto* bits = const_cast<std::uint32_t*>(picture.data());
            pixman_image_t* source = pixman_image_create_bits(
                PIXMAN_a8r8g8b8, picture.width(), picture.height(), bits, picture.strideBytes());
            const AffineTransform& t = c.pixelsToTarget;
            Item item{source, nullptr, c.erase ? PIXMAN_OP_OUT_REVERSE : PIXMAN_OP_OVER, 0, 0, 0, 0,
                      0,      0};
            bool translation = std::abs(t.a - 1) < 1e-4 && std::abs(t.d - 1) < 1e-4 &&
                               std::abs(t.b) < 1e-4 && std::abs(t.c) < 1e-4;
            engine::Rect box = t.applyToRect(engine::Rect(0, 0, static_cast<float>(picture.width()),
                                                          static_cast<float>(picture.height())));
            int x0 = std::max(0, static_cast<int>(std::floor(box.minX())));
            int y0 = std::max(0, static_cast<int>(std::floor(box.minY())));
            int x1 = std::min(w_, static_cast<int>(std::ceil(box.maxX())));
            int y1 = std::min(h_, static_cast<int>(std::ceil(box.maxY())));
            if (x1 <= x0 || y1 <= y0) {
                pixman_image_unref(source);
                continue;
            }
            if (translation) {
                int ox = static_cast<int>(std::floor(t.tx + 0.5)),
                    oy = static_cast<int>(std::floor(t.ty + 0.5));
                item.srcX = x0 - ox;
                item.srcY = y0 - oy;
            } else {
                pixman_f_transform_t m, inverse;
                pixman_f_transform_init_identity(&m);
                m.m[0][0] = t.a;
                m.m[0][1] = t.c;
                m.m[0][2] = t.tx;
                m.m[1][0] = t.b;
                m.m[1][1] = t.d;
                m.m[1][2] = t.ty;
                pixman_f_transform_invert(&inverse, &m);
                pixman_transform_t fixed;
                pixman_transform_from_pixman_f_transform(&fixed, &inverse);
                pixman_image_set_transform(source, &fixed);
                pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
                item.srcX = x0;
                item.srcY = y0;
            }
            if (c.opacity < 255) {
                pixman_color_t alpha{0, 0, 0, static_cast<std::uint16_t>(c.opacity * 257)};
                item.mask = pixman_image_create_solid_fill(&alpha);
            }
            item.dstX = x0;
            item.dstY = y0;
            item.w = x1 - x0;
            item.h = y1 - y0;
            items_.push_back(item);
        }
    }
    ~PixmanFrame() {
        for (Item& item : items_) {
            pixman_image_unref(item.source);
            if (item.mask) pixman_image_unref(item.mask);
        }
        pixman_image_unref(target_);
    }
    void draw() {
        pixman_color_t black{0, 0, 0, 0xFFFF};
        pixman_box32_t all{0, 0, w_, h_};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, target_, &black, 1, &all);
        for (const Item& i : items_)
            pixman_image_composite32(i.op, i.source, i.mask, target_, i.srcX, i.srcY, i.srcX,
                                     i.srcY, i.dstX, i.dstY, i.w, i.h);
    }

  private:
    struct Item {
        pixman_image_t* source;
        pixman_image_t* mask;
        pixman_op_t op;
        int srcX, srcY, dstX, dstY, w, h;
    };
    Image& frame_;
    int w_, h_;
    pixman_image_t* target_ = nullptr;
    std::vector<Item> items_;
};

// The composites through SDL2's software renderer into a surface over the frame. It cannot
// erase (there is no blend that lowers only the target's alpha), so erasing drawings are left
// out; a picture with colour kept under erased alpha is drawn as it is stored.
class SdlFrame {
  public:
    SdlFrame(const std::vector<Composite>& list, Image& frame) {
        surface_ =
            SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), frame.width(), frame.height(), 32,
                                               frame.strideBytes(), SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        for (const Composite& c : list) {
            if (c.erase) {
                ++leftOut_;
                continue;
            }
            const Image& picture = *c.image;
            SDL_Texture* texture =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  picture.width(), picture.height());
            SDL_UpdateTexture(texture, nullptr, picture.data(), picture.strideBytes());
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(texture, c.opacity);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            const AffineTransform& t = c.pixelsToTarget;
            float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
            double angle = std::atan2(t.b, t.a) * 180.0 / 3.14159265358979323846;
            engine::Point centre = t.apply({picture.width() / 2.0f, picture.height() / 2.0f});
            float dw = sx * picture.width(), dh = sy * picture.height();
            SDL_FRect dst{centre.x - dw / 2, centre.y - dh / 2, dw, dh};
            bool flipped = t.a * t.d - t.b * t.c < 0;
            items_.push_back({texture, dst, angle, flipped});
        }
    }
    ~SdlFrame() {
        for (Item& item : items_)
            SDL_DestroyTexture(item.texture);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void draw() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (const Item& i : items_)
            SDL_RenderCopyExF(renderer_, i.texture, nullptr, &i.dst, i.angle, nullptr,
                              i.flipped ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        SDL_RenderFlush(renderer_);
    }
    int leftOut() const { return leftOut_; }

  private:
    struct Item {
        SDL_Texture* texture;
        SDL_FRect dst;
        double angle;
        bool flipped;
    };
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<Item> items_;
    int leftOut_ = 0;
};

// Plays to the moment and measures there; a run that never gets there is an error.
template <typename Measure>
void atMoment(benchmark::State& state, const Moment& moment, int w, int h, Measure measure) {
    GameSession session(engine::Size(static_cast<float>(w), static_cast<float>(h)));
    bool reached = session.playUntil(moment, [&] { measure(session); });
    if (!reached) state.SkipWithError(("the run never reached " + moment.name).c_str());
}

// How many composites a frame has, and how many window areas they cover together (overdraw).
void frameCounters(benchmark::State& state, const std::vector<Composite>& list, int w, int h) {
    double covered = 0;
    for (const Composite& c : list) {
        engine::Rect box = c.pixelsToTarget.applyToRect(engine::Rect(
            0, 0, static_cast<float>(c.image->width()), static_cast<float>(c.image->height())));
        double x0 = std::max(0.0f, box.minX()), x1 = std::min(static_cast<float>(w), box.maxX());
        double y0 = std::max(0.0f, box.minY()), y1 = std::min(static_cast<float>(h), box.maxY());
        if (x1 > x0 && y1 > y0) covered += (x1 - x0) * (y1 - y0);
    }
    state.counters["composites"] = static_cast<double>(list.size());
    state.counters["overdraw"] = covered / (static_cast<double>(w) * h);
}

void Frame(benchmark::State& state, const Moment& moment, int w, int h) {
    atMoment(state, moment, w, h, [&](GameSession&) {
        auto& director = engine::Director::shared();
        Image frame(w, h);
        engine::Canvas canvas(frame);
        director.setDamageTracking(false);
        // A still screen's steady state: its pictures already kept at the size they are drawn
        // (made on the worker, landed at the next tick).
        for (int warm = 0; warm < 3; ++warm) {
            director.drawFrame(canvas);
            bench::landWorkHandedOver();
        }
        for (auto _ : state) {
            director.drawFrame(canvas);
            benchmark::ClobberMemory();
        }
        director.setDamageTracking(true);
        frameCounters(state, compositesOfFrame(h), w, h);
    });
}

// The engine's frame once, so that every picture it shows is decoded.
void decodeWhatShows(Image& frame) {
    engine::Canvas canvas(frame);
    engine::Director::shared().drawFrame(canvas);
}

void FramePixmanDirect(benchmark::State& state, const Moment& moment, int w, int h) {
    atMoment(state, moment, w, h, [&](GameSession&) {
        Image frame(w, h);
        decodeWhatShows(frame);
        std::vector<Composite> list = compositesOfFrame(h);
        PixmanFrame direct(list, frame);
        for (auto _ : state) {
            direct.draw();
            benchmark::ClobberMemory();
        }
        frameCounters(state, list, w, h);
    });
}

void FrameSdlSoftware(benchmark::State& state, const Moment& moment, int w, int h) {
    atMoment(state, moment, w, h, [&](GameSession&) {
        Image frame(w, h);
        decodeWhatShows(frame);
        std::vector<Composite> list = compositesOfFrame(h);
        SdlFrame sdl(list, frame);
        for (auto _ : state) {
            sdl.draw();
            benchmark::ClobberMemory();
        }
        frameCounters(state, list, w, h);
        state.counters["left_out"] = sdl.leftOut();
    });
}

// One touch move of the dragged tool and the frame after it, drawn where it changed.
void DragFrame(benchmark::State& state, const Moment& moment, int w, int h) {
    atMoment(state, moment, w, h, [&](GameSession& session) {
        auto& director = engine::Director::shared();
        Image frame(w, h);
        engine::Canvas canvas(frame);
        director.drawFrame(canvas);
        // The work on its way (pictures decoded ahead) is not the drag's.
        bench::landWorkHandedOver();
        engine::Point finger = session.finger();
        int step = 0;
        std::int64_t drawn = 0;
        for (auto _ : state) {
            bench::landWorkHandedOver(); // As each tick starts: the drawings kept land.
            // Back and forth by a few pixels, so the game state stays where it was.
            float dx = (step++ % 2 == 0) ? 3.0f : -3.0f;
            finger.x += dx;
            director.handleTouchesMoved({{0, finger}});
            director.drawFrame(canvas);
            for (const engine::PixelBox& box : director.lastDrawnBoxes())
                drawn += box.area();
            benchmark::ClobberMemory();
        }
        state.counters["drawn_pixels"] =
            static_cast<double>(drawn) / static_cast<double>(std::max<std::int64_t>(1, step));
    });
}

game::GxMaskSpa* findMask(engine::Node* node) {
    if (auto* mask = dynamic_cast<game::GxMaskSpa*>(node);
        mask && mask->firstRenderTexture() && mask->maskSprite())
        return mask;
    for (engine::Node* child : node->getChildren())
        if (game::GxMaskSpa* found = findMask(child)) return found;
    return nullptr;
}

// One reDrawMask of the polish station after a move of its eraser.
void Erase(benchmark::State& state, int w, int h) {
    const Moment& polish = moments()[6];
    atMoment(state, polish, w, h, [&](GameSession&) {
        game::GxMaskSpa* mask = findMask(engine::Director::shared().getShownScene());
        if (!mask) {
            state.SkipWithError("the polish station has no erasable mask");
            return;
        }
        engine::Sprite* eraser = mask->maskSprite();
        engine::Point at = eraser->getPosition();
        int step = 0;
        for (auto _ : state) {
            eraser->setPosition(at.x + static_cast<float>(step++ % 7), at.y);
            mask->reDrawMask();
            benchmark::ClobberMemory();
        }
    });
}

game::FinalScreen* findFinal() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    for (engine::Node* child : scene ? scene->getChildren() : std::vector<engine::Node*>{})
        if (auto* screen = dynamic_cast<game::FinalScreen*>(child)) return screen;
    return nullptr;
}

// The final screen's save: what the tap costs the main thread (the picture drawn and handed to
// the worker), or with `written` until the file is written and announced (what it all costs).
void SavePicture(benchmark::State& state, int w, int h, bool written) {
    const Moment& final = moments()[9];
    atMoment(state, final, w, h, [&](GameSession&) {
        game::FinalScreen* screen = findFinal();
        if (!screen) {
            state.SkipWithError("no final screen");
            return;
        }
        for (auto _ : state) {
            screen->saveClick();
            if (!written) state.PauseTiming();
            bench::landWorkHandedOver();
            if (!written) state.ResumeTiming();
            benchmark::ClobberMemory();
        }
    });
}

void MemcpyFrame(benchmark::State& state, int w, int h) {
    std::vector<std::uint32_t> from(static_cast<size_t>(w) * h, 0x12345678u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// From creating the application to the first main-menu frame, every picture decoded afresh.
void Launch(benchmark::State& state) {
    for (auto _ : state) {
        auto session = std::make_unique<GameSession>(engine::Size(768, 1024));
        Image frame(768, 1024);
        engine::Canvas canvas(frame);
        engine::Director::shared().drawFrame(canvas);
        benchmark::ClobberMemory();
        state.PauseTiming();
        session.reset(); // The teardown is not part of the launch.
        state.ResumeTiming();
    }
}

// Every screen, by the name of its layer and its factory.
struct ScreenFactory {
    const char* name;
    engine::Scene* (*scene)();
    const char* analyticsName;
};
const ScreenFactory kScreens[] = {
    {"HelloWorld", game::HelloWorld::scene, game::screens::kMain},
    {"GameSelection", game::GameSelection::scene, game::screens::kGameSelection},
    {"RobotSelection", game::RobotSelection::scene, game::screens::kRobotSelection},
    {"CellRobot", game::CellRobot::scene, game::screens::kCellRobot},
    {"HammerRobot", game::HammerRobot::scene, game::screens::kHammerRobot},
    {"CleanerRobot", game::CleanerRobot::scene, game::screens::kCleanerRobot},
    {"OilRobot", game::OilRobot::scene, game::screens::kOilRobot},
    {"PlasRobot", game::PlasRobot::scene, game::screens::kPlasRobot},
    {"PolishRobot", game::PolishRobot::scene, game::screens::kPolishRobot},
    {"CleanRobot", game::CleanRobot::scene, game::screens::kCleanRobot},
    {"NoseScreen", game::NoseScreen::scene, game::screens::kNoseScreen},
    {"FinalScreen", game::FinalScreen::scene, game::screens::kFinalScreen},
};

// Building a screen and the tick that switches to it, as the game does when it moves on: the
// screen that was left has let go of its pictures, and the screen before had them decoded ahead
// (waited for outside the timing). Played to the final screen, so the store holds everything
// any screen reads (the robot, the body parts).
void SceneSwitch(benchmark::State& state, ScreenFactory screen, int w, int h) {
    const Moment& final = moments()[9];
    atMoment(state, final, w, h, [&](GameSession&) {
        auto& director = engine::Director::shared();
        for (auto _ : state) {
            state.PauseTiming();
            director.replaceScene(engine::Scene::create());
            director.tick();
            engine::TextureCache::shared().decodeAhead(
                game::picturesOfScreen(screen.analyticsName),
                game::decodeAheadBudget(director.getWinSize()));
            engine::BackgroundWork::shared().waitForAll();
            director.tick();
            state.ResumeTiming();
            director.replaceScene(screen.scene());
            director.tick();
            benchmark::ClobberMemory();
        }
    });
}

// A frame of opaque pixels (the window's are) copied for the phone's Java part as straight RGBA:
// whole, or only a dragged tool's old and new box (an eighth of the width by a sixteenth of the
// height, twice).
void PhoneFrameCopy(benchmark::State& state, int w, int h, bool rect) {
    Image frame(w, h);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = frame.row(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    std::vector<std::uint8_t> out(host::rgbaByteCount(frame));
    engine::PixelBox box{w / 2 - w / 8, h / 2 - h / 16, w / 2 + w / 8, h / 2 + h / 16};
    for (auto _ : state) {
        if (rect)
            host::copyFrameRectAsRgba(frame, box, out.data(), out.size());
        else
            host::copyFrameAsRgba(frame, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(rect ? box.area() : std::int64_t{w} * h);
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void TypicalRunSimulated(benchmark::State& state) {
    for (auto _ : state) {
        GameSession session(engine::Size(768, 1024));
        if (!session.playAll()) state.SkipWithError("the typical run did not finish");
    }
}

// The whole run with a frame drawn after every tick, as a host does, the picture shared after
// it is saved and the promotion popup shown over the final screen; run it alone
// (--benchmark_filter=TypicalRunDrawn/1536x2048) for the peak resident memory to be its own.
// Every tick is timed (input before it and the frame after it included): the longest, the 99th
// percentile and the ticks over 16 ms, and the label names the longest.
void TypicalRunDrawn(benchmark::State& state, int w, int h) {
    std::uint64_t frames = 0;
    bench::TickTimes ticks;
    for (auto _ : state) {
        GameSession session(engine::Size(static_cast<float>(w), static_cast<float>(h)));
        session.runOptions.share = true;
        session.runOptions.promotionImage =
            engine::FileUtils::shared().fullPathForFilename("Logo.png");
        session.timeTicks = true;
        session.paceWhileWorking = true;
        Image frame(w, h);
        engine::Canvas canvas(frame);
        auto& director = engine::Director::shared();
        director.drawFrame(canvas);
        session.onTick = [&] {
            if (director.needsRedraw()) {
                director.drawFrame(canvas);
                ++frames;
            }
        };
        if (!session.playAll()) state.SkipWithError("the typical run did not finish");
        ticks = session.tickTimes;
    }
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
    state.counters["ticks"] = static_cast<double>(ticks.ms.size());
    state.counters["max_tick_ms"] = ticks.longestMs;
    state.counters["p99_tick_ms"] = ticks.percentile(99);
    state.counters["ticks_over_16ms"] = ticks.countOver(1000.0 / 60.0);
    state.SetLabel("longest_tick: " + ticks.longest);
}

const bool registered = [] {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    auto named = [](const std::string& family, const std::string& screen, int w, int h) {
        return family + "/" + screen + (screen.empty() ? "" : "/") + std::to_string(w) + "x" +
               std::to_string(h);
    };
    for (auto [w, h] : kSizes) {
        for (const Moment& m : moments()) {
            benchmark::RegisterBenchmark(named("Frame", m.name, w, h).c_str(), Frame, m, w, h)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(named("FramePixmanDirect", m.name, w, h).c_str(),
                                         FramePixmanDirect, m, w, h)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(named("FrameSdlSoftware", m.name, w, h).c_str(),
                                         FrameSdlSoftware, m, w, h)
                ->Unit(benchmark::kMillisecond);
            if (m.when == When::WhileDragging)
                benchmark::RegisterBenchmark(named("DragFrame", m.name, w, h).c_str(), DragFrame, m,
                                             w, h)
                    ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(named("MemcpyFrame", "", w, h).c_str(), MemcpyFrame, w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(named("PhoneFrameCopy", "", w, h).c_str(), PhoneFrameCopy, w,
                                     h, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(named("PhoneFrameCopy", "Rect", w, h).c_str(), PhoneFrameCopy,
                                     w, h, true)
            ->Unit(benchmark::kMillisecond);
        for (const ScreenFactory& screen : kScreens)
            benchmark::RegisterBenchmark(named("SceneSwitch", screen.name, w, h).c_str(),
                                         SceneSwitch, screen, w, h)
                ->Unit(benchmark::kMillisecond)
                // Each build waits (untimed) for its pictures to be decoded ahead again.
                ->Iterations(20);
        benchmark::RegisterBenchmark(named("Erase", "", w, h).c_str(), Erase, w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(named("SavePicture", "", w, h).c_str(), SavePicture, w, h,
                                     false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(named("SavePicture", "Written", w, h).c_str(), SavePicture, w,
                                     h, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(named("TypicalRunDrawn", "", w, h).c_str(), TypicalRunDrawn, w,
                                     h)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("Launch", Launch)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TypicalRunSimulated", TypicalRunSimulated)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
