// Comma-separated tables: cells separated by commas, rows by line breaks (LF, CRLF or CR);
// a cell in double quotes may hold commas, line breaks and doubled quotes (""). Lines with
// nothing on them are not rows. A leading UTF-8 byte-order mark is ignored. Never fails:
// an unterminated quote runs to the end of the text. Depends on the standard library only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

class CsvReader {
public:
    using Row = std::vector<std::string>;
    static std::vector<Row> Parse(std::string_view text);
};

}  // namespace game
