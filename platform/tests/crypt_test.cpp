// The CryptoAPI stand-in: known answers of the base provider's key
// derivation, RC4 round trips and buffer rules, the error codes, key
// containers seen by other processes, and the failure seam.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "child_process.h"
#include "machine_fixture.h"
#include <handleapi.h>
#include <kvwin/test_seams.h>
#include <wincrypt.h>

namespace kvwin::test {
namespace {

using Bytes = std::vector<BYTE>;

Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

Bytes Sequence(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i);
    return bytes;
}

DWORD NteCode(HRESULT code) {
    return static_cast<DWORD>(code);
}

class CryptTest : public MachineTest {
  protected:
    void TearDown() override {
        unsetenv(kCryptFailEnv);
        if (key_)
            CryptDestroyKey(key_);
        if (hash_)
            CryptDestroyHash(hash_);
        if (prov_)
            CryptReleaseContext(prov_, 0);
        MachineTest::TearDown();
    }

    void AcquireVerify() {
        ASSERT_TRUE(CryptAcquireContextA(&prov_, nullptr, MS_DEF_PROV_A, PROV_RSA_FULL,
                                         CRYPT_VERIFYCONTEXT));
    }

    // Hashes the pieces with MD5 and derives an RC4 key with `flags`.
    void DeriveFrom(const std::vector<std::string>& pieces, DWORD flags = 0) {
        if (!prov_)
            AcquireVerify();
        ASSERT_TRUE(CryptCreateHash(prov_, CALG_MD5, 0, 0, &hash_));
        for (const std::string& piece : pieces)
            ASSERT_TRUE(CryptHashData(hash_, reinterpret_cast<const BYTE*>(piece.data()),
                                      static_cast<DWORD>(piece.size()), 0));
        ASSERT_TRUE(CryptDeriveKey(prov_, CALG_RC4, hash_, flags, &key_));
    }

    Bytes Encrypt(Bytes data, BOOL final = TRUE) {
        DWORD size = static_cast<DWORD>(data.size());
        EXPECT_TRUE(CryptEncrypt(key_, 0, final, 0, data.data(), &size, size));
        EXPECT_EQ(size, data.size());
        return data;
    }

    Bytes Decrypt(Bytes data) {
        DWORD size = static_cast<DWORD>(data.size());
        EXPECT_TRUE(CryptDecrypt(key_, 0, TRUE, 0, data.data(), &size));
        EXPECT_EQ(size, data.size());
        return data;
    }

