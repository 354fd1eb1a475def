// GenerateAccountPassword: 14 characters drawn independently from a
// 64-character set, six random bits each, so every character is equally
// likely and the password depends on nothing but the random source.
#include "operations/account_password.h"

#include <ntsecapi.h>

namespace kvops {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
static_assert(sizeof(kAlphabet) - 1 == 64);

} // namespace

bool GenerateAccountPassword(char16_t* password) {
    unsigned char random[kPasswordLength] = {};
    if (!RtlGenRandom(random, sizeof(random)))
        return false;
    for (size_t i = 0; i < kPasswordLength; ++i)
        password[i] = static_cast<char16_t>(kAlphabet[random[i] & 63]);
    password[kPasswordLength] = u'\0';
    for (unsigned char& byte : random)
        byte = 0;
    return true;
}

} // namespace kvops
