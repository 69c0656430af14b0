// The stroke log's writer and its checking reader. The layout (docs/stroke-log.md):
// a fixed header, then the operations, each a kind byte, a varint step in milliseconds
// and the kind's fields. Dab and outline positions are stored as zigzag varint steps
// from the previous point, which keeps a stroke at two or three bytes a dab.
#include "protocol/stroke_log.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace protocol {

namespace {

constexpr char MAGIC[4] = {'O', 'P', 'S', 'L'};
// Magic, version, width, height and image hash: 41 bytes. The decoder relies on this sum to read
// the whole header without further length checks, so a new header field must be added here too.
constexpr size_t HEADER_BYTES = 4 + 1 + 2 + 2 + 32;
constexpr uint16_t MAX_CANVAS_SIDE = 4096;
constexpr uint8_t STROKE_HAS_PRESSURE = 1;
// Separate bits of one flag byte: a fill with both set stores 3. The reader refuses every bit it
// does not know.
constexpr uint8_t FILL_INVERT = 1, FILL_GLOBAL = 2;

// Appends each value to `out` in a byte order fixed by the shifts, so the result does not depend
// on the machine. It checks no limits; those are enforced on reading.
class Writer {
public:
    std::string out;
    void Byte(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) {
        Byte(static_cast<uint8_t>(v & 0xFF));
        Byte(static_cast<uint8_t>(v >> 8));
    }
    // Seven bits per byte, lowest group first, with the high bit set while more follow. 300
    // becomes AC 02: its low seven bits are 2C, marked with 80, and the remaining 2 ends the
    // number. The largest values take five bytes.
    void Varint(uint32_t v) {
        while (v >= 0x80) {
            Byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<uint8_t>(v));
    }
    // Zigzag keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3. The right shift
    // yields all ones for a negative value and zero otherwise. Steps from -64 to 63 therefore fit
    // in one byte.
    void Signed(int32_t v) { Varint((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31)); }
    void Color(Rgba8 c) {
        Byte(c.r);
        Byte(c.g);
        Byte(c.b);
        Byte(c.a);
    }
    void Point(CanvasPoint p) {
        U16(p.x);
        U16(p.y);
    }
    // Coordinates are widened before subtracting so that a move left or up gives a negative step.
    // `last` advances here, which means points must be written in the order they will be read.
    void Step(CanvasPoint& last, CanvasPoint p) {
        Signed(int32_t(p.x) - int32_t(last.x));
        Signed(int32_t(p.y) - int32_t(last.y));
        last = p;
    }
};

// Reads with a sticky failure: after the first error every read gives zero and the
// caller checks `failed` where it matters.
class Reader {
public:
    // Only a view is kept, so the caller's bytes must stay alive while the reader is in use.
    explicit Reader(std::string_view bytes) : data(bytes) {}

    // Later failures leave the first message and offset untouched, since they are often just
    // consequences of it. The offset is where reading had got to, usually just past the offending
    // value. Returning false lets callers report and leave in one statement.
    bool Fail(std::string why) {
        if (!failed) {
            failed = true;
            error.offset = pos;
            error.message = std::move(why);
        }
        return false;
    }
    // Compares with the remaining length instead of computing `pos + n`, which could wrap for a
    // huge n. This holds as long as `pos` never passes the end.
    bool Need(size_t n) {
        if (failed) return false;
        if (data.size() - pos < n) return Fail("the log ends in the middle of a value");
        return true;
    }
    uint8_t Byte() {
        if (!Need(1)) return 0;
        return static_cast<uint8_t>(data[pos++]);
    }
    uint16_t U16() {
        // Two statements fix the order of the reads; within a single expression the compiler could
        // fetch the high byte first.
        const uint16_t lo = Byte();
        const uint16_t hi = Byte();
        return static_cast<uint16_t>(lo | (hi << 8));
    }
    uint32_t Varint() {
        uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = Byte();
            // Without this check the zero from a failed read would pass for a final group.
            if (failed) return 0;
            // The fifth byte supplies only bits 28 to 31, so its upper half must be zero. That
            // also rules out a sixth byte: FF FF FF FF 0F is the largest number accepted.
            if (shift == 28 && (b & 0xF0) != 0) {
                Fail("a number is too large");
                return 0;
            }
            value |= static_cast<uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return value;
        }
        Fail("a number is too large");
        return 0;
    }
    int32_t Signed() {
        const uint32_t z = Varint();
        // Undoes the zigzag: the low bit becomes a mask of all zeros or all ones. For 3, 1 XOR all
        // ones gives -2.
        return static_cast<int32_t>((z >> 1) ^ (~(z & 1) + 1));
    }
    Rgba8 Color() {
        Rgba8 c;
        c.r = Byte();
        c.g = Byte();
        c.b = Byte();
        c.a = Byte();
        return c;
    }
    CanvasPoint Point() {
        CanvasPoint p;
        p.x = U16();
        p.y = U16();
        return p;
    }
    CanvasPoint Step(CanvasPoint& last) {
        // A step can be as large as 32 bits allow, so the sum is made in 64 bits to keep it from
        // overflowing before the range check. The x step comes first, as in the writer.
        const int64_t x = int64_t(last.x) + Signed();
        const int64_t y = int64_t(last.y) + Signed();
        // The bounds are those of the 16-bit units, not of the canvas's pixel size.
        if (x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF) {
            Fail("a point lies outside the canvas");
            return last;
        }
        last = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
        return last;
    }
    size_t Left() const { return data.size() - pos; }