    HCRYPTPROV prov_ = 0;
    HCRYPTHASH hash_ = 0;
    HCRYPTKEY key_ = 0;
};

// The published answer: the Platform SDK's "Key Derivation Sample" (MSDN
// Library, Cryptography, data made with the Microsoft Base Cryptographic
// Provider): the password "1134-kelp" has the MD5 digest 7340e6e2 74b8ea39
// 9395aa29 d638b52a; its RC4 key, without and with CRYPT_CREATE_SALT,
// encrypts the bytes 00 to 1f as below.
//
// The digests of "", "abc" and "message digest" are those of RFC 1321's test
// suite; their ciphertexts of 32 zero bytes (the key streams) were computed
// with openssl ("enc -rc4 -K <key>", 16-byte key = 5 digest bytes + 11 zero
// bytes, or "-rc4-40" for the 5-byte key) and checked with an independent
// RC4 in python3 that gives RFC 6229's streams for its keys 0x0102030405 and
// 0x0102...10.
struct KnownAnswer {
    const char* name;
    std::vector<std::string> pieces;
    DWORD flags;
    Bytes plain;
    const char* cipher;
};

TEST_F(CryptTest, DerivedKeysGiveTheKnownCiphertexts) {
    const std::vector<KnownAnswer> cases = {
        {"sample, default key",
         {"1134-kelp"},
         0,
         Sequence(32),
         "2659de2444fa369c110cbb9db6a2bd24042ee3ba7276f3278dd5b42f56cff8c9"},
        {"sample, hashed in pieces",
         {"11", "34-k", "", "elp"},
         0,
         Sequence(32),
         "2659de2444fa369c110cbb9db6a2bd24042ee3ba7276f3278dd5b42f56cff8c9"},
        {"sample, 40 bits given",
         {"1134-kelp"},
         40u << 16,
         Sequence(32),
         "2659de2444fa369c110cbb9db6a2bd24042ee3ba7276f3278dd5b42f56cff8c9"},
        {"sample, exportable",
         {"1134-kelp"},
         CRYPT_EXPORTABLE,
         Sequence(32),
         "2659de2444fa369c110cbb9db6a2bd24042ee3ba7276f3278dd5b42f56cff8c9"},
        {"sample, salt from the digest",
         {"1134-kelp"},
         CRYPT_CREATE_SALT,
         Sequence(32),
         "47f45de2cc3b871b95bcfc39fb86d305daa291fb80f12a22c3b9ec91dd9faf50"},
        {"rfc1321 empty",
         {},
         0,
         Bytes(32),
         "02957a220ca614e1e1cfbf65206f9eb399654a53fbf67554ad23cd7e9c29e7fc"},
        {"rfc1321 abc",
         {"abc"},
         0,
         Bytes(32),
         "7cd2e8eb6b58c5d62ae773a0e28b58554867876c5df779de74908446e8498ffb"},
        {"rfc1321 message digest",
         {"message digest"},
         0,
         Bytes(32),
         "77e4335d52ca99655d14a42779c0cff0518e0b22feb861e58ed78329fc4d9c52"},
        {"rfc1321 abc, no salt",
         {"abc"},
         CRYPT_NO_SALT,
         Bytes(16),
         "fc14c3e67aaf42600aeadf5ac32e82ee"},
    };
    for (const KnownAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        DeriveFrom(c.pieces, c.flags);
        EXPECT_EQ(Encrypt(c.plain), FromHex(c.cipher));
        // Decryption with a key derived the same way gives the plain text.
        CryptDestroyKey(key_);
        CryptDestroyHash(hash_);
        key_ = hash_ = 0;
        DeriveFrom(c.pieces, c.flags);
        EXPECT_EQ(Decrypt(FromHex(c.cipher)), c.plain);
        CryptDestroyKey(key_);
        CryptDestroyHash(hash_);
        key_ = hash_ = 0;
    }
}

TEST_F(CryptTest, EveryLengthUpTo255RoundTrips) {
    DeriveFrom({"D4V7 key"});
    for (size_t size = 0; size <= 255; ++size) {
        SCOPED_TRACE(size);
        Bytes plain(size);
        for (size_t i = 0; i < size; ++i)
            plain[i] = static_cast<BYTE>(0x20 + (i * 7) % 0xdf);
        Bytes cipher = Encrypt(plain);
        if (size >= 8)
            EXPECT_NE(cipher, plain);
        EXPECT_EQ(Decrypt(cipher), plain);
    }
}

TEST_F(CryptTest, FinalStartsTheStreamAgain) {
    DeriveFrom({"1134-kelp"});
    const Bytes whole = Encrypt(Sequence(32));
    // Two calls that are not final continue one stream...
    const Bytes plain = Sequence(32);
    Bytes first(plain.begin(), plain.begin() + 10);
    Bytes second(plain.begin() + 10, plain.end());
    first = Encrypt(first, FALSE);
    second = Encrypt(second, TRUE);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, whole);
    // ...and after a final call the next starts from the key.
    EXPECT_EQ(Encrypt(Sequence(32)), whole);
}

TEST_F(CryptTest, EncryptBufferRules) {
    DeriveFrom({"1134-kelp"});
    const Bytes expected = FromHex("2659de2444fa369c110cbb9db6a2bd24");

    // A null buffer asks for the length: a stream cipher keeps it.
    DWORD size = 16;
    EXPECT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, nullptr, &size, 0));
    EXPECT_EQ(size, 16u);

    // A buffer said to be shorter than the data: ERROR_MORE_DATA, nothing
    // touched, the length needed stored.
    Bytes data = Sequence(16);
    data.resize(20, kGuard);
    size = 16;
    SetLastError(kSentinel);
    EXPECT_FALSE(CryptEncrypt(key_, 0, TRUE, 0, data.data(), &size, 15));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 16), Sequence(16));

    // The stream did not move: the next call gives the first key bytes; the
    // bytes past the data stay.
    EXPECT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, data.data(), &size, 20));
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 16), expected);
    EXPECT_EQ(Bytes(data.begin() + 16, data.end()), Bytes(4, kGuard));

    // Zero bytes encrypt to zero bytes.
    size = 0;
    EXPECT_TRUE(CryptEncrypt(key_, 0, TRUE, 0, data.data(), &size, 0));
    EXPECT_EQ(size, 0u);
}

