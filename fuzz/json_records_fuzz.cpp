// Fuzzes the JSON mapping of the server records both ways: text that reads as a
// record is written back, and that text must read again and write the same text
// (reading is lenient, so the first text may differ; after one pass the mapping must
// be stable). The first byte picks the record kind. Depends on the protocol only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "protocol/json_mapping.h"

namespace {

template <class Record>
void RoundTrip(std::string_view text, std::optional<Record> (*parse)(std::string_view, std::string*)) {
    std::string error;
    std::optional<Record> first = parse(text, &error);
    if (!first) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    std::string written = protocol::ToJsonText(*first);
    std::optional<Record> second = parse(written, &error);
    FUZZ_CHECK(second.has_value());
    FUZZ_CHECK(protocol::ToJsonText(*second) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    unsigned kind = input.Pick(7);
    std::string_view text = input.Rest();
    switch (kind) {
        case 0: RoundTrip(text, &protocol::ParseFileData); break;
        case 1: RoundTrip(text, &protocol::ParseFileDataArray); break;
        case 2: RoundTrip(text, &protocol::ParseFileListResponse); break;
        case 3: RoundTrip(text, &protocol::ParseUserRecord); break;
        case 4: RoundTrip(text, &protocol::ParseWeeklyThemes); break;
        case 5: RoundTrip(text, &protocol::ParsePlayerPosInfo); break;
        default: RoundTrip(text, &protocol::ParsePlayerPosResult); break;
    }
    return 0;
}
