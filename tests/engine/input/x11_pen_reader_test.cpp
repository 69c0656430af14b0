// The X11 pen reader: pressure normalisation, and a clean "no pen" without a display or
// without a tablet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/input/x11_pen_reader.h"

using namespace engine;

namespace {

TEST(X11PenReaderTest, PressureIsNormalisedByTheAxisRange) {
    struct Case {
        double raw, min, max;
        float expected;
    } cases[] = {
        {0, 0, 65535, 0}, {65535, 0, 65535, 1}, {1024, 0, 2048, 0.5f}, {-5, 0, 100, 0},
        {150, 0, 100, 1}, {50, 50, 50, 0},  // an empty range reads as no pressure
        {3, 1, 5, 0.5f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(NormalisePressure(c.raw, c.min, c.max), c.expected) << c.raw;
    EXPECT_TRUE(IsPressureLabel("Abs Pressure"));
    EXPECT_FALSE(IsPressureLabel("Abs X"));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous) setenv(name, previous->c_str(), 1);
        else unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(X11PenReaderTest, WithoutADisplayThereIsNoPenAndNoFuss) {
    ScopedEnv noDisplay("DISPLAY", nullptr);
    LogCapture log;
    X11PenReader reader;
    EXPECT_FALSE(reader.Open());
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.HasPen());
    EXPECT_FALSE(reader.Poll(1.0));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "pen pressure unavailable"));
}

TEST(X11PenReaderTest, AnXServerWithoutATabletHasNoPen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    X11PenReader reader;
    if (!reader.Open()) GTEST_SKIP() << "the display has no XInput 2";
    reader.Poll(0.0);
    if (reader.HasPen()) GTEST_SKIP() << "a tablet is connected: " << reader.PenName();
    EXPECT_EQ(reader.state().pressure, 0.0f);
    EXPECT_FALSE(reader.state().inRange);
    EXPECT_FALSE(reader.Poll(1.0));  // nothing changes without a tablet
}

}  // namespace
