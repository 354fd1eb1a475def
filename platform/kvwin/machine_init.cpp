// kvwin machine init: seeds the machine store with what a fresh Windows
// Server 2003 machine would hold: its computer name (from the host name),
// the ANSI and OEM code pages, the version record, the classes root and the
// Java runtime's keys for the runtime installed here; the built-in groups
// and the Time Zones key (machine_accounts_seed.cpp). Values that exist stay
// unless --force.
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "commands.h"
#include "java_runtime.h"
#include <kvwin/ascii.h>
#include <kvwin/machine_keys.h>
#include <kvwin/machine_store.h>
#include <kvwin/reg_key.h>
#include <kvwin/store_transaction.h>
#include <winreg.h>

namespace kvwin::tool {

namespace {

constexpr size_t kMaxComputerName = 15;
constexpr const char* kFallbackComputerName = "KVWIN";

constexpr const char* kJavaRuntimeKey = "SOFTWARE\\JavaSoft\\Java Runtime Environment";

struct Default {
    std::string key;
    const char* name;
    DWORD type;
    std::string data;
};

std::string Sz(const std::string& text) {
    return text + '\0';
}

std::string Dword(DWORD value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return bytes;
}

// The host name up to its first dot, in capitals, at most 15 characters: the
// shape of a Windows computer name.
std::string ComputerNameFromHost() {
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
        return kFallbackComputerName;
    std::string name;
    for (const char* p = host; *p != '\0' && *p != '.' && name.size() < kMaxComputerName; ++p) {
        char c = *p;
        name.push_back(AsciiUpper(c));
    }
    return name.empty() ? kFallbackComputerName : name;
}

std::vector<Default> Defaults() {
    return {
        {kvwin::kComputerNameKey, kvwin::kComputerNameValue, REG_SZ, Sz(ComputerNameFromHost())},
        {kvwin::kCodePageKey, kvwin::kAcpValue, REG_SZ, Sz("1252")},
        {kvwin::kCodePageKey, "OEMCP", REG_SZ, Sz("437")},
        {kvwin::kNtCurrentVersionKey, kvwin::kCurrentVersionValue, REG_SZ, Sz("5.2")},
        {kvwin::kNtCurrentVersionKey, kvwin::kCurrentBuildValue, REG_SZ, Sz("3790")},
        {kvwin::kNtCurrentVersionKey, "ProductName", REG_SZ, Sz("Microsoft Windows Server 2003")},
        {kvwin::kProductOptionsKey, kvwin::kProductTypeValue, REG_SZ, Sz("ServerNT")},
        {kvwin::kPlatformVersionKey, kvwin::kPlatformIdValue, REG_DWORD, Dword(2)},
        {kvwin::kPlatformVersionKey, kvwin::kServicePackMajorValue, REG_DWORD, Dword(0)},
        {kvwin::kPlatformVersionKey, kvwin::kServicePackMinorValue, REG_DWORD, Dword(0)},
    };
}

// The runtime's version and, in its version subkey, its library and home.
void AddJavaRuntime(std::vector<Default>* defaults) {
    const std::optional<JavaRuntime> runtime = FindJavaRuntime();
    if (!runtime)
        return;
    const std::string versionKey = std::string(kJavaRuntimeKey) + "\\" + runtime->version;
    defaults->push_back({kJavaRuntimeKey, "CurrentVersion", REG_SZ, Sz(runtime->version)});
    defaults->push_back({versionKey, "RuntimeLib", REG_SZ, Sz(runtime->runtimeLib)});
    defaults->push_back({versionKey, "JavaHome", REG_SZ, Sz(runtime->home)});
}

LONG Seed(const Default& value, bool force, bool* written) {
    RegKey key;
    LONG err = RegCreateKeyExA(HKEY_LOCAL_MACHINE, value.key.c_str(), 0, nullptr, 0,
                               KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.out(), nullptr);
    if (err != ERROR_SUCCESS)
        return err;
    *written = false;
    if (!force) {
        DWORD size = 0;
        err = RegQueryValueExA(key.get(), value.name, nullptr, nullptr, nullptr, &size);
        if (err == ERROR_SUCCESS)
            return ERROR_SUCCESS;
        if (err != ERROR_FILE_NOT_FOUND)
            return err;
    }
    *written = true;
    return RegSetValueExA(key.get(), value.name, 0, value.type,
                          reinterpret_cast<const BYTE*>(value.data.data()),
                          static_cast<DWORD>(value.data.size()));
}

int Init(const Args& args) {
    bool force = false;
    for (const std::string& word : args) {
        if (word != "--force")
            return ReportUsageError("unknown option '" + word + "' for machine init");
        force = true;
    }
    std::string store = kvwin::MachineStoreDir();
    kvwin::StoreTransaction tx;
    if (tx.status() != ERROR_SUCCESS)
        return ReportRegistryError(static_cast<LONG>(tx.status()), store);

    RegKey classes;
    LONG err = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", 0, nullptr, 0, KEY_READ,
                               nullptr, classes.out(), nullptr);
    if (err != ERROR_SUCCESS)
        return ReportRegistryError(err, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes");
    int written = 0;
    std::vector<Default> defaults = Defaults();
    AddJavaRuntime(&defaults);
    for (const Default& value : defaults) {
        bool wrote = false;
        if ((err = Seed(value, force, &wrote)))
            return ReportRegistryError(err, std::string("HKEY_LOCAL_MACHINE\\") + value.key);
        written += wrote ? 1 : 0;
    }
    if (SeedAccountsAndTimeZones(force, &written) != 0)
        return 1;
    if (DWORD commitErr = tx.Commit())
        return ReportRegistryError(static_cast<LONG>(commitErr), store);
    std::printf("Machine store %s: %d value(s) written.\n", store.c_str(), written);
    return 0;
}

} // namespace

int RunMachine(const Args& args) {
    if (args.empty() || args[0] != "init")
        return ReportUsageError("machine needs the subcommand init");
    return Init(Args(args.begin() + 1, args.end()));
}

} // namespace kvwin::tool
