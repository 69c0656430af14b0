// UIDrawKey: a flat record of the values a piece of the interface is drawn from, so that a
// canvas can tell whether what it built last time still stands by comparing two records
// instead of building again. Values go in as 32-bit words (floats by their bits, pointers
// as two words); two keys are equal only when every value was. Depends on the math types.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/rect.h"

namespace engine {

class UIDrawKey {
public:
    void Clear() { words.clear(); }
    void Put(uint32_t v) { words.push_back(v); }
    void Put(bool v) { words.push_back(v ? 1u : 0u); }
    void Put(int v) { words.push_back(static_cast<uint32_t>(v)); }
    void Put(uint64_t v) {
        words.push_back(static_cast<uint32_t>(v));
        words.push_back(static_cast<uint32_t>(v >> 32));
    }
    void Put(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        words.push_back(u);
    }
    void Put(const void* p) { Put(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void Put(Vector2 v) { PutFloats({v.x, v.y}); }
    void Put(Vector3 v) { PutFloats({v.x, v.y, v.z}); }
    void Put(Vector4 v) { PutFloats({v.x, v.y, v.z, v.w}); }
    void Put(Quaternion q) { PutFloats({q.x, q.y, q.z, q.w}); }
    void Put(Color c) { PutFloats({c.r, c.g, c.b, c.a}); }
    void Put(Rect r) { PutFloats({r.x, r.y, r.width, r.height}); }
    void Put(std::string_view s) {
        Put(static_cast<uint32_t>(s.size()));
        const size_t start = words.size();
        words.resize(start + (s.size() + 3) / 4, 0);
        if (!s.empty()) std::memcpy(words.data() + start, s.data(), s.size());
    }
    template <class T>
    void Put(const T*) = delete;  // say Put(static_cast<const void*>(p)) for an identity

    size_t size() const { return words.size(); }
    bool operator==(const UIDrawKey& o) const { return words == o.words; }
    void swap(UIDrawKey& o) { words.swap(o.words); }

private:
    void PutFloats(std::initializer_list<float> values) {
        for (float f : values) Put(f);
    }
    std::vector<uint32_t> words;
};

}  // namespace engine
