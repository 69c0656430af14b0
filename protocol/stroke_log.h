// The stroke log: how a painting was made, operation by operation, so it can be watched
// from the blank canvas to the finished picture. The painting mode writes one while the
// player paints, the upload sends it beside the painting, and the server checks it and
// serves it back. The binary layout is documented in docs/stroke-log.md; this file is
// its only reader and writer. Positions and sizes are in canvas units (0 to 1 across and
// up, quantised to 1/65535) so a log does not depend on where the canvas hangs.
// No socket, engine or storage code may be included here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

constexpr uint8_t STROKE_LOG_VERSION = 1;
// What a server accepts: a minute of busy painting takes about 10 KB, so this is hours.
constexpr size_t MAX_STROKE_LOG_BYTES = 4u << 20;
constexpr size_t MAX_STROKE_LOG_OPS = 200000;
constexpr size_t MAX_STROKE_DABS = 65536;      // dabs in one stroke
constexpr size_t MAX_SHAPE_POINTS = 65536;     // outline points of one shape fill
constexpr uint8_t MAX_BRUSH_TIPS = 64;         // tip and pattern indexes are below this
constexpr uint8_t MAX_FILL_PATTERNS = 64;
constexpr uint32_t MAX_STROKE_STEP_MS = 3600000;  // one gap between operations, at most
constexpr size_t MAX_START_REF_LENGTH = 64;

enum class StrokeOpKind : uint8_t {
    Start = 1,      // the picture painting starts from (blank, a draft, a step-one image)
    Stroke = 2,     // a freehand stroke: dabs baked together when the pointer lifts
    Line = 3,       // a straight line
    Fill = 4,       // the bucket, or a global fill of one colour
    ShapeFill = 5,  // a drawn outline filled
    Undo = 6,
    Redo = 7,
    Flip = 8,       // the picture mirrored left to right
    Clear = 9,      // back to blank
};

enum class StartSource : uint8_t { Blank = 0, Draft = 1, StepOne = 2 };

struct CanvasPoint {
    uint16_t x = 0, y = 0;  // 0..65535 across and up the canvas
    bool operator==(const CanvasPoint&) const = default;
};

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba8&) const = default;
};

struct StrokeDab {
    uint32_t stepMs = 0;   // since the previous dab of the stroke
    CanvasPoint at;
    uint8_t pressure = 255;  // 0..255 of full pressure
    bool operator==(const StrokeDab&) const = default;
};

// One operation. Only the fields of its kind are meaningful (and written).
struct StrokeOp {
    StrokeOpKind kind = StrokeOpKind::Stroke;
    uint32_t stepMs = 0;          // since the previous operation began
    // Start
    StartSource source = StartSource::Blank;
    std::string ref;              // the draft's or the step-one painting's id
    // Stroke, Line, Fill, ShapeFill
    Rgba8 color;
    uint16_t size = 0;            // dab or line width, 0..65535 of the canvas width
    uint8_t tip = 0;              // brush tip index
    uint8_t pattern = 0;          // fill pattern index, 0 for none
    bool invert = false;          // pattern inverted
    bool global = false;          // Fill: every pixel of the colour, not only the region
    std::vector<StrokeDab> dabs;  // Stroke
    CanvasPoint from, to;         // Line; Fill uses `from`
    std::vector<CanvasPoint> outline;  // ShapeFill
    bool operator==(const StrokeOp&) const = default;
};

struct StrokeLog {
    uint16_t canvasWidth = 512, canvasHeight = 512;
    // SHA-256 of the pixels the log ends in (8-bit RGBA, bottom row first, as decoding the
    // painting's PNG gives them: re-encoding keeps it); all zero while painting goes on.
    std::array<uint8_t, 32> imageSha256{};
    std::vector<StrokeOp> ops;
    bool operator==(const StrokeLog&) const = default;
};

struct StrokeLogError {
    size_t offset = 0;  // byte where reading stopped
    std::string message;
};

std::string EncodeStrokeLog(const StrokeLog& log);
// Reads a log, checking every value against its range; nothing partial is returned.
std::optional<StrokeLog> DecodeStrokeLog(std::string_view bytes, StrokeLogError* error = nullptr);
// Whether an encoded log is already over the limits without reading it whole.
bool StrokeLogTooLarge(size_t bytes);

// SHA-256 of `bytes`: of a picture's RGBA pixels, for the log's image hash.
std::array<uint8_t, 32> Sha256(std::string_view bytes);
// Whether the log says it ends in exactly these pixels (8-bit RGBA, bottom row first).
bool StrokeLogMatchesImage(const StrokeLog& log, std::string_view rgbaPixels);

// Canvas units from a 0..1 fraction (clamped) and back.
uint16_t ToCanvasUnits(float fraction);
float FromCanvasUnits(uint16_t units);

}  // namespace protocol
