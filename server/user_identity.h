// Keeping user ids out of the database. A user id is a long-lived credential
// (it logs its owner in through users/byid), so the store holds it only as
//   - a keyed BLAKE2b hash, to find the user by id, under a server key that is
//     kept outside the data folder (UserIdKey, loaded from a key file or the
//     environment), and
//   - a copy sealed under a key derived from the user's password (argon2id with
//     a salt of its own, then secretbox), to hand the id back at log-in.
// Accounts made before ids were hashed keep a copy wrapped under the server key
// until their next log-in seals it under the password.
//
// Must not depend on HTTP, SQL or the storage interface.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/result.h"

namespace server {

// The server's secret behind the id hash and the wrapped copies.
struct UserIdKey {
    std::array<unsigned char, 32> bytes{};

    // 64 hex digits; nothing for anything else.
    static std::optional<UserIdKey> FromHex(std::string_view hex);
    static UserIdKey Random();
};

// The environment variable that may carry the key as 64 hex digits.
constexpr const char* USER_ID_KEY_ENV = "OVERPAINT_USER_ID_KEY";

// Reads the key file at `path`, or makes one with a fresh random key (readable by
// its owner only) when there is none. Fails for a file that holds no key.
engine::Result<UserIdKey> LoadOrCreateUserIdKey(const std::string& path);

// Where a server keeps its key file when told nothing: beside its data folder,
// never inside, so that a copy of the folder does not carry the key.
std::string DefaultUserIdKeyPath(const std::string& dataDir);

class UserIdentity {
public:
    explicit UserIdentity(const UserIdKey& key);

    // Hex of the keyed hash that the store finds the user by.
    std::string Hash(std::string_view userId) const;
    // The id encrypted under the server key, and back (nothing when forged or damaged).
    std::string Wrap(std::string_view userId) const;
    std::optional<std::string> Unwrap(std::string_view wrapped) const;

private:
    std::array<unsigned char, 32> hashKey{};
    std::array<unsigned char, 32> wrapKey{};
};

// The id sealed under a key derived from `password` at the given argon2id cost
// (recorded in the result); nothing when the derivation failed (out of memory).
std::optional<std::string> SealUserId(std::string_view userId, std::string_view password,
                                      unsigned long long opsLimit, size_t memoryBytes);
// The sealed id opened with `password`; nothing for a wrong password or a damaged seal.
std::optional<std::string> OpenUserId(std::string_view sealed, std::string_view password);
// The work of one SealUserId or OpenUserId without a result, so that a failed
// log-in spends the same time as a good one.
void SpendUserIdSealWork(std::string_view password, unsigned long long opsLimit, size_t memoryBytes);

}  // namespace server
