// Generated sample paintings, so a new museum is not empty: landscapes, still
// lifes and abstract compositions painted procedurally with soft round brush
// dabs, each in an unfinished (step-one) and a completed version. Seeded
// paintings are marked as samples in the store and credited to invented sample
// painters: accounts without a password, which nobody can log in to. Some open
// step-one samples stay anonymous. Must not depend on HTTP or the engine beyond
// its PNG codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/stroke_log.h"
#include "server/image_store.h"
#include "server/storage.h"

namespace server {

struct SamplePainting {
    std::vector<uint8_t> stepOne;    // 512 x 512 RGBA, bottom row first
    std::vector<uint8_t> completed;  // the step-one painting painted over
    // How each was painted, so samples can be watched too: every dab as a brush dab, and
    // the smooth backgrounds as bands and shapes of one colour each, so a replay draws
    // them close to, not exactly as, the picture it ends on.
    protocol::StrokeLog stepOneLog, completedLog;
};

SamplePainting PaintSample(uint32_t seed, int size = 512);

// The sample painters' user names.
std::vector<std::string> SamplePainterNames();

// Adds `count` sample paintings: about a third left unfinished, the rest completed
// with a few likes, created over the last weeks. Returns how many paintings (step-one
// and completed rows) were added.
int SeedSamplePaintings(Storage& storage, ImageStore& images, int count, int64_t nowMs, uint32_t seed);

// This week's sample theme (running at `nowMs`, ending in five days) and the three
// weekly themes before it, oldest first.
std::vector<ThemeRow> SampleThemes(int64_t nowMs);
// Adds the sample themes not in the store yet, each with `perTheme` sample paintings
// made while it ran: the past ones completed and liked, so their halls of fame have
// work to show. Returns how many paintings were added.
int SeedSampleThemes(Storage& storage, ImageStore& images, int perTheme, int64_t nowMs, uint32_t seed);

// Adds the fixed step-one paintings (protocol/fixed_paintings.h) that are missing, each
// a sample painted from a seed of its own, created at the time its id names. Returns how
// many were added; none once all are there.
int SeedFixedPaintings(Storage& storage, ImageStore& images);

}  // namespace server
