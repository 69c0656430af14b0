// Password hashing with argon2id (libsodium): a salted hash string that carries
// its own parameters, verified in constant time. Passwords never leave this file
// in any form but the hash. At most one hash or check per hardware thread runs
// at a time (each takes a core and its memory); callers beyond that wait.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace server {

// Nothing when hashing failed (out of memory).
std::optional<std::string> HashPassword(const std::string& password, unsigned long long opsLimit, size_t memoryBytes);
bool VerifyPassword(const std::string& hash, const std::string& password);
// A hash of a random password with the same cost, so that a login for an unknown
// e-mail spends the same time as one with a wrong password.
const std::string& DummyPasswordHash(unsigned long long opsLimit, size_t memoryBytes);

// Starts libsodium once (throws if it cannot); every function here calls it.
void EnsureSodium();
// Bytes as lower-case hex (2 characters per byte).
std::string ToHex(const unsigned char* bytes, size_t size);

// Random bytes as lower-case hex (2 characters per byte).
std::string RandomHex(size_t bytes);
// Hex of a BLAKE2b-256 digest, for storing tokens by hash only.
std::string HashToken(const std::string& token);
// Hex of a SHA-256 digest.
std::string Sha256Hex(const void* data, size_t size);
bool ConstantTimeEquals(const std::string& a, const std::string& b);

}  // namespace server
