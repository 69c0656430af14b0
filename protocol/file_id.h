// Painting ids: digits of a random number, the upload's Unix seconds and "_2",
// e.g. "8401877_1766430000_2". The client makes one for every step-one upload;
// the server makes one for every completed painting and checks the shape of
// every id it is given. No socket, engine or storage code may be included here.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace protocol {

constexpr size_t MAX_FILE_ID_LENGTH = 64;

// `random01` is a draw in [0, 1]; its shortest decimal printing without the
// leading "0." gives the digits. Printings without that prefix (exactly 0 or 1, or
// exponent form) use nine fixed decimals instead, so the digits are never empty.
std::string MakeFileId(float random01, int64_t unixSeconds);
// A fresh id from `rng` and the current time.
std::string MakeFileId(std::mt19937& rng);
// Digits, "_", digits, "_2", at most MAX_FILE_ID_LENGTH characters.
bool IsValidFileId(std::string_view id);

}  // namespace protocol
