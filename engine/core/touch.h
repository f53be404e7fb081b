// One finger on the screen as the layers see it: an id and its locations in window coordinates
// (origin lower left, y up).
#pragma once

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {

class Touch : public Ref {
  public:
    Touch(int id, Point location)
        : id_(id), start_(location), previous_(location), location_(location) {}

    int getId() const { return id_; }
    Point getLocation() const { return location_; }
    // The location before the latest move (the start location until the first move).
    Point getPreviousLocation() const { return previous_; }
    Point getStartLocation() const { return start_; }
    Point getDelta() const { return location_ - previous_; }

    // Called by the input dispatcher when the finger moves.
    void moveTo(Point location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    int id_;
    Point start_;
    Point previous_;
    Point location_;
};

} // namespace engine
