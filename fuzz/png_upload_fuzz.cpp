// Fuzzes the PNG upload check: the server's own check and store (signature, header
// under libpng limits, size and format, decode, re-encode) with the canvas size set
// to 8 pixels so that small inputs get through to the decoder and the store, and the
// decoder under the production upload limits. A stored image must be the re-encoded
// pixels of the upload. Depends on the server module and the PNG codec.
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/png_codec.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/server_fixture.h"
#include "server/handlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& fixture = fuzz::ServerFixture::Get();
    server::ApiRequest request;
    request.method = "POST";
    request.body.assign(reinterpret_cast<const char*>(data), data ? size : 0);
    request.contentType = "image/png";

    static const server::ServerConfig config = [] {
        server::ServerConfig c;
        c.canvasSize = 8;
        return c;
    }();
    server::PresenceTable presence(60000);
    server::RequestContext ctx{request, fixture.Storage(), fixture.App().Images(), config, presence, 0, {}, {}, {}, nullptr, {}};
    std::string stored;
    auto refusal = server::CheckAndStoreUpload(ctx, stored);
    if (refusal) {
        FUZZ_CHECK(refusal->status == 400 || refusal->status == 413);
        FUZZ_CHECK(stored.empty());
    } else {
        FUZZ_CHECK(server::ImageStore::IsValidHash(stored));
        auto bytes = fixture.App().Images().Get(stored);
        FUZZ_CHECK(bytes.has_value());
        auto image = engine::DecodePng(*bytes);
        FUZZ_CHECK(image.Ok() && image.image.width == 8 && image.image.height == 8);
        auto upload = engine::DecodePng(std::span<const uint8_t>(data, size));
        FUZZ_CHECK(upload.Ok() && upload.image.rgba == image.image.rgba);
    }

    // The limits the production server decodes uploads under.
    const server::ServerConfig production;
    engine::PngLimits limits;
    limits.maxWidth = limits.maxHeight = static_cast<uint32_t>(production.canvasSize);
    limits.maxChunkCache = 16;
    limits.maxChunkBytes = production.maxUploadBytes;
    std::span<const uint8_t> bytes(data, data ? size : 0);
    auto info = engine::ReadPngInfo(bytes, limits);
    auto decoded = engine::DecodePng(bytes, limits);
    if (decoded.Ok()) {
        FUZZ_CHECK(info.Ok() && info.info.width == decoded.image.width && info.info.height == decoded.image.height);
        FUZZ_CHECK(decoded.image.rgba.size() == static_cast<size_t>(decoded.image.width) * decoded.image.height * 4);
        FUZZ_CHECK(decoded.image.width <= production.canvasSize && decoded.image.height <= production.canvasSize);
    }
    return 0;
}
