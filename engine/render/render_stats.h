// RenderStats: what drawing one frame cost (draw calls, triangles, uploads, bytes and
// bindings handed to the driver, batches and
// the main thread's CPU time in the driver and in camera passes). The GPU device counts
// them; the render system keeps the last frame's for tests, benchmarks and overlays.
// Plain data: depends on nothing.
#pragma once

namespace engine {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int textureUploads = 0;
    int batches = 0;
    // What the driver was handed: vertex, index and instance bytes, texel bytes, uniform
    // loads and program and texture bindings (each one a validation for a software driver).
    long long bufferBytes = 0;
    long long textureBytes = 0;
    int uniformUploads = 0;
    int programBinds = 0;
    int textureBinds = 0;
    // Main-thread CPU time spent inside GL draw calls (the driver's share: with llvmpipe
    // this includes software vertex processing), and in whole camera passes.
    double driverMicros = 0;
    double passMicros = 0;
    // Of the passes: renderers culled and their geometry built (before sorting).
    double submitMicros = 0;
};

}  // namespace engine
