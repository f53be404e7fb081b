#pragma once

#include <functional>
#include <memory>

#include "engine/base/background_work.h"
#include "engine/render/image.h"

namespace engine {

// A picture's memory of a known size, allocated and touched on the worker ahead of the tick that
// needs it: a fresh window-sized picture costs milliseconds of page faults where it is first
// written (12.6 MB at 1536 x 2048: 5-7.5 ms).
class PreparedImage {
  public:
    // Asks the worker for a cleared `width` x `height` picture, in place of any asked for
    // before; `first` puts it before the work still queued (pictures decoded ahead). `fill`,
    // when given, then draws into it on the worker, reading only `reads` besides (should that
    // picture change or go first, it waits for the fill: Image::readOffThread).
    void prepare(int width, int height, bool first = false,
                 std::function<void(Image&)> fill = nullptr, const Image* reads = nullptr);
    // Whether one has been asked for and not taken or let go.
    bool isPending() const { return job_ != nullptr; }
    // Whether the worker has made it (never waits). A picture being filled is waited for
    // by take() and reset() alike, so what `fill` reads may go once either returns.
    bool isReady() const;
    // The prepared picture if it is `width` x `height`, waited for if the worker is still on
    // it; otherwise an empty picture. Nothing stays prepared either way.
    Image take(int width, int height);
    void reset();

  private:
    int width_ = 0, height_ = 0;
    bool filled_ = false;
    std::shared_ptr<Image> pixels_; // The worker's until job_ is delivered.
    BackgroundWork::Handle job_;
};

} // namespace engine
