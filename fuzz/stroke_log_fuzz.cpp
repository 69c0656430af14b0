// Fuzzes the stroke log's reader, which the server runs on every uploaded log. A log
// that reads must be within every limit and must read back the same after writing it
// again (the writer's bytes are the canonical form of what was read).
// Depends on the protocol only.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "protocol/stroke_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    protocol::StrokeLogError error;
    const auto log = protocol::DecodeStrokeLog(bytes, &error);
    if (!log) {
        FUZZ_CHECK(!error.message.empty());
        FUZZ_CHECK(error.offset <= bytes.size());
        return 0;
    }
    FUZZ_CHECK(log->ops.size() <= protocol::MAX_STROKE_LOG_OPS);
    for (size_t i = 0; i < log->ops.size(); ++i) {
        const protocol::StrokeOp& op = log->ops[i];
        FUZZ_CHECK(op.stepMs <= protocol::MAX_STROKE_STEP_MS);
        FUZZ_CHECK(op.kind != protocol::StrokeOpKind::Start || i == 0);
        FUZZ_CHECK(op.tip < protocol::MAX_BRUSH_TIPS && op.pattern < protocol::MAX_FILL_PATTERNS);
        FUZZ_CHECK(op.dabs.size() <= protocol::MAX_STROKE_DABS && op.outline.size() <= protocol::MAX_SHAPE_POINTS);
    }
    const std::string again = protocol::EncodeStrokeLog(*log);
    FUZZ_CHECK(again.size() <= bytes.size());
    const auto reread = protocol::DecodeStrokeLog(again);
    FUZZ_CHECK(reread && *reread == *log);
    return 0;
}
