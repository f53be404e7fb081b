// The root of one screen's node tree; the director runs one scene at a time.
// Its content size is the window size, its anchor (0, 0).
#pragma once

#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
  public:
    // A window-sized scene, autoreleased.
    static Scene* create();

    bool init() override;
};

} // namespace engine
