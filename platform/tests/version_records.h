// The records that the platform's version query reads, written into the
// test's machine store: the platform's own key, and the Windows keys of
// the version, the service pack and the product type.
#pragma once

#include <gtest/gtest.h>

#include <sysinfoapi.h>

#include "machine_fixture.h"

namespace kvwin::test {

inline constexpr const char* kNtVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr const char* kWinVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kProductOptionsKey =
    "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
inline constexpr const char* kPlatformVersionKey = "SYSTEM\\KvWin\\Version";

struct VersionRecords {
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    const char* version = nullptr;     // CurrentVersion (NT) or VersionNumber (the others)
    const char* build = nullptr;       // CurrentBuildNumber (NT); nullptr: none
    const char* csd = nullptr;         // CSDVersion (NT) or SubVersionNumber; nullptr: none
    const char* productType = nullptr; // ProductType; nullptr: none
    DWORD servicePackMajor = 0;        // 0: none
};

inline void WriteVersionRecords(const VersionRecords& records) {
    ASSERT_EQ(SetMachineDword(kPlatformVersionKey, "PlatformId", records.platformId),
              ERROR_SUCCESS);
    const bool nt = records.platformId == VER_PLATFORM_WIN32_NT;
    const char* versionKey = nt ? kNtVersionKey : kWinVersionKey;
    ASSERT_EQ(
        SetMachineString(versionKey, nt ? "CurrentVersion" : "VersionNumber", records.version),
        ERROR_SUCCESS);
    if (records.build) {
        ASSERT_EQ(SetMachineString(kNtVersionKey, "CurrentBuildNumber", records.build),
                  ERROR_SUCCESS);
    }
    if (records.csd) {
        ASSERT_EQ(SetMachineString(versionKey, nt ? "CSDVersion" : "SubVersionNumber", records.csd),
                  ERROR_SUCCESS);
    }
    if (records.productType) {
        ASSERT_EQ(SetMachineString(kProductOptionsKey, "ProductType", records.productType),
                  ERROR_SUCCESS);
    }
    if (records.servicePackMajor) {
        ASSERT_EQ(
            SetMachineDword(kPlatformVersionKey, "ServicePackMajor", records.servicePackMajor),
            ERROR_SUCCESS);
    }
}

} // namespace kvwin::test
