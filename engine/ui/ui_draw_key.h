// UIDrawKey: a flat record of the values a piece of the interface is drawn from, so that a
// canvas can tell whether what it built last time still stands by comparing two records
// instead of building again. Values go in as 32-bit words (floats by their bits, pointers
// as two words); two keys are equal only when every value was. A key may also check
// instead of record: the same Puts then compare with a stored key word by word, so a tree
// that has not changed is never written out again and a change shows at its first word.
// Depends on the math types.
#pragma once

#include <algorithm>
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
    // Back to recording, empty.
    void Clear() {
        words.clear();
        reference = nullptr;
    }
    // Later Puts compare with `stored` (which must outlive the check) instead of recording.
    void BeginCheck(const UIDrawKey& stored) {
        words.clear();
        reference = &stored.words;
        checked = 0;
        same = true;
    }
    // While checking: whether a word put so far differed from the stored key.
    bool differs() const { return reference && !same; }
    // While checking: whether everything put matches the whole stored key.
    bool matchesStored() const { return reference && same && checked == reference->size(); }

    void Put(uint32_t v) {
        if (reference) {
            same = same && checked < reference->size() && (*reference)[checked] == v;
            ++checked;
        } else {
            words.push_back(v);
        }
    }
    void Put(bool v) { Put(v ? 1u : 0u); }
    void Put(int v) { Put(static_cast<uint32_t>(v)); }
    void Put(uint64_t v) {
        Put(static_cast<uint32_t>(v));
        Put(static_cast<uint32_t>(v >> 32));
    }
    void Put(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        Put(u);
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
        // Four bytes a word, the last one padded with zeros.
        for (size_t at = 0; at < s.size(); at += 4) {
            uint32_t w = 0;
            std::memcpy(&w, s.data() + at, std::min<size_t>(4, s.size() - at));
            Put(w);
        }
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
    const std::vector<uint32_t>* reference = nullptr;  // checking against these
    size_t checked = 0;
    bool same = true;
};

}  // namespace engine
