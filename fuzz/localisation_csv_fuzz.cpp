// Fuzzes the reader of the localisation tables (CSV): whatever it reads, written back
// with every cell quoted, must read back as the same rows. Depends on the game's CSV
// reader only (which itself uses the standard library alone).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "game/settings/csv_reader.h"

namespace {

std::string Quoted(const std::vector<game::CsvReader::Row>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out += ',';
            out += '"';
            for (char c : row[i]) {
                out += c;
                if (c == '"') out += '"';
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    auto rows = game::CsvReader::Parse(text);
    for (const auto& row : rows) FUZZ_CHECK(!row.empty());
    FUZZ_CHECK(game::CsvReader::Parse(Quoted(rows)) == rows);
    return 0;
}