TEST_F(CryptTest, AHashGivenToEncryptTakesThePlainText) {
    DeriveFrom({"1134-kelp"});
    HCRYPTHASH along = 0;
    ASSERT_TRUE(CryptCreateHash(prov_, CALG_MD5, 0, 0, &along));
    Bytes data(reinterpret_cast<const BYTE*>("1134-kelp"),
               reinterpret_cast<const BYTE*>("1134-kelp") + 9);
    DWORD size = 9;
    ASSERT_TRUE(CryptEncrypt(key_, along, TRUE, 0, data.data(), &size, size));
    // A key derived from that hash is the sample's key.
    HCRYPTKEY derived = 0;
    ASSERT_TRUE(CryptDeriveKey(prov_, CALG_RC4, along, 0, &derived));
    Bytes plain = Sequence(16);
    size = 16;
    ASSERT_TRUE(CryptEncrypt(derived, 0, TRUE, 0, plain.data(), &size, size));
    EXPECT_EQ(plain, FromHex("2659de2444fa369c110cbb9db6a2bd24"));
    CryptDestroyKey(derived);
    CryptDestroyHash(along);
}

// Each case makes one failing call; the last error must be its code.
TEST_F(CryptTest, FailuresSetTheProvidersCodes) {
    DeriveFrom({"1134-kelp"});
    HCRYPTPROV p = prov_;
    HCRYPTHASH h = hash_; // finished: a key was derived from it
    HCRYPTKEY k = key_;
    HCRYPTPROV out = 0;
    HCRYPTHASH hashOut = 0;
    HCRYPTKEY keyOut = 0;
    BYTE data[4] = {};
    DWORD size = 4;
    const std::vector<std::pair<const char*, std::pair<DWORD, std::function<BOOL()>>>> cases = {
        {"unknown provider",
         {NteCode(NTE_KEYSET_NOT_DEF),
          [&] {
              return CryptAcquireContextA(&out, nullptr, "Microsoft Strong Cryptographic Provider",
                                          PROV_RSA_FULL, CRYPT_VERIFYCONTEXT);
          }}},
        {"unknown type",
         {NteCode(NTE_PROV_TYPE_NOT_DEF),
          [&] { return CryptAcquireContextA(&out, nullptr, nullptr, 24, CRYPT_VERIFYCONTEXT); }}},
        {"type 0",
         {NteCode(NTE_BAD_PROV_TYPE),
          [&] { return CryptAcquireContextA(&out, nullptr, nullptr, 0, CRYPT_VERIFYCONTEXT); }}},
        {"name and type disagree",
         {NteCode(NTE_PROV_TYPE_NO_MATCH),
          [&] {
              return CryptAcquireContextA(&out, nullptr, MS_DEF_PROV_A, 24, CRYPT_VERIFYCONTEXT);
          }}},
        {"unknown flag",
         {NteCode(NTE_BAD_FLAGS),
          [&] { return CryptAcquireContextA(&out, "c", MS_DEF_PROV_A, PROV_RSA_FULL, 0x1); }}},
        {"new and delete",
         {NteCode(NTE_BAD_FLAGS),
          [&] {
              return CryptAcquireContextA(&out, "c", MS_DEF_PROV_A, PROV_RSA_FULL,
                                          CRYPT_NEWKEYSET | CRYPT_DELETEKEYSET);
          }}},
        {"verify with a container",
         {NteCode(NTE_BAD_FLAGS),
          [&] {
              return CryptAcquireContextA(&out, "c", MS_DEF_PROV_A, PROV_RSA_FULL,
                                          CRYPT_VERIFYCONTEXT);
          }}},
        {"no handle pointer",
         {ERROR_INVALID_PARAMETER,
          [&] {
              return CryptAcquireContextA(nullptr, nullptr, MS_DEF_PROV_A, PROV_RSA_FULL,
                                          CRYPT_VERIFYCONTEXT);
          }}},
        {"missing container",
         {NteCode(NTE_BAD_KEYSET),
          [&] {
              return CryptAcquireContextA(&out, "D4V7Encrypt", MS_DEF_PROV_A, PROV_RSA_FULL,
                                          CRYPT_MACHINE_KEYSET);
          }}},
        {"deleting a missing container",
         {NteCode(NTE_BAD_KEYSET),
          [&] {
              return CryptAcquireContextA(&out, "D4V7Encrypt", MS_DEF_PROV_A, PROV_RSA_FULL,
                                          CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET);
          }}},
        {"container name too long",
         {NteCode(NTE_BAD_KEYSET_PARAM),
          [&] {
              std::string name(MAX_PATH + 1, 'n');
              return CryptAcquireContextA(&out, name.c_str(), MS_DEF_PROV_A, PROV_RSA_FULL,
                                          CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET);
          }}},
        {"hash: no provider",
         {ERROR_INVALID_HANDLE, [&] { return CryptCreateHash(0, CALG_MD5, 0, 0, &hashOut); }}},
        {"hash: a hash as provider",
         {ERROR_INVALID_HANDLE, [&] { return CryptCreateHash(h, CALG_MD5, 0, 0, &hashOut); }}},
        {"hash: RC4",
         {NteCode(NTE_BAD_ALGID), [&] { return CryptCreateHash(p, CALG_RC4, 0, 0, &hashOut); }}},
        {"hash: a key for MD5",
         {NteCode(NTE_BAD_KEY), [&] { return CryptCreateHash(p, CALG_MD5, k, 0, &hashOut); }}},
        {"hash: flags",
         {NteCode(NTE_BAD_FLAGS), [&] { return CryptCreateHash(p, CALG_MD5, 0, 1, &hashOut); }}},
        {"hash: no handle pointer",
         {ERROR_INVALID_PARAMETER, [&] { return CryptCreateHash(p, CALG_MD5, 0, 0, nullptr); }}},
        {"hash data: finished",
         {NteCode(NTE_BAD_HASH_STATE), [&] { return CryptHashData(h, data, 4, 0); }}},
        {"hash data: a key", {ERROR_INVALID_HANDLE, [&] { return CryptHashData(k, data, 4, 0); }}},
        {"hash data: flags",
         {NteCode(NTE_BAD_FLAGS), [&] { return CryptHashData(h, data, 4, 2); }}},
        {"hash data: no data",
         {ERROR_INVALID_PARAMETER, [&] { return CryptHashData(h, nullptr, 4, 0); }}},
        {"derive: MD5",
         {NteCode(NTE_BAD_ALGID), [&] { return CryptDeriveKey(p, CALG_MD5, h, 0, &keyOut); }}},
        {"derive: 128 bits",
         {NteCode(NTE_BAD_FLAGS),
          [&] { return CryptDeriveKey(p, CALG_RC4, h, 128u << 16, &keyOut); }}},
        {"derive: 56 bits",
         {NteCode(NTE_BAD_FLAGS),
          [&] { return CryptDeriveKey(p, CALG_RC4, h, 56u << 16, &keyOut); }}},
        {"derive: update key",
         {NteCode(NTE_BAD_FLAGS), [&] { return CryptDeriveKey(p, CALG_RC4, h, 0x8, &keyOut); }}},
        {"derive: salt and no salt",
         {NteCode(NTE_BAD_FLAGS),
          [&] {
              return CryptDeriveKey(p, CALG_RC4, h, CRYPT_CREATE_SALT | CRYPT_NO_SALT, &keyOut);
          }}},
        {"derive: a key as hash",
         {ERROR_INVALID_HANDLE, [&] { return CryptDeriveKey(p, CALG_RC4, k, 0, &keyOut); }}},
        {"derive: no provider",
         {ERROR_INVALID_HANDLE, [&] { return CryptDeriveKey(0, CALG_RC4, h, 0, &keyOut); }}},
        {"derive: no handle pointer",
         {ERROR_INVALID_PARAMETER, [&] { return CryptDeriveKey(p, CALG_RC4, h, 0, nullptr); }}},
        {"encrypt: a hash as key",
         {ERROR_INVALID_HANDLE, [&] { return CryptEncrypt(h, 0, TRUE, 0, data, &size, 4); }}},
        {"encrypt: flags",
         {NteCode(NTE_BAD_FLAGS), [&] { return CryptEncrypt(k, 0, TRUE, 1, data, &size, 4); }}},
        {"encrypt: no length",
         {ERROR_INVALID_PARAMETER, [&] { return CryptEncrypt(k, 0, TRUE, 0, data, nullptr, 4); }}},
        {"encrypt: finished hash along",
         {NteCode(NTE_BAD_HASH_STATE),
          [&] { return CryptEncrypt(k, h, TRUE, 0, data, &size, 4); }}},
        {"decrypt: no key",
         {ERROR_INVALID_HANDLE, [&] { return CryptDecrypt(0, 0, TRUE, 0, data, &size); }}},
        {"decrypt: flags",
         {NteCode(NTE_BAD_FLAGS), [&] { return CryptDecrypt(k, 0, TRUE, 4, data, &size); }}},
        {"decrypt: no data",
         {ERROR_INVALID_PARAMETER, [&] { return CryptDecrypt(k, 0, TRUE, 0, nullptr, &size); }}},
        {"destroy: a key as hash", {ERROR_INVALID_HANDLE, [&] { return CryptDestroyHash(k); }}},
        {"destroy: a hash as key", {ERROR_INVALID_HANDLE, [&] { return CryptDestroyKey(h); }}},
        {"release: a key", {ERROR_INVALID_HANDLE, [&] { return CryptReleaseContext(k, 0); }}},
        {"close handle: a provider",
         {ERROR_INVALID_HANDLE, [&] { return CloseHandle(reinterpret_cast<HANDLE>(p)); }}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        SetLastError(kSentinel);
        EXPECT_FALSE(expected.second());
        EXPECT_EQ(GetLastError(), expected.first);
    }
    // None of the failing calls made a handle, and the good ones still work.
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(hashOut, 0u);
    EXPECT_EQ(keyOut, 0u);
    EXPECT_EQ(Encrypt(Sequence(16)), FromHex("2659de2444fa369c110cbb9db6a2bd24"));
}

TEST_F(CryptTest, HandlesAreGoneAfterTheirRelease) {
    DeriveFrom({"x"});
    ASSERT_TRUE(CryptDestroyKey(key_));
    ASSERT_TRUE(CryptDestroyHash(hash_));
    SetLastError(kSentinel);
    EXPECT_FALSE(CryptDestroyKey(key_));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(kSentinel);
    EXPECT_FALSE(CryptDestroyHash(hash_));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    key_ = hash_ = 0;

    // Flags other than 0 fail the release, which happens all the same.
    SetLastError(kSentinel);
    EXPECT_FALSE(CryptReleaseContext(prov_, 1));
    EXPECT_EQ(GetLastError(), NteCode(NTE_BAD_FLAGS));
    SetLastError(kSentinel);
    EXPECT_FALSE(CryptReleaseContext(prov_, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    prov_ = 0;
}

TEST_F(CryptTest, ProviderNamesAndTypes) {
    struct Row {
        const char* provider;
        DWORD type;
    };
    for (const Row& row : {Row{MS_DEF_PROV_A, PROV_RSA_FULL},
                           Row{"microsoft base cryptographic provider V1.0", PROV_RSA_FULL},
                           Row{nullptr, PROV_RSA_FULL}, Row{"", PROV_RSA_FULL}}) {
        SCOPED_TRACE(row.provider ? row.provider : "(null)");
        HCRYPTPROV prov = 0;
        EXPECT_TRUE(
            CryptAcquireContextA(&prov, nullptr, row.provider, row.type, CRYPT_VERIFYCONTEXT));
        EXPECT_NE(prov, 0u);
        EXPECT_TRUE(CryptReleaseContext(prov, 0));
    }
}

// Acquires the container with the flags; the last error when it fails.
DWORD AcquireContainer(const char* name, DWORD flags) {
    HCRYPTPROV prov = 0;
    if (!CryptAcquireContextA(&prov, name, MS_DEF_PROV_A, PROV_RSA_FULL, flags))
        return GetLastError();
    if (prov != 0)
        CryptReleaseContext(prov, 0);
    return ERROR_SUCCESS;
}

TEST_F(CryptTest, ContainersAreCreatedOpenedAndDeleted) {
    const DWORD machine = CRYPT_MACHINE_KEYSET;
    struct Step {
        const char* name;
        DWORD flags;
        DWORD expected;
    };
    const std::vector<Step> steps = {
        {"D4V7Encrypt", machine, NteCode(NTE_BAD_KEYSET)},
        {"D4V7Encrypt", machine | CRYPT_NEWKEYSET, ERROR_SUCCESS},
        {"D4V7Encrypt", machine | CRYPT_NEWKEYSET, NteCode(NTE_EXISTS)},
        {"D4V7Encrypt", machine, ERROR_SUCCESS},
        {"d4v7encrypt", machine, ERROR_SUCCESS},     // names ignore case
        {"D4V7Encrypt", 0, NteCode(NTE_BAD_KEYSET)}, // the user's key sets are apart
        {"D4V7Decrypt", machine, NteCode(NTE_BAD_KEYSET)},
        {"D4V7ENCRYPT", machine | CRYPT_DELETEKEYSET, ERROR_SUCCESS},
        {"D4V7Encrypt", machine, NteCode(NTE_BAD_KEYSET)},
        {"D4V7Encrypt", machine | CRYPT_DELETEKEYSET, NteCode(NTE_BAD_KEYSET)},
        {"a/b\\..", machine | CRYPT_NEWKEYSET, ERROR_SUCCESS}, // any bytes make a name
        {"a/b\\..", machine, ERROR_SUCCESS},
        {nullptr, CRYPT_NEWKEYSET, ERROR_SUCCESS}, // the user's default container
        {"", 0, ERROR_SUCCESS},
        {nullptr, CRYPT_DELETEKEYSET, ERROR_SUCCESS},
        {nullptr, 0, NteCode(NTE_BAD_KEYSET)},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        SetLastError(kSentinel);
        EXPECT_EQ(AcquireContainer(steps[i].name, steps[i].flags), steps[i].expected);
    }
}

TEST_F(CryptTest, DeletingGivesNoHandle) {
    ASSERT_EQ(AcquireContainer("D4V7Encrypt", CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET),
              ERROR_SUCCESS);
    HCRYPTPROV prov = 0x1234;
    EXPECT_TRUE(CryptAcquireContextA(&prov, "D4V7Encrypt", MS_DEF_PROV_A, PROV_RSA_FULL,
                                     CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET));
    EXPECT_EQ(prov, 0u);
    // The handle pointer may be null when deleting.
    ASSERT_EQ(AcquireContainer("D4V7Encrypt", CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET),
              ERROR_SUCCESS);
    EXPECT_TRUE(CryptAcquireContextA(nullptr, "D4V7Encrypt", MS_DEF_PROV_A, PROV_RSA_FULL,
                                     CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET));
    EXPECT_EQ(AcquireContainer("D4V7Encrypt", CRYPT_MACHINE_KEYSET), NteCode(NTE_BAD_KEYSET));
}

TEST_F(CryptTest, AReadOnlyStoreTakesNoContainer) {
    ASSERT_EQ(AcquireContainer("kept", CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET), ERROR_SUCCESS);
    ASSERT_EQ(chmod(store().c_str(), 0555), 0);
    EXPECT_EQ(AcquireContainer("new", CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET), ERROR_ACCESS_DENIED);
    EXPECT_EQ(AcquireContainer("kept", CRYPT_MACHINE_KEYSET), ERROR_SUCCESS);
    EXPECT_EQ(AcquireContainer("kept", CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET),
              ERROR_ACCESS_DENIED);
    ASSERT_EQ(chmod(store().c_str(), 0755), 0);
    EXPECT_EQ(AcquireContainer("kept", CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET), ERROR_SUCCESS);
}

TEST_F(CryptTest, OtherProcessesSeeTheContainers) {
    Pipe toChild, toParent;
    pid_t child = StartChild([&] {
        toChild.CloseWrite();
        toParent.CloseRead();
        if (AcquireContainer("D4V7Decrypt", CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET))
            return 1;
        toParent.Send();
        if (toChild.Receive() != 'x')
            return 2;
        // The parent deleted it.
        if (AcquireContainer("D4V7Decrypt", CRYPT_MACHINE_KEYSET) != NteCode(NTE_BAD_KEYSET))
            return 3;
        return 0;
    });
    toChild.CloseRead();
    toParent.CloseWrite();
    ASSERT_EQ(toParent.Receive(), 'x');
    EXPECT_EQ(AcquireContainer("D4V7Decrypt", CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET),
              NteCode(NTE_EXISTS));
    EXPECT_EQ(AcquireContainer("D4V7Decrypt", CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET),
              ERROR_SUCCESS);
    toChild.Send();
    EXPECT_EQ(WaitChild(child), 0);
}

TEST_F(CryptTest, OnlyOneOfManyProcessesCreatesAContainer) {
    constexpr int kChildren = 8;
    std::vector<pid_t> children;
    Pipe start;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(StartChild([&] {
            start.CloseWrite();
            start.Receive(); // all start together when the pipe closes
            DWORD err = AcquireContainer("D4V7Encrypt", CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET);
            return err == ERROR_SUCCESS ? 0 : err == NteCode(NTE_EXISTS) ? 1 : 2;
        }));
    }
    start.CloseWrite();
    int created = 0, existed = 0;
    for (pid_t child : children) {
        int status = WaitChild(child);
        created += status == 0;
        existed += status == 1;
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(existed, kChildren - 1);
}

TEST_F(CryptTest, TheSeamFailsTheListedCalls) {
    ASSERT_EQ(AcquireContainer("D4V7Encrypt", CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET),
              ERROR_SUCCESS);
    DeriveFrom({"1134-kelp"});
    struct Row {
        const char* setting;
        DWORD code;
        std::function<BOOL(HCRYPTKEY)> call;
    };
    const std::vector<Row> rows = {
        {"CryptEncrypt", NteCode(NTE_FAIL),
         [](HCRYPTKEY key) {
             BYTE data[16] = {};
             DWORD size = 16;
             return CryptEncrypt(key, 0, TRUE, 0, data, &size, 16);
         }},
        {"CryptHashData,CryptDecrypt=80090005", NteCode(NTE_BAD_DATA),
         [](HCRYPTKEY key) {
             BYTE data[16] = {};
             DWORD size = 16;
             return CryptDecrypt(key, 0, TRUE, 0, data, &size);
         }},
        {"CryptDeriveKey=8009000f", NteCode(NTE_EXISTS),
         [this](HCRYPTKEY) {
             HCRYPTHASH hash = 0;
             HCRYPTKEY key = 0;
             CryptCreateHash(prov_, CALG_MD5, 0, 0, &hash);
             BOOL ok = CryptDeriveKey(prov_, CALG_RC4, hash, 0, &key);
             CryptDestroyHash(hash);
             return ok;
         }},
        {"CryptAcquireContextA.DELETEKEYSET", NteCode(NTE_FAIL),
         [](HCRYPTKEY) {
             return CryptAcquireContextA(nullptr, "D4V7Encrypt", MS_DEF_PROV_A, PROV_RSA_FULL,
                                         CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET);
         }},
        {"CryptAcquireContextA=5", ERROR_ACCESS_DENIED,
         [](HCRYPTKEY) {
             HCRYPTPROV prov = 0;
             return CryptAcquireContextA(&prov, "D4V7Encrypt", MS_DEF_PROV_A, PROV_RSA_FULL,
                                         CRYPT_MACHINE_KEYSET);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        setenv(kCryptFailEnv, row.setting, 1);
        SetLastError(kSentinel);
        EXPECT_FALSE(row.call(key_));
        EXPECT_EQ(GetLastError(), row.code);
        unsetenv(kCryptFailEnv);
    }
    // Only the delete was listed: the container stayed and opens; the key
    // was untouched by the failed calls.
    setenv(kCryptFailEnv, "CryptAcquireContextA.DELETEKEYSET", 1);
    EXPECT_EQ(AcquireContainer("D4V7Encrypt", CRYPT_MACHINE_KEYSET), ERROR_SUCCESS);
    unsetenv(kCryptFailEnv);
    EXPECT_EQ(Encrypt(Sequence(16)), FromHex("2659de2444fa369c110cbb9db6a2bd24"));
    EXPECT_EQ(AcquireContainer("D4V7Encrypt", CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET),
              ERROR_SUCCESS);
}

} // namespace
} // namespace kvwin::test
