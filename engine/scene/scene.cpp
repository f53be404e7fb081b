#include "engine/scene/scene.h"

#include "engine/core/director.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene;
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::shared().getWinSize());
    return true;
}

} // namespace engine