    std::string_view data;
    size_t pos = 0;
    bool failed = false;
    StrokeLogError error;
};

// Spelled-out ranges keep the answer independent of the locale and work for negative `char`
// values, which the standard character tests do not accept.
bool IsRefChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
           c == '.';
}

// The field order must mirror ReadOp exactly, because nothing in the stream labels or delimits the
// fields. Change both together.
void WriteOp(Writer& w, const StrokeOp& op) {
    w.Byte(static_cast<uint8_t>(op.kind));
    w.Varint(op.stepMs);
    switch (op.kind) {
        case StrokeOpKind::Start:
            w.Byte(static_cast<uint8_t>(op.source));
            w.Varint(static_cast<uint32_t>(op.ref.size()));
            w.out += op.ref;
            break;
        case StrokeOpKind::Stroke: {
            // Pressure is all or nothing per stroke: if every dab has 255 the bytes are left out
            // and the reader fills in 255, while one different dab makes all of them carry a byte.
            const bool pressure =
                std::any_of(op.dabs.begin(), op.dabs.end(), [](const StrokeDab& d) { return d.pressure != 255; });
            w.Color(op.color);
            w.U16(op.size);
            w.Byte(op.tip);
            w.Byte(pressure ? STROKE_HAS_PRESSURE : 0);
            w.Varint(static_cast<uint32_t>(op.dabs.size()));
            // Both sides begin with a default-constructed point, so the first dab is stored as a
            // step from it.
            CanvasPoint last;
            for (const StrokeDab& dab : op.dabs) {
                w.Varint(dab.stepMs);
                w.Step(last, dab.at);
                if (pressure) w.Byte(dab.pressure);
            }
            break;
        }
        case StrokeOpKind::Line:
            w.Color(op.color);
            w.U16(op.size);
            w.Byte(op.tip);
            w.Point(op.from);
            w.Point(op.to);
            break;
        case StrokeOpKind::Fill:
            w.Color(op.color);
            w.Byte(op.pattern);
            w.Byte(static_cast<uint8_t>((op.invert ? FILL_INVERT : 0) | (op.global ? FILL_GLOBAL : 0)));
            w.Point(op.from);
            break;
        case StrokeOpKind::ShapeFill: {
            w.Color(op.color);
            w.Byte(op.pattern);
            w.Byte(op.invert ? FILL_INVERT : 0);
            w.Varint(static_cast<uint32_t>(op.outline.size()));
            CanvasPoint last;
            for (CanvasPoint p : op.outline) w.Step(last, p);
            break;
        }
        case StrokeOpKind::Undo:
        case StrokeOpKind::Redo:
        case StrokeOpKind::Flip:
        case StrokeOpKind::Clear:
            break;
    }
}

