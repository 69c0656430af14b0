// The browser build's floating-point charconv stand-in, checked against the desktop's
// complete library: the same shortest text for every value, and the same reading of text.
#include "engine/platform/web/include/web_charconv.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Runs the same input through the web code and the standard library and expects the same outcome.
// Writing is compared as finished strings, over chosen values and then random bit patterns;
// reading is compared by error code, characters consumed and resulting value. The standard library
// serves as the reference, so no expected texts are kept here.
template <class T>
std::string Shim(T v) {
    char buffer[512];
    auto [end, ec] = overpaint_web_charconv::Shortest(buffer, buffer + sizeof buffer, v);
    EXPECT_EQ(ec, std::errc());
    // No terminator is written, so the string is built from the returned end.
    return std::string(buffer, end);
}

template <class T>
std::string Reference(T v) {
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    EXPECT_EQ(ec, std::errc());
    return std::string(buffer, end);
}

template <class T, class Bits>
void CompareRandomValues(int count) {
    // The fixed seed gives the same values each run, so a failure can be repeated.
    std::mt19937_64 rng(12345);
    for (int i = 0; i < count; ++i) {
        // For float the cast keeps the low 32 bits of each 64-bit draw.
        Bits bits = static_cast<Bits>(rng());
        T v;
        std::memcpy(&v, &bits, sizeof v);
        // A skipped NaN still uses up one of the count rounds.
        if (std::isnan(v)) continue;
        ASSERT_EQ(Shim(v), Reference(v)) << "bits " << bits;
    }
}

TEST(WebCharconv, ShortestTextMatchesTheStandardLibrary) {
    // The shorter of fixed and scientific wins and a tie goes to fixed: 1e6f gives "1e+06", not
    // "1000000", while 0.001f stays "0.001" at five characters each.
    const float floats[] = {0.0f, -0.0f, 0.1f, 0.5f, 1.0f, 100.0f, 1e6f, 1e7f, 123456.0f, 1.5e-7f, 0.001f,
                            3.14159265f, FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(), -2.75f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float f : floats) EXPECT_EQ(Shim(f), Reference(f)) << f;
    const double doubles[] = {0.1, 1.0 / 3, 1e21, 1e22, 123456789012345680.0, 5e-324, DBL_MAX, 2.5e-5, -0.0};
    for (double d : doubles) EXPECT_EQ(Shim(d), Reference(d)) << d;
    // Random bit patterns reach every exponent, where fixed and scientific trade places.
    CompareRandomValues<float, uint32_t>(8000);
    CompareRandomValues<double, uint64_t>(2000);
}

TEST(WebCharconv, ShortestTextRefusesASmallBuffer) {
    // 0.125 needs five characters, so three cannot hold it; the returned end must then be the end
    // of the buffer.
    char buffer[3];
    auto [end, ec] = overpaint_web_charconv::Shortest(buffer, buffer + sizeof buffer, 0.125f);
    EXPECT_EQ(ec, std::errc::value_too_large);
    EXPECT_EQ(end, buffer + sizeof buffer);
}

template <class T>
void CompareReading(const char* text, const char* last) {
    // A failed read leaves its target alone, so for "abc" both must still hold -7, a value none of
    // the texts spells.
    T got = -7, want = -7;
    auto a = overpaint_web_charconv::Read(text, last, got);
    auto b = std::from_chars(text, last, want);
    EXPECT_EQ(a.ec, b.ec) << (sizeof(T) == sizeof(float) ? "float" : "double");
    // Offsets show where reading stopped: "12abc" consumes 2 characters and "1e" only 1.
    EXPECT_EQ(a.ptr - text, b.ptr - text);
    // NaN does not equal itself, so for "nan" the error code and offset carry the check.
    if (!std::isnan(want)) {
        EXPECT_EQ(got, want);
    }
}

TEST(WebCharconv, ReadingMatchesTheStandardLibrary) {
    // The long integer is exactly FLT_MAX, while 3.4028236e38 overflows float but fits double. A
    // leading plus or space is refused, and "0x1p3" reads as 0, stopping at the x.
    const char* texts[] = {"1.5", "-0", "0.1", "1e10", "-2.5e-3", ".5", "5.", "1e", "1e+", "12abc", "inf", "-inf",
                           "infinity", "nan", "0x1p3", "-0x10", "1e400", "+1", " 1", "-", "", "abc", "e5", ".",
                           "340282346638528859811704183484516925440", "3.4028236e38"};
    for (const char* text : texts) {
        const char* last = text + std::strlen(text);
        SCOPED_TRACE(text);
        CompareReading<float>(text, last);
        CompareReading<double>(text, last);
    }
}

}  // namespace
