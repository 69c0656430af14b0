// Fuzzes the client's reading of every kind of server reply: the first byte picks
// the call (token exchange, account, feed page, top and hot lists, one painting,
// positions, weekly themes) and the rest is the reply body, read with the same
// function the call reads it with, then the values the game takes from a record
// (painting ids out of paths, image URLs, like totals, draft slots). Depends on the
// protocol and the game's network code (no requests are made).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "game/net/art_networking.h"
#include "game/net/net_utility.h"
#include "protocol/json_mapping.h"
#include "protocol/token_scheme.h"

namespace {

void UsePainting(const protocol::FileData& f) {
    if (auto id = game::ArtNetworking::ExtractPieceId(f.id)) FUZZ_CHECK(id->find('/') == std::string::npos);
    game::ArtNetworking::ExtractPieceId(f.path);
    std::string url = game::NetUtility::GetTextureURL(f.path, false);
    FUZZ_CHECK(url.compare(0, f.path.size(), f.path) == 0);
    FUZZ_CHECK(game::NetUtility::GetTextureURL(f.originalPath, true) == f.originalPath);
    (void)f.IsSingleImageFile();
}

void UsePaintings(const std::vector<protocol::FileData>& list) {
    for (const auto& f : list) UsePainting(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    unsigned kind = input.Pick(7);
    std::string body(input.Rest());
    std::string error;
    switch (kind) {
        case 0: {
            protocol::DecodedTokenReply token = protocol::DecodeTokenReply(body);
            FUZZ_CHECK(token.fields >= 0 && token.fields <= 4);
            break;
        }
        case 1:
            if (auto user = protocol::ParseUserRecord(body, &error)) {
                UsePaintings(user->myPieces);
                UsePaintings(user->likedPieces);
                (void)user->TotalLikes();
                for (int slot = 0; slot <= 4; ++slot) {
                    (void)user->DraftForSlot(slot);
                    game::ArtNetworking::ExtractPieceId(user->DraftPaintingIdForSlot(slot));
                }
                for (const auto& entry : user->feed) game::ArtNetworking::ExtractPieceId(entry.pieceId);
            }
            break;
        case 2:
            if (auto page = protocol::ParseFileListResponse(body, &error)) {
                UsePaintings(page->step1);
                UsePaintings(page->step2);
            }
            break;
        case 3:
            if (auto list = protocol::ParseFileDataArray(body, &error)) UsePaintings(*list);
            break;
        case 4:
            if (auto piece = protocol::ParseFileData(body, &error)) UsePainting(*piece);
            break;
        case 5:
            protocol::ParsePlayerPosResult(body, &error);
            break;
        default:
            protocol::ParseWeeklyThemes(body, &error);
            break;
    }
    return 0;
}