// Fills a freshly constructed `op`. Several reads go unchecked in between, since failed ones
// return zero and the sticky flag is tested later.
bool ReadOp(Reader& r, StrokeOp& op, bool first) {
    const uint8_t kind = r.Byte();
    if (r.failed) return false;
    // Must precede the cast, so that the switch only meets values between the first and last kind.
    // A kind added after Clear needs this bound moved.
    if (kind < static_cast<uint8_t>(StrokeOpKind::Start) || kind > static_cast<uint8_t>(StrokeOpKind::Clear))
        return r.Fail("unknown operation " + std::to_string(kind));
    op.kind = static_cast<StrokeOpKind>(kind);
    op.stepMs = r.Varint();
    if (op.stepMs > MAX_STROKE_STEP_MS) return r.Fail("a pause between operations is longer than an hour");
    switch (op.kind) {
        case StrokeOpKind::Start: {
            if (!first) return r.Fail("the starting picture can only be the first operation");
            const uint8_t source = r.Byte();
            if (source > static_cast<uint8_t>(StartSource::StepOne)) return r.Fail("unknown starting picture");
            op.source = static_cast<StartSource>(source);
            const uint32_t length = r.Varint();
            if (length > MAX_START_REF_LENGTH) return r.Fail("the starting picture's id is too long");
            // Guarantees that `substr` yields the full length and `pos` stays within the data. It
            // also stops here if reading the length itself failed.
            if (!r.Need(length)) return false;
            op.ref.assign(r.data.substr(r.pos, length));
            r.pos += length;
            if (!std::all_of(op.ref.begin(), op.ref.end(), IsRefChar))
                return r.Fail("the starting picture's id has a character ids never have");
            // Rejects both mismatches at once: a blank start with an id, and any other start
            // without one.
            if ((op.source == StartSource::Blank) != op.ref.empty())
                return r.Fail("a blank start has no id; a draft or step-one start needs one");
            break;
        }
        case StrokeOpKind::Stroke: {
            op.color = r.Color();
            op.size = r.U16();
            op.tip = r.Byte();
            const uint8_t flags = r.Byte();
            if (flags & ~STROKE_HAS_PRESSURE) return r.Fail("unknown stroke flags");
            if (op.tip >= MAX_BRUSH_TIPS) return r.Fail("unknown brush tip");
            const uint32_t count = r.Varint();
            if (r.failed) return false;
            if (count == 0 || count > MAX_STROKE_DABS) return r.Fail("a stroke has no dabs or too many");
            // Each dab takes at least three bytes: refuse a count the rest cannot hold
            // before reserving room for it.
            if (count > r.Left() / 3) return r.Fail("the log ends in the middle of a stroke");
            // A dab needs a byte for its pause, its x and its y, so 30 remaining bytes admit at
            // most 10 dabs.
            op.dabs.resize(count);
            CanvasPoint last;
            for (StrokeDab& dab : op.dabs) {
                dab.stepMs = r.Varint();
                if (dab.stepMs > MAX_STROKE_STEP_MS) return r.Fail("a pause within a stroke is longer than an hour");
                dab.at = r.Step(last);
                dab.pressure = (flags & STROKE_HAS_PRESSURE) ? r.Byte() : 255;
                if (r.failed) return false;
            }
            break;
        }
        case StrokeOpKind::Line:
            op.color = r.Color();
            op.size = r.U16();
            op.tip = r.Byte();
            if (op.tip >= MAX_BRUSH_TIPS) return r.Fail("unknown brush tip");
            op.from = r.Point();
            op.to = r.Point();
            break;
        case StrokeOpKind::Fill: {
            op.color = r.Color();
            op.pattern = r.Byte();
            const uint8_t flags = r.Byte();
            if (op.pattern >= MAX_FILL_PATTERNS) return r.Fail("unknown fill pattern");
            if (flags & ~(FILL_INVERT | FILL_GLOBAL)) return r.Fail("unknown fill flags");
            op.invert = flags & FILL_INVERT;
            op.global = flags & FILL_GLOBAL;
            op.from = r.Point();
            break;
        }
        case StrokeOpKind::ShapeFill: {
            op.color = r.Color();
            op.pattern = r.Byte();
            const uint8_t flags = r.Byte();
            if (op.pattern >= MAX_FILL_PATTERNS) return r.Fail("unknown fill pattern");
            if (flags & ~FILL_INVERT) return r.Fail("unknown fill flags");
            op.invert = flags & FILL_INVERT;
            const uint32_t count = r.Varint();
            if (r.failed) return false;
            if (count < 3 || count > MAX_SHAPE_POINTS) return r.Fail("a shape needs 3 to 65536 outline points");
            // Two bytes per point is the minimum, so 10 remaining bytes allow at most 5 points.
            // The check keeps a tiny input from causing a large allocation.
            if (count > r.Left() / 2) return r.Fail("the log ends in the middle of a shape");
            op.outline.resize(count);
            CanvasPoint last;
            for (CanvasPoint& p : op.outline) {
                p = r.Step(last);
                if (r.failed) return false;
            }
            break;
        }
        case StrokeOpKind::Undo:
        case StrokeOpKind::Redo:
        case StrokeOpKind::Flip:
        case StrokeOpKind::Clear:
            break;
    }
    // Catches input that ran out in the cases that do not test for it themselves, such as the end
    // points of a line.
    return !r.failed;
}

}  // namespace

