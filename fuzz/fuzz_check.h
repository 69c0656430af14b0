// What the fuzz targets share: a property check that stops the run loudly (libFuzzer
// and the replay tests both treat an abort as a failure and keep the input), and a
// reader that splits the fuzzer's bytes into a few choices and a text. Depends on the
// standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size)
        : rest(reinterpret_cast<const char*>(data), data ? size : 0) {}

    // The next byte as a choice in [0, count); 0 once the input is used up.
    unsigned Pick(unsigned count) {
        if (rest.empty() || count == 0) return 0;
        unsigned value = static_cast<unsigned char>(rest.front()) % count;
        rest.remove_prefix(1);
        return value;
    }
    // Text up to the next NUL (the NUL dropped), or everything left.
    std::string Part() {
        size_t end = rest.find('\0');
        std::string part(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        return part;
    }
    std::string_view Rest() const { return rest; }

private:
    std::string_view rest;
};

}  // namespace fuzz
