// Secrets drawn from the kernel's generator and hashed with OpenSSL's libcrypto.
#include "board/secrets.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdint>
#include <stdexcept>

#include "board/common.h"

namespace board {
namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

}  // namespace

std::string newSecret() {
    unsigned char bytes[32];
    for (std::size_t at = 0; at < sizeof bytes; at += 8) {
        const std::uint64_t part = secureRandom();
        for (std::size_t i = 0; i < 8; ++i) {
            bytes[at + i] = static_cast<unsigned char>(part >> (8 * i));
        }
    }
    return hex(bytes, sizeof bytes);
}

std::string sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    if (!SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest)) {
        throw std::runtime_error("SHA-256 failed");
    }
    return hex(digest, sizeof digest);
}

bool secretMatches(const std::string& secret, const std::string& storedHash) {
    // Both sides are hashes of one length, so only their bytes could leak, and those not by time.
    const std::string given = sha256Hex(secret);
    return storedHash.size() == given.size() &&
           CRYPTO_memcmp(given.data(), storedHash.data(), given.size()) == 0;
}

}  // namespace board
