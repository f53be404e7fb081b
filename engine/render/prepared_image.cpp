#include "engine/render/prepared_image.h"

#include <utility>

namespace engine {

namespace {

// A fill reading a picture: stopped by waiting for it (or running it here if not started).
struct FillReader : OffThreadReader {
    BackgroundWork::Handle job;
    void stopReading() override { BackgroundWork::shared().finishNow(job); }
    bool isDone() const override { return BackgroundWork::isDelivered(job); }
};

} // namespace

void PreparedImage::prepare(int width, int height, bool first, std::function<void(Image&)> fill,
                            const Image* reads) {
    reset();
    filled_ = static_cast<bool>(fill);
    auto pixels = std::make_shared<Image>();
    auto work = [pixels, width, height, fill = std::move(fill)] {
        // Not made for an owner that has already let go of it.
        if (pixels.use_count() <= 1) return;
        *pixels = Image(width, height);
        if (fill) fill(*pixels);
    };
    width_ = width;
    height_ = height;
    pixels_ = pixels;
    BackgroundWork& worker = BackgroundWork::shared();
    job_ = first ? worker.runFirst(work, [] {}) : worker.run(work, [] {});
    if (filled_ && reads) {
        auto reader = std::make_shared<FillReader>();
        reader->job = job_;
        reads->readOffThread(std::move(reader));
    }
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
    // A fill may still be reading what its owner is about to let go of.
    if (filled_ && job_) BackgroundWork::shared().finishNow(job_);
    filled_ = false;
    job_.reset();
    pixels_.reset();
    width_ = height_ = 0;
}

} // namespace engine
