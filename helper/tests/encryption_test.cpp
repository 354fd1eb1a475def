// KVEncrypt and KVDecrypt on a Helper object: encrypted texts checked
// against an independent computation (MD5 of the key's code, the 40-bit RC4
// key, lower-case hexadecimal), round trips of every length, keys in any
// case, the digit rule, the length limits, each failing step with its text,
// what it leaves behind (result, key container, semaphore count), and a
// semaphore held by another process.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <handleapi.h>
#include <kvwin/com_object.h>
#include <kvwin/test_seams.h>
#include <stringapiset.h>
#include <synchapi.h>
#include <wincrypt.h>

#include "child_process.h"
#include "encryption_test_util.h"
#include "helper_object.h"
#include "machine_fixture.h"
#include "scoped_env.h"
#include "semaphore_test_util.h"
#include <kvtest/com_test.h>

namespace {

using kvhelper::test::ContainerExists;
using kvhelper::test::kDecryptContainer;
using kvhelper::test::kDecryptSemaphore;
using kvhelper::test::kEncryptContainer;
using kvhelper::test::kEncryptSemaphore;
using kvhelper::test::Observer;
using kvhelper::test::ScopedEnv;
using kvhelper::test::StartSemaphoreHolder;
using kvtest::Bstr;
using kvtest::ErrorRecord;
using kvtest::kUnsetResult;
using kvtest::TakeErrorRecord;
using kvtest::Widen;
using kvwin::test::MachineTest;
using kvwin::test::Pipe;
using kvwin::test::StartChild;
using kvwin::test::WaitChild;

// Worked out once, independently of this code: the key's code under the
// product's string-code settings, its MD5 digest, the first 5 digest bytes
// and 11 zero bytes as the RC4 key.
constexpr const char16_t* kKorvaneUnderSecret = u"347320901b5039";
constexpr const char16_t* kKorvaneUnderNoKey = u"49fa08546dc871";

using Text = std::optional<std::u16string>;

struct Outcome {
    HRESULT status;
    bool set;
    std::u16string text;
};

std::u16string FromCodePage(const std::string& bytes) {
    std::u16string wide(bytes.size() * 2 + 1, u'\0');
    int written = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return wide;
}

bool IsLowerCaseHex(const std::u16string& text) {
    for (char16_t c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

void ExpectClassRecord(const ErrorRecord& record, const std::string& description) {
    ASSERT_TRUE(record.present);
    EXPECT_TRUE(IsEqualGUID(record.guid, GUID_NULL));
    EXPECT_EQ(record.source, u"KVHelper.Helper.1");
    EXPECT_EQ(record.description, Widen(description));
    EXPECT_EQ(record.helpFile, u"");
    EXPECT_EQ(record.helpContext, 0u);
}

class EncryptionTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(kvwin::com::CreateObject<kvhelper::Helper>(kvhelper::IID_IHelper, &helper_),
                  S_OK);
        SetErrorInfo(0, nullptr);
    }
    void TearDown() override {
        if (helper_)
            helper_->Release();
        SetErrorInfo(0, nullptr);
        MachineTest::TearDown();
    }

    // std::nullopt stands for a null BSTR.
    Outcome Encrypt(const Text& plain, const Text& key) {
        return Call(&kvhelper::IHelper::KVEncrypt, plain, key);
    }
    Outcome Decrypt(const Text& digits, const Text& key) {
        return Call(&kvhelper::IHelper::KVDecrypt, digits, key);
    }

    kvhelper::IHelper* helper() { return helper_; }

  private:
    static BSTR Allocate(const Text& text) {
        return text ? SysAllocStringLen(text->data(), static_cast<UINT>(text->size())) : nullptr;
    }

    Outcome Call(HRESULT (STDMETHODCALLTYPE kvhelper::IHelper::*method)(BSTR, BSTR, BSTR*),
                 const Text& text, const Text& key) {
        BSTR textBstr = Allocate(text), keyBstr = Allocate(key);
        BSTR result = kUnsetResult;
        Outcome outcome{(helper_->*method)(textBstr, keyBstr, &result), false, u""};
        SysFreeString(textBstr);
        SysFreeString(keyBstr);
        if (result != kUnsetResult) {
            outcome.set = true;
            outcome.text.assign(result, SysStringLen(result));
            SysFreeString(result);
        }
        return outcome;
    }

    kvhelper::IHelper* helper_ = nullptr;
};

TEST_F(EncryptionTest, KnownEncryptedTexts) {
    struct Case {
        const char* label;
        Text plain;
        Text key;
        std::u16string digits;
    } cases[] = {
        {"a word under a key", u"Korvane", u"Secret", kKorvaneUnderSecret},
        {"the key in capitals", u"Korvane", u"SECRET", kKorvaneUnderSecret},
        {"the key in small letters", u"Korvane", u"secret", kKorvaneUnderSecret},
        {"an empty key", u"Korvane", u"", kKorvaneUnderNoKey},
        {"a null key", u"Korvane", std::nullopt, kKorvaneUnderNoKey},
        {"another key", u"Korvane", u"KEY 7", u"b1d3c136ddffed"},
        {"a letter outside ASCII", u"caf\u00E9 au lait", u"Secret", u"1c7d340f5a5f29baca86bb2c"},
        {"the text before a NUL", std::u16string(u"Korvane\0tail", 12), u"Secret",
         kKorvaneUnderSecret},
        {"an empty text", u"", u"Secret", u""},
        {"a null text", std::nullopt, u"Secret", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Outcome encrypted = Encrypt(c.plain, c.key);
        EXPECT_EQ(encrypted.status, S_OK);
        EXPECT_TRUE(encrypted.set);
        EXPECT_EQ(encrypted.text, c.digits);
        EXPECT_FALSE(TakeErrorRecord().present);
        EXPECT_FALSE(ContainerExists(kEncryptContainer));
    }
}

TEST_F(EncryptionTest, RoundTripsOfEveryLength) {
    // Every byte but NUL that code page 1252 assigns.
    std::string usable;
    for (int b = 1; b < 256; ++b) {
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            usable.push_back(static_cast<char>(b));
    }
    for (size_t length = 0; length <= 255; ++length) {
        SCOPED_TRACE(length);
        std::string bytes;
        for (size_t k = 0; k < length; ++k)
            bytes.push_back(usable[(k * 37 + length) % usable.size()]);
        const std::u16string plain = FromCodePage(bytes);
        ASSERT_EQ(plain.size(), length);
        const std::u16string key = u"key " + Widen(std::to_string(length));
        Outcome encrypted = Encrypt(plain, key);
        ASSERT_EQ(encrypted.status, S_OK);
        EXPECT_EQ(encrypted.text.size(), 2 * length);
        EXPECT_TRUE(IsLowerCaseHex(encrypted.text));
        Outcome decrypted = Decrypt(encrypted.text, key);
        ASSERT_EQ(decrypted.status, S_OK);
        EXPECT_EQ(decrypted.text, plain);
    }
    EXPECT_FALSE(ContainerExists(kEncryptContainer));
    EXPECT_FALSE(ContainerExists(kDecryptContainer));
}

TEST_F(EncryptionTest, DecryptedDigits) {
    struct Case {
        const char* label;
        Text digits;
        Text key;
        std::u16string plain;
    } cases[] = {
        {"an encrypted text", kKorvaneUnderSecret, u"Secret", u"Korvane"},
        {"the key in capitals", kKorvaneUnderSecret, u"SECRET", u"Korvane"},
        {"under no key", kKorvaneUnderNoKey, std::nullopt, u"Korvane"},
        // The cipher bytes 0x41 0x42 under each key, worked out independently.
        {"4142", u"4142", u"Secret", u">^"},
        {"4142 under an empty key", u"4142", u"", u"C\u00D7"},
        {"a trailing digit is ignored", u"41424", u"Secret", u">^"},
        {"ff is 0xff", u"ff", u"Secret", u"\u20AC"},
        // F counts 22: FF stands for 0x76.
        {"FF is not 0xff", u"FF", u"Secret", u"\t"},
        {"76", u"76", u"Secret", u"\t"},
        {"one digit", u"4", u"Secret", u""},
        {"no digits", u"", u"Secret", u""},
        {"a null text", std::nullopt, u"Secret", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Outcome decrypted = Decrypt(c.digits, c.key);
        EXPECT_EQ(decrypted.status, S_OK);
        EXPECT_TRUE(decrypted.set);
        EXPECT_EQ(decrypted.text, c.plain);
        EXPECT_FALSE(TakeErrorRecord().present);
        EXPECT_FALSE(ContainerExists(kDecryptContainer));
    }
    // What 4142 decrypts to encrypts to 4142 again.
    EXPECT_EQ(Encrypt(u">^", u"Secret").text, u"4142");
}

TEST_F(EncryptionTest, WrongKeyIsNoFailure) {
    Outcome decrypted = Decrypt(kKorvaneUnderSecret, u"Other");
    EXPECT_EQ(decrypted.status, S_OK);
    EXPECT_TRUE(decrypted.set);
    EXPECT_NE(decrypted.text, u"Korvane");
    EXPECT_NE(Encrypt(u"Korvane", u"Other").text, kKorvaneUnderSecret);
}

TEST_F(EncryptionTest, LongTextsAreRefused) {
    Observer encryptCount(kEncryptSemaphore), decryptCount(kDecryptSemaphore);
    const std::u16string longest(255, u'A');
    Outcome encrypted = Encrypt(longest, u"Secret");
    ASSERT_EQ(encrypted.status, S_OK);
    ASSERT_EQ(encrypted.text.size(), 510u);
    EXPECT_EQ(Decrypt(encrypted.text, u"Secret").text, longest);
    EXPECT_EQ(Decrypt(encrypted.text + u"0", u"Secret").text, longest);

    struct Case {
        const char* label;
        bool encrypts;
        std::u16string text;
        const char* description;
    } cases[] = {
        {"256 bytes", true, std::u16string(256, u'A'),
         "Error during KVEncrypt. The plain text holds more than 255 bytes."},
        {"256 bytes of two characters", true,
         std::u16string(128, u'\u00E9') + std::u16string(128, u'x'),
         "Error during KVEncrypt. The plain text holds more than 255 bytes."},
        {"512 digits", false, encrypted.text + u"00",
         "Error during KVDecrypt. The encrypted text holds more than 510 digits."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Outcome outcome = c.encrypts ? Encrypt(c.text, u"Secret") : Decrypt(c.text, u"Secret");
        EXPECT_EQ(outcome.status, DISP_E_EXCEPTION);
        EXPECT_FALSE(outcome.set);
        ExpectClassRecord(TakeErrorRecord(), c.description);
        EXPECT_TRUE(encryptCount.CountIsFree());
        EXPECT_TRUE(decryptCount.CountIsFree());
        EXPECT_FALSE(ContainerExists(kEncryptContainer));
        EXPECT_FALSE(ContainerExists(kDecryptContainer));
    }
}

TEST_F(EncryptionTest, FailingSteps) {
    struct Case {
        const char* label;
        bool encrypts;
        const char* seam; // KVWIN_CRYPT_FAIL or KVWIN_SYNC_FAIL
        const char* failing;
        const char* description; // nullptr: the call succeeds
        bool resultSet;
        bool containerLeft;
        bool countFree;
    } cases[] = {
        {"no container", true, kvwin::kCryptFailEnv, "CryptAcquireContextA",
         "Error 80090020 during CryptAcquireContext", false, false, true},
        {"container not created", false, kvwin::kCryptFailEnv, "CryptAcquireContextA.NEWKEYSET=5",
         "Error 5 during CryptAcquireContext", false, false, true},
        {"no hash", true, kvwin::kCryptFailEnv, "CryptCreateHash",
         "Error 80090020 during CryptCreateHash", false, true, true},
        {"not hashed", false, kvwin::kCryptFailEnv, "CryptHashData=80090008",
         "Error 80090008 during CryptHashData", false, true, true},
        {"no key", true, kvwin::kCryptFailEnv, "CryptDeriveKey=80090009",
         "Error 80090009 during CryptDeriveKey", false, true, true},
        {"not encrypted", true, kvwin::kCryptFailEnv, "CryptEncrypt=80090005",
         "Error 80090005 during CryptEncrypt", false, true, true},
        {"not decrypted", false, kvwin::kCryptFailEnv, "CryptDecrypt",
         "Error 80090020 during CryptDecrypt", false, true, true},
        {"encryption container not deleted", true, kvwin::kCryptFailEnv,
         "CryptAcquireContextA.DELETEKEYSET",
         "Error 80090020 during DELETE KEYSET OF KVENCRYPT CryptAcquireContext", true, true, true},
        {"decryption container not deleted", false, kvwin::kCryptFailEnv,
         "CryptAcquireContextA.DELETEKEYSET=5",
         "Error 5 during DELETE KEYSET OF KVDECRYPT CryptAcquireContext", true, true, true},
        {"releases of the key, hash and context fail unseen", true, kvwin::kCryptFailEnv,
         "CryptDestroyKey,CryptDestroyHash,CryptReleaseContext", nullptr, true, false, true},
        {"semaphore not created", true, kvwin::kSyncFailEnv, "CreateSemaphoreA",
         "Error 1f during KVClaimSemaphore", false, false, true},
        {"wait failed", false, kvwin::kSyncFailEnv, "WaitForSingleObject=6",
         "Error 6 during KVClaimSemaphore", false, false, true},
        // The count stays taken, as it does when a holder's release fails.
        {"semaphore not released", true, kvwin::kSyncFailEnv, "ReleaseSemaphore",
         "Error 1f during KVReleaseSemaphore", true, false, false},
        {"closing the handle fails unseen", false, kvwin::kSyncFailEnv, "CloseHandle", nullptr,
         true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const char* semaphore = c.encrypts ? kEncryptSemaphore : kDecryptSemaphore;
        const char* container = c.encrypts ? kEncryptContainer : kDecryptContainer;
        Observer count(semaphore);
        Outcome outcome{};
        {
            ScopedEnv fail(c.seam, c.failing);
            outcome = c.encrypts ? Encrypt(u"Korvane", u"Secret")
                                 : Decrypt(kKorvaneUnderSecret, u"Secret");
        }
        EXPECT_EQ(outcome.status, c.description ? DISP_E_EXCEPTION : S_OK);
        EXPECT_EQ(outcome.set, c.resultSet);
        if (c.resultSet)
            EXPECT_EQ(outcome.text, c.encrypts ? kKorvaneUnderSecret : u"Korvane");
        if (c.description)
            ExpectClassRecord(TakeErrorRecord(), c.description);
        else
            EXPECT_FALSE(TakeErrorRecord().present);
        EXPECT_EQ(ContainerExists(container), c.containerLeft);
        EXPECT_EQ(count.CountIsFree(), c.countFree);
        // The next call of the direction opens what was left and removes it.
        if (c.containerLeft) {
            HCRYPTPROV provider = 0;
            CryptAcquireContextA(&provider, container, MS_DEF_PROV, PROV_RSA_FULL,
                                 CRYPT_MACHINE_KEYSET | CRYPT_DELETEKEYSET);
        }
    }
}

TEST_F(EncryptionTest, LeftContainerIsOpenedAndDeletedByTheNextCall) {
    struct Case {
        const char* label;
        bool encrypts;
        const char* failing;
        const char* container;
    } cases[] = {
        {"encryption", true, "CryptEncrypt", kEncryptContainer},
        {"decryption", false, "CryptDecrypt", kDecryptContainer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto call = [&] {
            return c.encrypts ? Encrypt(u"Korvane", u"Secret")
                              : Decrypt(kKorvaneUnderSecret, u"Secret");
        };
        {
            ScopedEnv fail(kvwin::kCryptFailEnv, c.failing);
            EXPECT_EQ(call().status, DISP_E_EXCEPTION);
        }
        TakeErrorRecord();
        EXPECT_TRUE(ContainerExists(c.container));
        Outcome next{};
        {
            // Creating a container would fail: the call must open the one left.
            ScopedEnv fail(kvwin::kCryptFailEnv, "CryptAcquireContextA.NEWKEYSET");
            next = call();
        }
        EXPECT_EQ(next.status, S_OK);
        EXPECT_EQ(next.text, c.encrypts ? kKorvaneUnderSecret : u"Korvane");
        EXPECT_FALSE(ContainerExists(c.container));
    }
}

TEST_F(EncryptionTest, SemaphoreHeldByAnotherProcess) {
    Pipe held, done;
    pid_t child = StartSemaphoreHolder(kEncryptSemaphore, held, done);
    ASSERT_EQ(held.Receive(), 'x');
    Observer count(kEncryptSemaphore);

    {
        // The 60000 ms wait, cut short.
        ScopedEnv shortWait(kvwin::kMaxWaitEnv, "100");
        Outcome outcome = Encrypt(u"Korvane", u"Secret");
        EXPECT_EQ(outcome.status, DISP_E_EXCEPTION);
        EXPECT_FALSE(outcome.set);
        ExpectClassRecord(TakeErrorRecord(),
                          "Error during KVClaimSemaphore.Time out interval has elapased.");
        // Still the holder's: the failed claim gave nothing back.
        EXPECT_FALSE(count.CountIsFree());
        EXPECT_FALSE(ContainerExists(kEncryptContainer));
        // Decryption has a semaphore of its own.
        EXPECT_EQ(Decrypt(kKorvaneUnderSecret, u"Secret").text, u"Korvane");
    }

    done.Send();
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_TRUE(count.CountIsFree());
    Outcome outcome = Encrypt(u"Korvane", u"Secret");
    EXPECT_EQ(outcome.status, S_OK);
    EXPECT_EQ(outcome.text, kKorvaneUnderSecret);
    EXPECT_TRUE(count.CountIsFree());
}

TEST_F(EncryptionTest, KilledHolderDoesNotBlock) {
    Pipe held;
    pid_t child = StartChild([&] {
        held.CloseRead();
        HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, kDecryptSemaphore);
        if (semaphore == nullptr || WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0)
            return 1;
        held.Send();
        pause();
        return 0;
    });
    held.CloseWrite();
    ASSERT_EQ(held.Receive(), 'x');
    Observer count(kDecryptSemaphore);
    EXPECT_FALSE(count.CountIsFree());
    kill(child, SIGKILL);
    EXPECT_EQ(WaitChild(child), 128 + SIGKILL);

    Outcome outcome = Decrypt(kKorvaneUnderSecret, u"Secret");
    EXPECT_EQ(outcome.status, S_OK);
    EXPECT_EQ(outcome.text, u"Korvane");
    EXPECT_TRUE(count.CountIsFree());
}

TEST_F(EncryptionTest, MissingResultPointer) {
    Bstr text(u"Korvane"), key(u"Secret");
    EXPECT_EQ(helper()->KVEncrypt(text.get(), key.get(), nullptr), E_POINTER);
    EXPECT_EQ(helper()->KVDecrypt(text.get(), key.get(), nullptr), E_POINTER);
    EXPECT_EQ(helper()->get_KVEncodeString(text.get(), nullptr), E_POINTER);
}

} // namespace