// Writes the header in the order DecodeStrokeLog expects, then the operation count and the
// operations. Limits are not checked here; a log beyond them is refused on decoding.
std::string EncodeStrokeLog(const StrokeLog& log) {
    Writer w;
    w.out.append(MAGIC, sizeof MAGIC);
    w.Byte(STROKE_LOG_VERSION);
    w.U16(log.canvasWidth);
    w.U16(log.canvasHeight);
    w.out.append(reinterpret_cast<const char*>(log.imageSha256.data()), log.imageSha256.size());
    w.Varint(static_cast<uint32_t>(log.ops.size()));
    for (const StrokeOp& op : log.ops) WriteOp(w, op);
    // A member is not moved implicitly on return, so without the explicit move the whole buffer
    // would be copied.
    return std::move(w.out);
}

bool StrokeLogTooLarge(size_t bytes) { return bytes > MAX_STROKE_LOG_BYTES; }

// Gives a complete log or nothing. `error` is written only on failure, so it keeps its old content
// after a success.
std::optional<StrokeLog> DecodeStrokeLog(std::string_view bytes, StrokeLogError* error) {
    Reader r(bytes);
    auto fail = [&]() -> std::optional<StrokeLog> {
        if (error) *error = r.error;
        return std::nullopt;
    };
    if (StrokeLogTooLarge(bytes.size())) {
        r.Fail("the log is larger than " + std::to_string(MAX_STROKE_LOG_BYTES >> 20) + " MB");
        return fail();
    }
    // The length test comes first so that the comparison, and the fixed-size reads after it, stay
    // inside the input.
    if (bytes.size() < HEADER_BYTES || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
        r.Fail("not a stroke log");
        return fail();
    }
    r.pos = sizeof MAGIC;
    const uint8_t version = r.Byte();
    if (version != STROKE_LOG_VERSION) {
        r.Fail("stroke log version " + std::to_string(version) + " is not version " +
               std::to_string(STROKE_LOG_VERSION));
        return fail();
    }
    StrokeLog log;
    log.canvasWidth = r.U16();
    log.canvasHeight = r.U16();
    if (log.canvasWidth == 0 || log.canvasHeight == 0 || log.canvasWidth > MAX_CANVAS_SIDE ||
        log.canvasHeight > MAX_CANVAS_SIDE) {
        r.Fail("the canvas size is out of range");
        return fail();
    }
    // Copied without a call to Need because the header length was checked above. `pos` is 9 here
    // and 41 afterwards.
    std::memcpy(log.imageSha256.data(), bytes.data() + r.pos, log.imageSha256.size());
    r.pos += log.imageSha256.size();
    const uint32_t count = r.Varint();
    if (r.failed) return fail();
    // Every operation takes at least a kind byte and a step byte, so a count above the remaining
    // bytes cannot be true. Testing it before the resize bounds the allocation by the input's
    // size.
    if (count > MAX_STROKE_LOG_OPS || count > r.Left()) {
        r.Fail("the log claims more operations than it can hold");
        return fail();
    }
    log.ops.resize(count);
    for (size_t i = 0; i < log.ops.size(); ++i) {
        if (!ReadOp(r, log.ops[i], i == 0)) return fail();
    }
    // Leftover bytes mean the count and the content disagree. A log with zero operations is
    // accepted if it ends right after the count.
    if (r.Left() != 0) {
        r.Fail("bytes follow the last operation");
        return fail();
    }
    return log;
}

std::array<uint8_t, 32> Sha256(std::string_view bytes) {
    std::array<uint8_t, 32> out{};
    // Ties the array's length to the amount the library writes; a mismatch stops the build instead
    // of overrunning `out`.
    static_assert(crypto_hash_sha256_BYTES == 32);
    crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return out;
}

// Compares hashes of the raw bytes, so the pixels must have the same channel and row order as
// those hashed for the log. The canvas size is not compared.
bool StrokeLogMatchesImage(const StrokeLog& log, std::string_view rgbaPixels) {
    return log.imageSha256 == Sha256(rgbaPixels);
}

// Maps 0 to 1 onto 0 to 65535, rounding to the nearest unit: 0.5 gives 32767.5 and so 32768.
// Values outside are clamped before the multiplication, which keeps the cast in range.
uint16_t ToCanvasUnits(float fraction) {
    if (!(fraction > 0.0f)) return 0;  // NaN too
    if (fraction >= 1.0f) return 0xFFFF;
    return static_cast<uint16_t>(std::lround(fraction * 65535.0f));
}

// Dividing by 65535 rather than 65536 makes the top unit exactly 1. Converting back with
// ToCanvasUnits returns the same unit, as the float error is far below half a unit.
float FromCanvasUnits(uint16_t units) { return static_cast<float>(units) / 65535.0f; }

}  // namespace protocol
