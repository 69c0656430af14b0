// Floating-point to_chars and from_chars from the C library, for the web build's
// <charconv> (see that file): to_chars finds the fewest significant digits that read back
// to the same value (the shortest round trip the standard asks for, fixed notation on a
// tie), from_chars reads with strtod on a terminated copy and refuses what the standard
// form refuses (leading space, '+', hex without chars_format::hex). A header of its own so
// the desktop tests can hold it against a complete library. Depends on the C library only.
#pragma once

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace overpaint_web_charconv {

template <class T>
inline T ReadBack(const char* text) {
    if constexpr (sizeof(T) == sizeof(float)) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

template <class T>
inline std::to_chars_result Shortest(char* first, char* last, T value) {
    char best[512];
    if (std::isnan(value) || std::isinf(value)) {
        std::snprintf(best, sizeof best, "%s%s", std::signbit(value) ? "-" : "", std::isnan(value) ? "nan" : "inf");
    } else {
        constexpr int MAX_DIGITS = sizeof(T) == sizeof(float) ? 9 : 17;
        char sci[64];
        for (int p = 0; p < MAX_DIGITS; ++p) {
            std::snprintf(sci, sizeof sci, "%.*e", p, static_cast<double>(value));
            if (ReadBack<T>(sci) == value) break;
        }
        char fixed[512];
        fixed[0] = '\0';
        for (int d = 0; d <= 330; ++d) {
            std::snprintf(fixed, sizeof fixed, "%.*f", d, static_cast<double>(value));
            if (ReadBack<T>(fixed) == value) break;
        }
        std::strcpy(best, std::strlen(fixed) <= std::strlen(sci) ? fixed : sci);
    }
    size_t n = std::strlen(best);
    if (static_cast<size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, best, n);
    return {first + n, std::errc()};
}

template <class T>
inline std::from_chars_result Read(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    bool ok = p != last && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                            *p == 'n' || *p == 'N');
    if (!ok) return {first, std::errc::invalid_argument};
    std::string copy(first, last);
    // Hex is not the general format: "0x1" reads as 0 followed by "x1".
    size_t sign = copy[0] == '-' ? 1 : 0;
    if (copy.size() > sign + 1 && copy[sign] == '0' && (copy[sign + 1] == 'x' || copy[sign + 1] == 'X')) {
        copy.resize(sign + 1);
    }
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - copy.c_str());
    T out = static_cast<T>(d);
    if (errno == ERANGE || (std::isinf(out) && !std::isinf(d))) return {stop, std::errc::result_out_of_range};
    value = out;
    return {stop, std::errc()};
}

}  // namespace overpaint_web_charconv
