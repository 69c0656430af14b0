// Generated sample paintings, so a new museum is not empty: landscapes, still
// lifes and abstract compositions painted procedurally with soft round brush
// dabs, each in an unfinished (step-one) and a completed version. Seeded
// paintings are marked as samples in the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/image_store.h"
#include "server/storage.h"

namespace server {

struct SamplePainting {
    std::vector<uint8_t> stepOne;    // 512 x 512 RGBA, bottom row first
    std::vector<uint8_t> completed;  // the step-one painting painted over
};

SamplePainting PaintSample(uint32_t seed, int size = 512);

// Adds `count` sample paintings: about a third left unfinished, the rest completed
// with a few likes, created over the last weeks. Returns how many were added.
int SeedSamplePaintings(Storage& storage, ImageStore& images, int count, int64_t nowMs, uint32_t seed);

// Adds the fixed step-one paintings (protocol/fixed_paintings.h) that are missing, each
// a sample painted from a seed of its own, created at the time its id names. Returns how
// many were added; none once all are there.
int SeedFixedPaintings(Storage& storage, ImageStore& images);

}  // namespace server
