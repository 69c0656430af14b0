// A single pass over the text with a small state machine (in or out of quotes).
#include "game/settings/csv_reader.h"

namespace game {

std::vector<CsvReader::Row> CsvReader::Parse(std::string_view text) {
    std::vector<Row> rows;
    // A text shorter than three characters, even an empty one, is fine here: substr clamps its
    // length and the comparison simply fails.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Row row;
    std::string cell;
    bool inQuotes = false;
    bool rowHasContent = false;  // any character or separator seen in this row

    auto endCell = [&]() {
        row.push_back(std::move(cell));
        // A moved-from string has an unspecified value, so it is cleared before the next cell
        // collects into it.
        cell.clear();
    };
    auto endRow = [&]() {
        // A blank line leaves the flag false and adds no row, while a line holding just "" sets it
        // and gives a row with one empty cell. A lone comma gives two empty cells.
        if (rowHasContent) {
            endCell();
            rows.push_back(std::move(row));
        }
        row.clear();
        cell.clear();
        rowHasContent = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                // Inside quotes a doubled quote is one literal quote, and the extra step skips its
                // second half: "a""b" reads as a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell.push_back('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell.push_back(c);
            }
            continue;
        }
        if (c == '"') {
            inQuotes = true;
            rowHasContent = true;
        } else if (c == ',') {
            endCell();
            rowHasContent = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRow();
        } else {
            cell.push_back(c);
            rowHasContent = true;
        }
    }
    // Closes a last line that has no line break; after a trailing break the flag is false and this
    // adds nothing.
    endRow();
    return rows;
}

}  // namespace game
