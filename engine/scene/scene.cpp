/*
 * Creates autoreleased scenes, sizing each once, in init(), from the director's window size.
 */
#include "engine/scene/scene.h"

#include "engine/core/director.h"

namespace engine {

Scene* Scene::create() {
    return autoreleased(new Scene, &Scene::init);
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::shared().getWinSize());
    return true;
}

} // namespace engine
