// A small engine scene the shell can show without the game: a gradient, a few pictures, a label
// and, when asked, something turning. The shell's window tests run on it.
#pragma once

namespace engine {
class Scene;
}

namespace host {

class DemoScene {
  public:
    // Window-sized, autoreleased. A moving demo turns one picture forever; a still one has no
    // action at all, so once drawn it needs no further frame.
    static engine::Scene* create(bool moving);
};

} // namespace host
