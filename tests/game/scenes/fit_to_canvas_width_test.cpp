// A panel wider than its canvas shrinks to fit, margins included; one that fits keeps
// its size, and nothing ever grows.
#include <gtest/gtest.h>

#include "game/scenes/fit_to_canvas_width.h"

TEST(FitToCanvasWidth, ShrinksOnlyWhatDoesNotFit) {
    struct Case {
        float design, margin, canvas, scale;
    } cases[] = {
        {1168, 32, 1920, 1},                   // a wide screen: as designed
        {1168, 32, 1232, 1},                   // exactly fits with its margins
        {1168, 32, 978, 978.0f / 1232},        // a tall phone held upright
        {1168, 0, 584, 0.5f},                  // no margins
        {0, 32, 978, 1},                       // nothing to fit
        {1168, 32, 0, 1},                      // no canvas size yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canvas);
        EXPECT_FLOAT_EQ(game::FitToCanvasWidth::ScaleFor(c.design, c.margin, c.canvas), c.scale);
    }
}
