// libsodium under the id hash, the wrapped copies and the password seal.
#include "server/user_identity.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "server/passwords.h"

namespace server {
namespace {

// Sub-key numbers under the server key; a number is never reused for another purpose.
constexpr uint64_t HASH_SUBKEY = 1;
constexpr uint64_t WRAP_SUBKEY = 2;
// The context is exactly crypto_kdf_CONTEXTBYTES (8) letters; the extra byte holds the literal's
// closing NUL. Context and sub-key number both go into the derivation, so changing either yields
// other keys: stored id hashes stop matching and wrapped ids stop opening.
constexpr char KDF_CONTEXT[crypto_kdf_CONTEXTBYTES + 1] = "opuserid";
// The first field of a seal. OpenUserId refuses other values, so a new layout needs a new version
// and a branch that still reads this one.
constexpr std::string_view SEAL_VERSION = "1";
// Bounds on the cost read back from a seal, far above any configured cost.
constexpr unsigned long long MAX_SEAL_OPS = 64;
// 1 GiB. The costs given to SealUserId must stay within both bounds, or OpenUserId refuses the
// seal it made.
constexpr size_t MAX_SEAL_MEMORY = size_t{1} << 30;

// Decodes the whole text or nothing; empty text and an odd number of digits are refused.
// sodium_hex2bin stops quietly at a character that is not hex, hence the checks on length and end:
// "0azz" decodes to 1 byte where 2 are expected.
std::optional<std::vector<unsigned char>> FromHex(std::string_view hex) {
    if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> out(hex.size() / 2);
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
        length != out.size() || end != hex.data() + hex.size())
        return std::nullopt;
    return out;
}

// Keeps empty fields, so the count of parts is one more than the count of "$": "a$$b" gives three.
// The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> SplitDollar(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t at = text.find('$');
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Decimal digits without a sign. The limit of 19 digits rules out overflow: 9999999999999999999
// still fits in 64 bits, while 20 digits might not.
std::optional<unsigned long long> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return value;
}

// The same password, salt and costs give the same key, which is how OpenUserId regains the key
// SealUserId used. False when the derivation fails, for instance for lack of memory.
bool DeriveSealKey(unsigned char* key, std::string_view password, const unsigned char* salt,
                   unsigned long long opsLimit, size_t memoryBytes) {
    return crypto_pwhash(key, crypto_secretbox_KEYBYTES, password.data(), password.size(), salt, opsLimit,
                         memoryBytes, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace

std::optional<UserIdKey> UserIdKey::FromHex(std::string_view hex) {
    // Qualified because the member of the same name hides the free function here.
    auto bytes = server::FromHex(hex);
    if (!bytes || bytes->size() != 32) return std::nullopt;
    UserIdKey key;
    std::memcpy(key.bytes.data(), bytes->data(), key.bytes.size());
    sodium_memzero(bytes->data(), bytes->size());
    return key;
}

UserIdKey UserIdKey::Random() {
    EnsureSodium();
    UserIdKey key;
    randombytes_buf(key.bytes.data(), key.bytes.size());
    return key;
}

engine::Result<UserIdKey> LoadOrCreateUserIdKey(const std::string& path) {
    auto fail = [&](const std::string& why) {
        return engine::Error::Make(engine::ErrorKind::Failed, "user id key " + path + ": " + why);
    };
    // The second pass is for losing a race: another process linked its key after this one found
    // none, and that key is now read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::ifstream in(path);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            std::string hex = text.str();
            while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
            // A malformed file is an error and is not replaced, since a fresh key would match none
            // of the hashes made under the old one.
            auto key = UserIdKey::FromHex(hex);
            sodium_memzero(hex.data(), hex.size());
            if (!key) return fail("not 64 hex digits");
            return *key;
        }
        // None yet: made whole under a temporary name and linked in place, so a
        // reader never sees half a key and two servers starting at once agree.
        UserIdKey key = UserIdKey::Random();
        std::string hex = ToHex(key.bytes.data(), key.bytes.size()) + "\n";
        std::string temp = path + ".new" + std::to_string(getpid());
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) return fail(std::strerror(errno));
        // Synced before the link, so the final name does not appear ahead of the contents on disk.
        // A short write counts as a failure.
        bool written = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(fd) == 0;
        ::close(fd);
        sodium_memzero(hex.data(), hex.size());
        if (!written) {
            ::unlink(temp.c_str());
            return fail("cannot write");
        }
        // link fails with EEXIST where rename would replace the file, so the first key in place
        // wins. errno is saved next because unlink may change it.
        int linked = ::link(temp.c_str(), path.c_str());
        int linkError = errno;
        ::unlink(temp.c_str());
        if (linked == 0) return key;
        if (linkError != EEXIST) return fail(std::strerror(linkError));
    }
    // Reached when the file exists on both passes yet cannot be opened, as with missing
    // permissions.
    return fail("cannot be read");
}

