#pragma once

// A 64-bit fingerprint (FNV-1a) of the values a drawing step depends on, so that the
// compositor can tell whether a layer's cached drawing, or a step of the previous
// frame, still shows what the layer shows now. Collisions are as unlikely as any
// 64-bit hash's. A small value; any thread.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tov {

class Fingerprint {
public:
    Fingerprint& add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i) {
            m_hash ^= (value >> (i * 8)) & 0xFF;
            m_hash *= kPrime;
        }
        return *this;
    }
    Fingerprint& add(double value)
    {
        // +0 and -0 draw the same.
        if (value == 0)
            value = 0;
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return add(bits);
    }
    Fingerprint& add(int value) { return add(static_cast<uint64_t>(static_cast<int64_t>(value))); }
    Fingerprint& add(bool value) { return add(static_cast<uint64_t>(value)); }
    Fingerprint& add(const Rect& r) { return add(r.origin.x).add(r.origin.y).add(r.size.width).add(r.size.height); }
    Fingerprint& add(Size s) { return add(s.width).add(s.height); }
    Fingerprint& add(const Color& c)
    {
        add(c.redComponent()).add(c.greenComponent()).add(c.blueComponent()).add(c.alphaComponent());
        return add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(c.patternImage().get())));
    }
    Fingerprint& add(const std::optional<Color>& c)
    {
        add(c.has_value());
        return c ? add(*c) : *this;
    }
    Fingerprint& add(const cairo_matrix_t& m) { return add(m.xx).add(m.yx).add(m.xy).add(m.yy).add(m.x0).add(m.y0); }
    uint64_t value() const { return m_hash; }

private:
    static constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t m_hash { 14695981039346656037ull };
};

} // namespace tov
