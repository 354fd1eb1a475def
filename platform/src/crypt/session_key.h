// The base provider's RC4 session keys: how a key is made from an MD5
// digest, and the RC4 stream over it (nettle's ARCFOUR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <nettle/arcfour.h>
#include <nettle/md5.h>

namespace kvwin::crypt {

inline constexpr size_t kMd5DigestSize = MD5_DIGEST_SIZE;
// The base provider's only session key length, in bits and bytes.
inline constexpr unsigned kBaseKeyBits = 40;
inline constexpr size_t kBaseKeyBytes = kBaseKeyBits / 8;
// A 40-bit key carries 88 bits of salt: 16 RC4 key bytes in all.
inline constexpr size_t kBaseSaltBytes = 11;

enum class SaltRule {
    Zero,       // 11 zero bytes: the default
    FromDigest, // the 11 digest bytes after the key (CRYPT_CREATE_SALT)
    None,       // no salt: a 5-byte RC4 key (CRYPT_NO_SALT)
};

// The RC4 key bytes of the 40-bit key derived from `digest`.
std::vector<uint8_t> BaseProviderRc4Key(const uint8_t (&digest)[kMd5DigestSize], SaltRule salt);

// An RC4 stream that can start again from its key.
class Rc4Stream {
  public:
    explicit Rc4Stream(std::vector<uint8_t> key);
    ~Rc4Stream();

    void Apply(uint8_t* data, size_t size);
    void Restart();

  private:
    std::vector<uint8_t> key_;
    arcfour_ctx state_;
};

} // namespace kvwin::crypt