// The key lands beside the data folder, not in it: "/srv/data/" gives "/srv/data.user-id-key".
// Without trimming the slash it would fall inside the folder.
std::string DefaultUserIdKeyPath(const std::string& dataDir) {
    std::string dir = dataDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + ".user-id-key";
}

UserIdentity::UserIdentity(const UserIdKey& key) {
    EnsureSodium();
    crypto_kdf_derive_from_key(hashKey.data(), hashKey.size(), HASH_SUBKEY, KDF_CONTEXT, key.bytes.data());
    crypto_kdf_derive_from_key(wrapKey.data(), wrapKey.size(), WRAP_SUBKEY, KDF_CONTEXT, key.bytes.data());
}

// Unlike Wrap, gives the same text for the same id, so a row can be found by it: 32 bytes, written
// as 64 hex digits.
std::string UserIdentity::Hash(std::string_view userId) const {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(userId.data()), userId.size(),
                       hashKey.data(), hashKey.size());
    return ToHex(digest, sizeof digest);
}

// Laid out as nonce, then MAC and ciphertext. The nonce is fresh on each call, so wrapping one id
// twice gives different texts that cannot be compared.
std::string UserIdentity::Wrap(std::string_view userId) const {
    std::vector<unsigned char> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + userId.size());
    randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(userId.data()), userId.size(), out.data(),
                          wrapKey.data());
    return ToHex(out.data(), out.size());
}

std::optional<std::string> UserIdentity::Unwrap(std::string_view wrapped) const {
    auto bytes = FromHex(wrapped);
    // Keeps the subtraction below from wrapping around. A box of exactly nonce and MAC size passes
    // and stands for an empty id.
    if (!bytes || bytes->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    std::string id(bytes->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(id.data()),
                                   bytes->data() + crypto_secretbox_NONCEBYTES,
                                   bytes->size() - crypto_secretbox_NONCEBYTES, bytes->data(), wrapKey.data()) != 0)
        return std::nullopt;
    return id;
}

// "1$<ops>$<memory>$<salt>$<nonce and box>", hex throughout.
std::optional<std::string> SealUserId(std::string_view userId, std::string_view password,
                                      unsigned long long opsLimit, size_t memoryBytes) {
    // Costs (in decimal) and salt travel with the seal, so older seals still open after the
    // configured costs change.
    EnsureSodium();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    randombytes_buf(salt, sizeof salt);
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!DeriveSealKey(key, password, salt, opsLimit, memoryBytes)) return std::nullopt;
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + userId.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(userId.data()), userId.size(), box.data(), key);
    sodium_memzero(key, sizeof key);
    return std::string(SEAL_VERSION) + "$" + std::to_string(opsLimit) + "$" + std::to_string(memoryBytes) + "$" +
           ToHex(salt, sizeof salt) + "$" + ToHex(box.data(), box.size());
}

// A malformed seal, a failed derivation and a wrong password all give nothing; the caller cannot
// tell them apart.
std::optional<std::string> OpenUserId(std::string_view sealed, std::string_view password) {
    EnsureSodium();
    auto parts = SplitDollar(sealed);
    if (parts.size() != 5 || parts[0] != SEAL_VERSION) return std::nullopt;
    auto ops = ParseNumber(parts[1]);
    auto memory = ParseNumber(parts[2]);
    auto salt = FromHex(parts[3]);
    auto box = FromHex(parts[4]);
    // Checked before deriving, because the derivation spends whatever time and memory the seal
    // names.
    if (!ops || !memory || *ops > MAX_SEAL_OPS || *memory > MAX_SEAL_MEMORY || !salt ||
        salt->size() != crypto_pwhash_SALTBYTES || !box ||
        box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!DeriveSealKey(key, password, salt->data(), *ops, static_cast<size_t>(*memory))) return std::nullopt;
    std::string id(box->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(id.data()),
                                            box->data() + crypto_secretbox_NONCEBYTES,
                                            box->size() - crypto_secretbox_NONCEBYTES, box->data(), key);
    sodium_memzero(key, sizeof key);
    if (opened != 0) return std::nullopt;
    return id;
}

// Does the key derivation of one seal and discards the result. The work depends on the two costs,
// not on the salt's value, so a fixed salt serves.
void SpendUserIdSealWork(std::string_view password, unsigned long long opsLimit, size_t memoryBytes) {
    EnsureSodium();
    unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    DeriveSealKey(key, password, salt, opsLimit, memoryBytes);
    sodium_memzero(key, sizeof key);
}

}  // namespace server
