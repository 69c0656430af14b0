// Derived values of the server records.
#include "protocol/records.h"

namespace protocol {

// The sum runs in 64 bits, so adding many pieces cannot overflow on the way. A user without pieces
// gets 0.
int32_t UserRecord::TotalLikes() const {
    int64_t total = 0;
    for (const FileData& piece : myPieces) total += piece.likes;
    return static_cast<int32_t>(total);
}

// The returned reference points into this record, so copy the text if it must outlive it.
const std::string& UserRecord::DraftForSlot(int easelSlot) const {
    if (easelSlot == 2) return draft2;
    if (easelSlot == 3) return draft3;
    return draft;
}

const std::string& UserRecord::DraftPaintingIdForSlot(int easelSlot) const {
    if (easelSlot == 2) return draft2PaintingId;
    if (easelSlot == 3) return draft3PaintingId;
    return draftPaintingId;
}

}  // namespace protocol
