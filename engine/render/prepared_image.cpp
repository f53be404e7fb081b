#include "engine/render/prepared_image.h"

#include <utility>

namespace engine {

void PreparedImage::prepare(int width, int height, bool first) {
    auto pixels = std::make_shared<Image>();
    auto work = [pixels, width, height] {
        // Not made for an owner that has already let go of it.
        if (pixels.use_count() > 1) *pixels = Image(width, height);
    };
    width_ = width;
    height_ = height;
    pixels_ = pixels;
    BackgroundWork& worker = BackgroundWork::shared();
    job_ = first ? worker.runFirst(work, [] {}) : worker.run(work, [] {});
}

bool PreparedImage::isReady() const {
    return job_ && BackgroundWork::isDelivered(job_) && !pixels_->empty();
}

Image PreparedImage::take(int width, int height) {
    Image pixels;
    if (job_ && width == width_ && height == height_) {
        BackgroundWork::shared().finishNow(job_);
        pixels = std::move(*pixels_);
    }
    reset();
    return pixels;
}

void PreparedImage::reset() {
    job_.reset();
    pixels_.reset();
    width_ = height_ = 0;
}

} // namespace engine
