// The key layout that makes texts encrypted here and by the base provider on
// Windows decrypt on the other: the first 5 digest bytes, then the salt.
#include "crypt/session_key.h"

#include <string.h>

namespace kvwin::crypt {

std::vector<uint8_t> BaseProviderRc4Key(const uint8_t (&digest)[kMd5DigestSize], SaltRule salt) {
    std::vector<uint8_t> key(digest, digest + kBaseKeyBytes);
    if (salt == SaltRule::Zero)
        key.resize(kBaseKeyBytes + kBaseSaltBytes, 0);
    else if (salt == SaltRule::FromDigest)
        key.insert(key.end(), digest + kBaseKeyBytes, digest + kBaseKeyBytes + kBaseSaltBytes);
    return key;
}

Rc4Stream::Rc4Stream(std::vector<uint8_t> key) : key_(std::move(key)) {
    Restart();
}

Rc4Stream::~Rc4Stream() {
    // Key material does not outlive the key object.
    explicit_bzero(&state_, sizeof(state_));
    explicit_bzero(key_.data(), key_.size());
}

void Rc4Stream::Apply(uint8_t* data, size_t size) {
    if (size != 0)
        arcfour_crypt(&state_, size, data, data);
}

void Rc4Stream::Restart() {
    arcfour_set_key(&state_, key_.size(), key_.data());
}

} // namespace kvwin::crypt
