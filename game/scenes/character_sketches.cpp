// Every figure is drawn back to front like cut paper: legs, body, arms, head, face, then
// what it wears and holds. A pose lifts the upper body (breathing), closes the eyes
// (blinking) or raises the head with the mouth open (the talking bob).
#include "game/scenes/character_sketches.h"

#include <cmath>
#include <numbers>

#include "engine/render/texture.h"
#include "game/scenes/rooms/ink_sketch.h"

namespace game {

namespace {

using engine::Vector2;

// Nearly every stroke below is a multiple of this, so changing it rescales the ink of the whole
// cast together. Dots carry their own sizes and have to be adjusted by hand.
constexpr float W = 0.012f;  // the figures' line width
constexpr float PI = std::numbers::pi_v<float>;

// Loop uses these values as indices into its array of four pictures, so a fifth pose needs a
// larger array there as well as a case in Offsets.
enum class Pose { Idle, Breathe, Blink, Bob };

// Idle and breathing alternate; a blink and a bob now and then.
constexpr Pose LOOP[] = {Pose::Idle, Pose::Breathe, Pose::Idle, Pose::Breathe,
                         Pose::Blink, Pose::Breathe, Pose::Idle, Pose::Bob};

// All offsets are fractions of the picture's height. The two lifts add up for the head: on a bob
// it rises by 0.004 + 0.012 = 0.016 while the shoulders rise by 0.004.
struct PoseOffsets {
    float lift = 0;      // upper body
    float headLift = 0;  // head on top of that
    bool eyesClosed = false;
    bool mouthOpen = false;
};

// Idle takes the default branch, where everything is zero. A blink holds the body at half a breath
// (0.003 against 0.006), so the step between neighbouring frames stays small.
PoseOffsets Offsets(Pose p) {
    switch (p) {
        case Pose::Breathe: return {0.006f, 0, false, false};
        case Pose::Blink: return {0.003f, 0, true, false};
        case Pose::Bob: return {0.004f, 0.012f, false, true};
        default: return {};
    }
}

// Draws part of an ellipse as straight segments. Angles are in radians and y points up, so 0 to PI
// is the upper half and PI to 2 PI the lower. Each segment ends where the next begins, which
// leaves no gaps; 16 steps over half a turn make segments of 11.25 degrees. Small arcs pass fewer
// steps.
void Arc(InkSketch& s, float cx, float cy, float rx, float ry, float a0, float a1, float width, int steps = 16) {
    for (int i = 0; i < steps; ++i) {
        const float t0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        const float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(steps);
        s.Line(cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1), cy + ry * std::sin(t1), width);
    }
}

// What makes one person different from the next.
struct Person {
    // The head, shoulders and hands are all measured down from here. With the defaults, the head
    // centre is at 0.86 - 0.062 = 0.798, the shoulders at 0.86 - 0.124 - 0.035 = 0.701 and the
    // hands at 0.461.
    float top = 0.86f;      // top of the head
    float breadth = 1.0f;   // shoulders and coat
    // A lower hem shows less leg, because the legs are cut to this height. DrawPerson ignores it
    // when `dress` is set.
    float hem = 0.36f;      // where the coat ends and the legs show
    float headR = 0.062f;
    bool dress = false;     // a long skirt to the ankles instead of legs
};

// The points that clothes and props are hung on. They already include the pose's lifts, so
// anything placed relative to them moves with the figure, while anything placed at a fixed height
// stays still as the body breathes.
struct Body {
    float cx = 0.5f;
    float headX = 0.5f, headY = 0;  // head centre
    float shoulderY = 0;
    float handY = 0;
    float leftHandX = 0, rightHandX = 0;
};

// Draws the plain figure shared by all the people and returns where its parts ended up. Later
// shapes cover earlier ones, so callers add hair, hats and props after this call; drawn before it,
// they would vanish behind the coat or the head.
Body DrawPerson(InkSketch& s, const Person& p, const PoseOffsets& o) {
    Body b;
    const float lift = o.lift;
    b.headY = p.top - p.headR + lift + o.headLift;
    b.shoulderY = p.top - 2 * p.headR - 0.035f + lift;
    // Half widths at the shoulders and at the hem. A breadth of 1.3 gives 0.143 and 0.1625, so the
    // coat widens a little towards the bottom.
    const float sw = 0.11f * p.breadth, hw = 0.125f * p.breadth;
    // Legs and shoes (they stay on the floor).
    if (!p.dress) {
        // The legs reach 0.02 above the resting hem. Breathing raises the hem by at most 0.003
        // (half of 0.006), so the coat still overlaps them and no gap opens.
        s.Rect(0.445f, 0.035f, 0.49f, p.hem + 0.02f, W, true);
        s.Rect(0.51f, 0.035f, 0.555f, p.hem + 0.02f, W, true);
        s.Ellipse(0.455f, 0.03f, 0.04f, 0.018f, W, true);
        s.Ellipse(0.545f, 0.03f, 0.04f, 0.018f, W, true);
    } else {
        // Under a skirt just the tips of the shoes show: the skirt ends at 0.045 and the shoes
        // reach 0.046, so they peep out below the edge.
        s.Ellipse(0.46f, 0.03f, 0.035f, 0.016f, W, true);
        s.Ellipse(0.54f, 0.03f, 0.035f, 0.016f, W, true);
    }
    // Body: a coat from the shoulders to the hem (or the floor for a dress).
    const float hem = p.dress ? 0.045f : p.hem + lift * 0.5f;
    // The skirt flares by 35 percent more than a coat, since it runs on down to the ankles.
    const float hemW = p.dress ? hw * 1.35f : hw;
    s.Polygon({{0.5f - sw, b.shoulderY}, {0.5f + sw, b.shoulderY}, {0.5f + hemW, hem}, {0.5f - hemW, hem}}, W, true);
    s.Ellipse(0.5f - sw + 0.02f, b.shoulderY - 0.012f, 0.035f, 0.022f, W * 0.6f, false);
    s.Ellipse(0.5f + sw - 0.02f, b.shoulderY - 0.012f, 0.035f, 0.022f, W * 0.6f, false);
    s.Line(0.5f, b.shoulderY - 0.01f, 0.5f, hem + 0.01f, W * 0.6f);  // the coat's front
    // Arms hang a little away from the body.
    b.handY = b.shoulderY - 0.24f;
    // Hands sit 0.035 outside the shoulders, so a broader person's arms move outwards with the
    // coat instead of sinking into it.
    b.leftHandX = 0.5f - sw - 0.035f;
    b.rightHandX = 0.5f + sw + 0.035f;
    // Each sleeve starts just inside the shoulder and stops 0.02 above the hand's centre. The hand
    // is drawn afterwards and covers the sleeve's end.
    s.Line(0.5f - sw + 0.01f, b.shoulderY - 0.01f, b.leftHandX, b.handY + 0.02f, W * 1.6f);
    s.Line(0.5f + sw - 0.01f, b.shoulderY - 0.01f, b.rightHandX, b.handY + 0.02f, W * 1.6f);
    s.Ellipse(b.leftHandX, b.handY, 0.02f, 0.022f, W * 0.8f, true);
    s.Ellipse(b.rightHandX, b.handY, 0.02f, 0.022f, W * 0.8f, true);
    // Neck and head.
    s.Rect(0.48f, b.shoulderY - 0.005f, 0.52f, b.headY - p.headR * 0.6f, W, true);
    // The head is slightly narrower than it is tall. It is painted over the neck, which reaches up
    // inside it, so the two stay joined when the bob raises the head.
    s.Ellipse(b.headX, b.headY, p.headR * 0.92f, p.headR, W, true);
    // Face: eyes, nose, mouth.
    const float eyeY = b.headY + 0.008f;
    // Open eyes are dots and closed ones short level strokes at the same spots. Critic and
    // Collector repeat the offsets of 0.024 and 0.008 for their glasses, so moving the eyes means
    // moving those too.
    for (float dx : {-0.024f, 0.024f}) {
        if (o.eyesClosed) s.Line(b.headX + dx - 0.012f, eyeY, b.headX + dx + 0.012f, eyeY, W * 0.7f);
        else s.Dot(b.headX + dx, eyeY, 0.011f);
    }
    // The nose is one slanted stroke, which keeps a face seen from the front from looking
    // perfectly symmetrical.
    s.Line(b.headX, eyeY - 0.005f, b.headX - 0.006f, eyeY - 0.026f, W * 0.6f);
    // The talking mouth is a small oval. Otherwise the mouth is the bottom of an ellipse, from 207
    // to 333 degrees, which curves up at the ends into a faint smile.
    if (o.mouthOpen) s.Ellipse(b.headX, b.headY - 0.034f, 0.012f, 0.009f, W * 0.7f, false);
    else Arc(s, b.headX, b.headY - 0.024f, 0.016f, 0.01f, PI * 1.15f, PI * 1.85f, W * 0.6f, 6);
    return b;
}

// The body must be drawn first, because the hair, scarf, badge and pointer all hang on the points
// it returns. The costume only adds to the usual figure and replaces nothing.
void Guide(InkSketch& s, const PoseOffsets& o, bool costume) {
    Person p;
    Body b = DrawPerson(s, p, o);
    // Short hair with a fringe, a scarf, and a pointer for showing the way.
    Arc(s, b.headX, b.headY + 0.01f, p.headR * 0.95f, p.headR * 0.95f, 0.1f, PI - 0.1f, W * 1.6f);
    // Four short slanted strokes across the forehead, spread evenly about the head's centre.
    for (float x : {-0.03f, -0.01f, 0.01f, 0.03f}) s.Line(b.headX + x, b.headY + 0.055f, b.headX + x + 0.01f, b.headY + 0.035f, W * 0.7f);
    s.Polygon({{0.44f, b.shoulderY + 0.01f}, {0.56f, b.shoulderY + 0.01f}, {0.55f, b.shoulderY - 0.03f},
               {0.45f, b.shoulderY - 0.03f}}, W, true);
    s.Rect(0.52f, b.shoulderY - 0.13f, 0.55f, b.shoulderY - 0.02f, W, true);
    // The pointer starts in the right hand and leans up and outwards. Its tip dot repeats the end
    // offset (0.12, 0.26), so the two have to change together.
    s.Line(b.rightHandX, b.handY, b.rightHandX + 0.12f, b.handY + 0.26f, W * 0.9f);
    s.Dot(b.rightHandX + 0.12f, b.handY + 0.26f, 0.018f);
    // A name badge.
    s.Rect(0.42f, b.shoulderY - 0.1f, 0.47f, b.shoulderY - 0.07f, W * 0.6f, true);
    // The hat goes on last, over the hair. The brim follows the cone so that it covers the cone's
    // lower edge.
    if (costume) {  // a witch's hat
        s.Polygon({{b.headX - 0.1f, b.headY + 0.045f}, {b.headX + 0.1f, b.headY + 0.045f}, {b.headX + 0.02f, b.headY + 0.2f}},
                  W, true);
        s.Rect(b.headX - 0.12f, b.headY + 0.035f, b.headX + 0.12f, b.headY + 0.05f, W, true);
    }
}

// The skirt hides the legs, so the default hem has no effect on this figure. The head top is set
// at 0.82 to leave room for the hat above it.
void ThemeHerald(InkSketch& s, const PoseOffsets& o) {
    Person p;
    p.top = 0.82f;
    p.dress = true;
    p.breadth = 0.95f;
    Body b = DrawPerson(s, p, o);
    // Long hair to the shoulders, a feathered hat, and a scroll held out to read from.
    s.Line(b.headX - 0.055f, b.headY + 0.02f, b.headX - 0.06f, b.shoulderY + 0.01f, W * 1.4f);
    s.Line(b.headX + 0.055f, b.headY + 0.02f, b.headX + 0.06f, b.shoulderY + 0.01f, W * 1.4f);
    s.Ellipse(b.headX, b.headY + 0.06f, 0.1f, 0.018f, W, true);
    s.Rect(b.headX - 0.05f, b.headY + 0.06f, b.headX + 0.05f, b.headY + 0.1f, W, true);
    // The feather's spine is an arc to the right of the hat, running from 99 to 180 degrees.
    Arc(s, b.headX + 0.09f, b.headY + 0.1f, 0.07f, 0.09f, PI * 0.55f, PI * 1.0f, W * 0.9f, 10);
    // Four barbs start on the spine's own ellipse at 108, 126, 144 and 162 degrees, all within its
    // span, and end on a smaller ellipse shifted to the right. If the spine's centre or radii
    // change, these must follow or the barbs come loose.
    for (int i = 0; i < 4; ++i) {
        const float a = PI * (0.6f + 0.1f * static_cast<float>(i));
        s.Line(b.headX + 0.09f + 0.07f * std::cos(a), b.headY + 0.1f + 0.09f * std::sin(a),
               b.headX + 0.09f + 0.05f * std::cos(a) + 0.02f, b.headY + 0.1f + 0.07f * std::sin(a), W * 0.5f);
    }
    // The scroll's top edge, a little above the hand, so the whole sheet rises and falls with the
    // breathing.
    const float sy = b.handY + 0.06f;
    s.Rect(b.rightHandX - 0.01f, sy - 0.14f, b.rightHandX + 0.1f, sy, W, true);
    // The two rollers are drawn over the sheet's top and bottom edges and hide its corners.
    s.Ellipse(b.rightHandX + 0.045f, sy, 0.06f, 0.012f, W, true);
    s.Ellipse(b.rightHandX + 0.045f, sy - 0.14f, 0.06f, 0.012f, W, true);
    // Lines of writing at 0.028 to 0.112 below the top, so they stay inside the sheet's height of
    // 0.14.
    for (int i = 1; i < 5; ++i)
        s.Line(b.rightHandX + 0.01f, sy - 0.028f * static_cast<float>(i), b.rightHandX + 0.08f,
               sy - 0.028f * static_cast<float>(i), W * 0.45f);
}

void Critic(InkSketch& s, const PoseOffsets& o) {
    Person p;
    p.top = 0.84f;
    p.breadth = 0.9f;
    Body b = DrawPerson(s, p, o);
    // A beret, round glasses, a pointed beard and a long scarf.
    s.Ellipse(b.headX - 0.01f, b.headY + 0.055f, 0.08f, 0.03f, W, true);
    s.Line(b.headX - 0.01f, b.headY + 0.085f, b.headX, b.headY + 0.1f, W);
    // The lenses are centred on the eyes and drawn as outlines, so the eyes, open or shut, remain
    // visible. With a radius of 0.02 their inner edges lie 0.004 from the middle, which is exactly
    // where the bridge below starts and ends.
    for (float dx : {-0.024f, 0.024f}) s.Ellipse(b.headX + dx, b.headY + 0.008f, 0.02f, 0.02f, W * 0.7f, false);
    s.Line(b.headX - 0.004f, b.headY + 0.008f, b.headX + 0.004f, b.headY + 0.008f, W * 0.6f);
    // The beard starts below the mouth, which sits around 0.024 to 0.034 under the head's centre,
    // so talking stays visible.
    s.Polygon({{b.headX - 0.03f, b.headY - 0.045f}, {b.headX + 0.03f, b.headY - 0.045f}, {b.headX, b.headY - 0.1f}}, W * 0.8f,
              true);
    s.Rect(0.44f, b.shoulderY - 0.02f, 0.56f, b.shoulderY + 0.01f, W, true);
    // The scarf's loose end hangs to one side of the coat's front line. The three strokes after it
    // mark its lowest 0.045.
    s.Rect(0.44f, b.shoulderY - 0.25f, 0.47f, b.shoulderY - 0.02f, W, true);
    for (int i = 1; i < 4; ++i)
        s.Line(0.44f, b.shoulderY - 0.25f + 0.015f * static_cast<float>(i), 0.47f,
               b.shoulderY - 0.25f + 0.015f * static_cast<float>(i), W * 0.45f);
    // A notebook under the arm.
    s.Rect(b.leftHandX - 0.02f, b.handY, b.leftHandX + 0.05f, b.handY + 0.09f, W, true);
}

void Restorer(InkSketch& s, const PoseOffsets& o) {
    Person p;
    p.top = 0.8f;
    p.headR = 0.06f;
    Body b = DrawPerson(s, p, o);
    // A bun, an apron with a pocket, a brush in hand and a paint pot.
    s.Ellipse(b.headX, b.headY + 0.075f, 0.035f, 0.028f, W, true);
    Arc(s, b.headX, b.headY + 0.01f, p.headR * 0.95f, p.headR * 0.9f, 0.2f, PI - 0.2f, W * 1.3f);
    // The apron's top follows the shoulders, but its lower edge is tied to the resting hem, so
    // breathing stretches it slightly instead of lifting it off the legs.
    s.Polygon({{0.44f, b.shoulderY - 0.04f}, {0.56f, b.shoulderY - 0.04f}, {0.58f, p.hem + 0.01f}, {0.42f, p.hem + 0.01f}},
              W, true);
    s.Rect(0.47f, p.hem + 0.06f, 0.53f, p.hem + 0.11f, W * 0.7f, false);
    s.Line(b.rightHandX, b.handY, b.rightHandX + 0.05f, b.handY + 0.15f, W * 0.9f);
    // The bristles begin at the upper end of the handle, 0.15 above the hand, and taper to a
    // point.
    s.Polygon({{b.rightHandX + 0.04f, b.handY + 0.15f}, {b.rightHandX + 0.07f, b.handY + 0.155f},
               {b.rightHandX + 0.065f, b.handY + 0.2f}}, W * 0.7f, true);
    // The pot hangs below the left hand. Two handle strokes run from its rim, 0.01 under the
    // hand's centre, and meet 0.01 above it, so it appears to be held.
    s.Rect(b.leftHandX - 0.035f, b.handY - 0.08f, b.leftHandX + 0.035f, b.handY - 0.01f, W, true);
    s.Line(b.leftHandX - 0.03f, b.handY - 0.01f, b.leftHandX, b.handY + 0.01f, W * 0.6f);
    s.Line(b.leftHandX + 0.03f, b.handY - 0.01f, b.leftHandX, b.handY + 0.01f, W * 0.6f);
}

void Collector(InkSketch& s, const PoseOffsets& o) {
    Person p;
    // Short, wide and low in the hem: the coat is 30 percent broader than usual and shows less
    // leg. The tall hat makes up the height.
    p.top = 0.8f;
    p.breadth = 1.3f;
    p.hem = 0.3f;
    Body b = DrawPerson(s, p, o);
    // A top hat, a monocle on a chain, a moustache, buttons and a cane.
    s.Rect(b.headX - 0.045f, b.headY + 0.045f, b.headX + 0.045f, b.headY + 0.15f, W, true);
    s.Rect(b.headX - 0.075f, b.headY + 0.04f, b.headX + 0.075f, b.headY + 0.055f, W, true);
    s.Line(b.headX - 0.045f, b.headY + 0.075f, b.headX + 0.045f, b.headY + 0.075f, W * 1.6f);
    // The monocle is an outline around one eye, at the same offset DrawPerson uses for it, so the
    // blink shows through.
    s.Ellipse(b.headX + 0.024f, b.headY + 0.008f, 0.02f, 0.02f, W * 0.8f, false);
    Arc(s, b.headX + 0.06f, b.headY - 0.04f, 0.03f, 0.06f, PI * 0.5f, PI * 1.3f, W * 0.4f, 8);
    s.Line(b.headX - 0.035f, b.headY - 0.012f, b.headX, b.headY - 0.02f, W * 1.3f);
    s.Line(b.headX + 0.035f, b.headY - 0.012f, b.headX, b.headY - 0.02f, W * 1.3f);
    for (int i = 0; i < 3; ++i) s.Dot(0.515f, b.shoulderY - 0.08f - 0.07f * static_cast<float>(i), 0.014f);
    // The cane's foot is fixed at the floor while its top follows the hand. It therefore lengthens
    // very slightly on a breath rather than lifting off the ground.
    s.Line(b.rightHandX + 0.01f, b.handY, b.rightHandX + 0.03f, 0.03f, W * 1.1f);
    // The upper half of an ellipse makes the cane's curved handle over the hand.
    Arc(s, b.rightHandX - 0.01f, b.handY + 0.005f, 0.025f, 0.02f, 0, PI, W * 1.1f, 8);
}

void Doorkeeper(InkSketch& s, const PoseOffsets& o) {
    Person p;
    p.top = 0.83f;
    p.dress = true;
    p.breadth = 1.1f;
    Body b = DrawPerson(s, p, o);
    // Curls, a collar, and a ring of big keys.
    for (int i = 0; i < 9; ++i) {
        // Nine curls in steps of 22.5 degrees, from one side of the head over the top (the fifth,
        // at 90 degrees) to the other. They leave the face free.
        const float a = PI * (0.0f + static_cast<float>(i) / 8.0f);
        s.Ellipse(b.headX + std::cos(a) * 0.065f, b.headY + 0.01f + std::sin(a) * 0.065f, 0.022f, 0.022f, W * 0.8f, true);
    }
    s.Polygon({{0.45f, b.shoulderY}, {0.55f, b.shoulderY}, {0.5f, b.shoulderY - 0.05f}}, W, true);
    // The ring's lowest point is 0.04 + 0.03 = 0.07 below the hand, which is the height where the
    // three keys' shafts begin.
    s.Ellipse(b.leftHandX, b.handY - 0.04f, 0.03f, 0.03f, W, false);
    for (float dx : {-0.03f, 0.0f, 0.03f}) {
        const float kx = b.leftHandX + dx;
        s.Line(kx, b.handY - 0.07f, kx, b.handY - 0.15f, W);
        s.Line(kx, b.handY - 0.15f, kx + 0.015f, b.handY - 0.15f, W * 0.8f);
        s.Line(kx, b.handY - 0.13f, kx + 0.012f, b.handY - 0.13f, W * 0.8f);
    }
}

// Takes the pose itself rather than the people's offsets, because the bird moves differently: its
// body swells on a breath and its head goes down, not up, on the bob.
void Pigeon(InkSketch& s, Pose pose, bool costume) {
    // A plump pigeon on thin legs; it pecks on the bob.
    const float peck = pose == Pose::Bob ? 0.04f : 0;
    const float puff = pose == Pose::Breathe ? 0.006f : 0;
    s.Line(0.48f, 0.02f, 0.49f, 0.09f, W);
    s.Line(0.53f, 0.02f, 0.52f, 0.09f, W);
    s.Line(0.46f, 0.02f, 0.5f, 0.02f, W * 0.8f);
    s.Line(0.51f, 0.02f, 0.55f, 0.02f, W * 0.8f);
    s.Polygon({{0.36f, 0.16f}, {0.28f, 0.2f}, {0.3f, 0.13f}}, W, true);  // tail
    // The puff enlarges both radii about a fixed centre, so the body swells evenly and the legs,
    // drawn earlier, stay tucked under it.
    s.Ellipse(0.47f, 0.15f, 0.11f + puff, 0.07f + puff, W, true);
    Arc(s, 0.45f, 0.15f, 0.07f, 0.04f, PI * 0.9f, PI * 1.9f, W * 0.7f, 10);  // wing
    // Neck, head, beak, eye and hat are all placed from this point, so a peck carries them down
    // together from 0.24 to 0.20.
    const float hx = 0.57f, hy = 0.24f - peck;
    s.Ellipse(hx - 0.02f, hy - 0.05f, 0.04f, 0.05f, W, true);  // neck
    s.Ellipse(hx, hy, 0.04f, 0.036f, W, true);
    s.Polygon({{hx + 0.035f, hy + 0.005f}, {hx + 0.07f, hy - 0.008f}, {hx + 0.035f, hy - 0.015f}}, W * 0.7f, true);
    if (pose == Pose::Blink) s.Line(hx + 0.002f, hy + 0.008f, hx + 0.018f, hy + 0.008f, W * 0.7f);
    else s.Dot(hx + 0.01f, hy + 0.008f, 0.012f);
    if (costume) {  // a tiny pumpkin hat
        s.Ellipse(hx, hy + 0.045f, 0.03f, 0.02f, W, true);
        s.Line(hx, hy + 0.065f, hx + 0.008f, hy + 0.08f, W);
    }
}

// The eyes are shut in every pose, so a blink changes nothing but the height of the "z". That
// height is 0.64 when idle, 0.67 on a breath, 0.70 on a blink and 0.73 on a bob.
void SleepyVisitor(InkSketch& s, Pose pose) {
    // Slumped on a bench (the bench is the room's), chin down, a "z" drifting up.
    const float lift = pose == Pose::Breathe ? 0.006f : (pose == Pose::Bob ? 0.01f : 0);
    s.Rect(0.4f, 0.03f, 0.44f, 0.24f, W, true);
    s.Rect(0.56f, 0.03f, 0.6f, 0.24f, W, true);
    s.Rect(0.38f, 0.22f, 0.62f, 0.27f, W, true);  // the lap
    // Breathing moves the top edge alone. The lower edge stays in the lap, so the body stretches
    // instead of rising off the bench.
    s.Polygon({{0.39f, 0.26f}, {0.61f, 0.26f}, {0.6f, 0.5f + lift}, {0.4f, 0.5f + lift}}, W, true);
    s.Line(0.4f, 0.47f + lift, 0.45f, 0.3f, W * 1.6f);
    s.Line(0.6f, 0.47f + lift, 0.55f, 0.3f, W * 1.6f);
    s.Ellipse(0.5f, 0.29f, 0.06f, 0.025f, W, true);  // hands folded
    const float hy = 0.54f + lift;
    s.Ellipse(0.52f, hy, 0.06f, 0.062f, W, true);
    Arc(s, 0.52f, hy + 0.01f, 0.06f, 0.06f, 0.2f, PI - 0.2f, W * 1.5f);
    // Lower halves of small ellipses: lids curved downwards, which read as sleep rather than as
    // the flat line of a blink.
    for (float dx : {-0.022f, 0.022f}) Arc(s, 0.52f + dx, hy, 0.012f, 0.008f, PI, 2 * PI, W * 0.7f, 6);
    s.Ellipse(0.52f, hy - 0.03f, 0.008f, 0.006f, W * 0.6f, false);
    // A "z" climbing through the loop.
    const float zy = 0.64f + (pose == Pose::Breathe ? 0.03f : pose == Pose::Blink ? 0.06f : pose == Pose::Bob ? 0.09f : 0);
    const float zs = 0.025f;
    s.Line(0.6f, zy + zs, 0.6f + zs, zy + zs, W * 0.8f);
    s.Line(0.6f + zs, zy + zs, 0.6f, zy, W * 0.8f);
    s.Line(0.6f, zy, 0.6f + zs, zy, W * 0.8f);
}

void Ghost(InkSketch& s, CharacterLook look, Pose pose) {
    // A floating figure; the loop bobs it up and down. Its spot already lifts it off the floor.
    const float f = pose == Pose::Breathe ? 0.015f : pose == Pose::Blink ? 0.01f : pose == Pose::Bob ? 0.025f : 0;
    // Every part of a ghost is measured from this height, so one offset floats the whole figure,
    // between 0.45 and 0.475.
    const float cy = 0.45f + f;
    if (look == CharacterLook::WispGhost) {
        std::vector<Vector2> pts;
        for (int i = 0; i <= 20; ++i) {
            // Samples the rounded top from right to left in 9 degree steps, 21 points with both
            // ends included.
            const float a = PI * static_cast<float>(i) / 20.0f;
            pts.push_back({0.5f + 0.13f * std::cos(a), cy + 0.05f + 0.14f * std::sin(a)});
        }
        pts.push_back({0.42f, cy - 0.08f});
        // The tail's tip sways with the float: sin(60f) runs from 0 when idle to nearly 1 on the
        // bob, moving the tip up to 0.06 to one side while the head stays centred.
        pts.push_back({0.5f + 0.06f * std::sin(f * 60), cy - 0.26f});
        pts.push_back({0.5f, cy - 0.1f});
        pts.push_back({0.6f, cy - 0.05f});
        s.Polygon(pts, W, true);
    } else {
        std::vector<Vector2> pts;
        for (int i = 0; i <= 20; ++i) {
            const float a = PI * static_cast<float>(i) / 20.0f;
            pts.push_back({0.5f + 0.16f * std::cos(a), cy + 0.1f + 0.16f * std::sin(a)});
        }
        // The hem: a wavy edge.
        for (int i = 0; i <= 8; ++i) {
            const float x = 0.34f + 0.32f * static_cast<float>(i) / 8.0f;
            const float y = cy - 0.2f + ((i % 2) ? 0.03f : 0.0f) + 0.01f * std::sin(f * 80 + static_cast<float>(i));
            pts.push_back({x, y});
        }
        std::reverse(pts.begin() + 21, pts.end());
        s.Polygon(pts, W, true);
        s.Line(0.36f, cy, 0.3f, cy - 0.06f, W * 1.2f);  // little arms
        s.Line(0.64f, cy, 0.7f, cy - 0.06f, W * 1.2f);
    }
    const float ey = cy + 0.13f;
    for (float dx : {-0.04f, 0.04f}) {
        if (pose == Pose::Blink) s.Line(0.5f + dx - 0.02f, ey, 0.5f + dx + 0.02f, ey, W);
        else s.Ellipse(0.5f + dx, ey, 0.02f, 0.03f, W * 1.8f, false);
    }
    // The mouth doubles in height on the bob, the ghosts' version of talking.
    s.Ellipse(0.5f, ey - 0.07f, 0.02f, pose == Pose::Bob ? 0.03f : 0.015f, W, false);
    if (look == CharacterLook::TopHatGhost) {
        // The dome's top is at 0.1 + 0.16 = 0.26 above the centre. The brim spans 0.245 to 0.26,
        // so the hat sits on the head without a gap.
        s.Rect(0.44f, cy + 0.25f, 0.56f, cy + 0.36f, W, true);
        s.Rect(0.41f, cy + 0.245f, 0.59f, cy + 0.26f, W, true);
    }
}

// One drawing serves both ranks. The captain is taller and broader and gains a moustache and
// shoulder pieces.
void GuardFigure(InkSketch& s, const PoseOffsets& o, bool captain) {
    Person p;
    p.top = captain ? 0.86f : 0.82f;
    p.breadth = captain ? 1.2f : 1.05f;
    Body b = DrawPerson(s, p, o);
    // A peaked cap with a badge, a moustache for the captain, buttons and a belt; the hands
    // held up flat for "no touching".
    s.Rect(b.headX - 0.06f, b.headY + 0.035f, b.headX + 0.06f, b.headY + 0.08f, W, true);
    // The peak reaches further to one side (0.09 against 0.065), so the cap looks slightly turned.
    s.Polygon({{b.headX - 0.065f, b.headY + 0.035f}, {b.headX + 0.09f, b.headY + 0.035f}, {b.headX + 0.06f, b.headY + 0.02f}},
              W, true);
    s.Dot(b.headX, b.headY + 0.058f, 0.014f);
    if (captain) {
        s.Line(b.headX - 0.035f, b.headY - 0.015f, b.headX + 0.035f, b.headY - 0.015f, W * 1.8f);
        for (float dx : {-0.06f, 0.06f}) s.Rect(0.5f + dx - 0.03f, b.shoulderY - 0.01f, 0.5f + dx + 0.03f, b.shoulderY + 0.005f, W * 0.6f, true);
    }
    for (int i = 0; i < 3; ++i) s.Dot(0.515f, b.shoulderY - 0.06f - 0.06f * static_cast<float>(i), 0.012f);
    // The belt's half width is 0.13 times the breadth, just over the coat's 0.125 at the hem, so
    // it wraps fully around either guard.
    s.Rect(0.5f - 0.13f * p.breadth, p.hem + 0.09f, 0.5f + 0.13f * p.breadth, p.hem + 0.115f, W, true);
    s.Rect(0.38f, b.shoulderY - 0.09f, 0.43f, b.shoulderY - 0.05f, W * 0.7f, true);  // the badge
    s.Ellipse(b.rightHandX + 0.01f, b.handY + 0.27f, 0.025f, 0.035f, W, true);      // a raised palm
    s.Line(b.rightHandX - 0.02f, b.shoulderY - 0.01f, b.rightHandX + 0.01f, b.handY + 0.24f, W * 1.6f);
}

// People receive ready offsets, while the pigeon, the sleeper and the ghosts work from the pose.
// There is no default case: a new look without an entry here gives an empty picture. The costume
// flag reaches just the guide and the pigeon, the same two that HalloweenFrames lets through.
void Draw(InkSketch& s, CharacterLook look, Pose pose, bool costume) {
    const PoseOffsets o = Offsets(pose);
    switch (look) {
        case CharacterLook::Guide: Guide(s, o, costume); break;
        case CharacterLook::ThemeHerald: ThemeHerald(s, o); break;
        case CharacterLook::Critic: Critic(s, o); break;
        case CharacterLook::Restorer: Restorer(s, o); break;
        case CharacterLook::Collector: Collector(s, o); break;
        case CharacterLook::Doorkeeper: Doorkeeper(s, o); break;
        case CharacterLook::Pigeon: Pigeon(s, pose, costume); break;
        case CharacterLook::SleepyVisitor: SleepyVisitor(s, pose); break;
        case CharacterLook::SheetGhost:
        case CharacterLook::WispGhost:
        case CharacterLook::TopHatGhost: Ghost(s, look, pose); break;
        case CharacterLook::Guard: GuardFigure(s, o, false); break;
        case CharacterLook::GuardCaptain: GuardFigure(s, o, true); break;
    }
}

// Turns the eight steps of LOOP into frames while drawing just four pictures. The frames share
// them by pointer, so a repeated pose costs no extra texture within one call; another call draws
// its own set.
std::vector<std::shared_ptr<engine::Sprite>> Loop(CharacterLook look, bool costume) {
    std::shared_ptr<engine::Sprite> pictures[4];
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (Pose pose : LOOP) {
        auto& picture = pictures[static_cast<int>(pose)];
        // Drawn when the pose first comes up. Breathe, for instance, is drawn for the second frame
        // and reused for the fourth and sixth.
        if (!picture) {
            InkSketch s(CharacterSketches::PIXELS);
            Draw(s, look, pose, costume);
            const float n = static_cast<float>(CharacterSketches::PIXELS);
            // The pivot is the middle of the lower edge, so placing a sprite at a floor point
            // stands the figure on it.
            picture = engine::Sprite::Create(s.ToTexture(), engine::Rect{0, 0, n, n}, {0.5f, 0.0f},
                                             CharacterSketches::PIXELS_PER_UNIT);
        }
        out.push_back(picture);
    }
    return out;
}

}  // namespace

// Eight frames at FRAME_RATE last two seconds, with the bob as the final quarter second.
std::vector<std::shared_ptr<engine::Sprite>> CharacterSketches::Frames(CharacterLook look) { return Loop(look, false); }

std::vector<std::shared_ptr<engine::Sprite>> CharacterSketches::HalloweenFrames(CharacterLook look) {
    // Only some have a costume; the others keep their usual frames all year.
    if (look != CharacterLook::Guide && look != CharacterLook::Pigeon) return {};
    // The costumed loop has the same length and pose order as the usual one, so either can play at
    // the same rate.
    return Loop(look, true);
}

}  // namespace game
