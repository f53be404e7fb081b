// Points, sizes, rectangles and 2D affine transforms in the engine's coordinate system:
// origin at the lower left, y up, angles in degrees with positive angles turning clockwise.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Point {
    float x = 0;
    float y = 0;

    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }

    // Edges count as inside.
    constexpr bool containsPoint(Point p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Rectangles that only touch along an edge or a corner intersect.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    constexpr bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Smallest rectangle holding both; an empty rectangle contributes nothing.
    Rect unionWith(const Rect& r) const {
        if (isEmpty()) return r;
        if (r.isEmpty()) return *this;
        float x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        float x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect intersection(const Rect& r) const {
        float x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        float x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise rotation by `degrees` (y up), as the engine's angles are defined.
    static AffineTransform rotation(float degrees) {
        float r = -degrees * 3.14159265358979323846f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }

    constexpr Point apply(Point p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // The transform that applies `first`, then this one.
    constexpr AffineTransform after(const AffineTransform& first) const {
        return {a * first.a + c * first.b,        b * first.a + d * first.b,
                a * first.c + c * first.d,        b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        if (det == 0) return identity();
        float inv = 1.0f / det;
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // Axis-aligned hull of a transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        Point p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                      apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const AffineTransform&) const = default;
};

} // namespace engine
