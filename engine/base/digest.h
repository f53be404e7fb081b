// A 64-bit digest of a few values (numbers, rectangles, transforms, addresses), for telling
// whether something that decides a drawing's pixels has changed since the last frame.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/base/geometry.h"

namespace engine {

class Digest {
  public:
    Digest& add(std::uint64_t v) {
        // splitmix64's finaliser: every input bit reaches every output bit.
        std::uint64_t z = (hash_ ^ v) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        hash_ = z ^ (z >> 31);
        return *this;
    }
    Digest& add(int v) { return add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    Digest& add(unsigned v) { return add(std::uint64_t{v}); }
    Digest& add(bool v) { return add(std::uint64_t{v ? 1u : 0u}); }
    Digest& add(float v) { return add(std::uint64_t{std::bit_cast<std::uint32_t>(v)}); }
    Digest& add(const void* p) {
        return add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
    }
    Digest& add(const Rect& r) {
        return add(r.origin.x).add(r.origin.y).add(r.size.width).add(r.size.height);
    }
    Digest& add(const AffineTransform& t) {
        return add(t.a).add(t.b).add(t.c).add(t.d).add(t.tx).add(t.ty);
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0x6A09E667F3BCC908ull;
};

} // namespace engine
