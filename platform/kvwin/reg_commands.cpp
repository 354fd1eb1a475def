// kvwin reg: add, query and delete keys and values; export a tree to a file
// and import it again.
#include <cstdio>
#include <string>

#include "commands.h"
#include "export_format.h"
#include "key_names.h"
#include "messages.h"
#include "registry_tree.h"
#include "value_data.h"
#include "value_types.h"
#include <kvwin/ascii.h>
#include <kvwin/reg_key.h>
#include <kvwin/reg_value.h>

namespace kvwin::tool {

namespace {

// The options after KEY: /v NAME, /ve, /va, /t TYPE, /d DATA, /s SEP, /f.
struct Options {
    bool haveName = false;
    std::string name;
    bool allValues = false;
    bool haveType = false;
    std::string type;
    bool haveData = false;
    std::string data;
    std::string separator = "\\0";
};

bool ParseOptions(const Args& args, size_t first, const char* allowed, Options* out,
                  std::string* error) {
    auto allows = [&](const char* option) {
        return std::string(allowed).find(std::string(option) + " ") != std::string::npos;
    };
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& word = args[i];
        bool hasArgument = i + 1 < args.size();
        if (EqualsIgnoringAsciiCase(word, "/v") && allows("/v") && hasArgument) {
            out->haveName = true;
            out->name = args[++i];
        } else if (EqualsIgnoringAsciiCase(word, "/ve") && allows("/ve")) {
            out->haveName = true;
            out->name.clear();
        } else if (EqualsIgnoringAsciiCase(word, "/va") && allows("/va")) {
            out->allValues = true;
        } else if (EqualsIgnoringAsciiCase(word, "/t") && allows("/t") && hasArgument) {
            out->haveType = true;
            out->type = args[++i];
        } else if (EqualsIgnoringAsciiCase(word, "/d") && allows("/d") && hasArgument) {
            out->haveData = true;
            out->data = args[++i];
        } else if (EqualsIgnoringAsciiCase(word, "/s") && allows("/s") && hasArgument) {
            out->separator = args[++i];
        } else if (EqualsIgnoringAsciiCase(word, "/f") && allows("/f")) {
            // Nothing is ever asked, so there is nothing to force.
        } else {
            *error = "invalid option or missing argument: '" + word + "'";
            return false;
        }
    }
    return true;
}

bool ParseKeyArgument(const Args& args, KeyName* key, std::string* error) {
    if (args.empty()) {
        *error = "a key name is needed";
        return false;
    }
    if (!ParseKeyName(args[0], key)) {
        *error = "invalid key name '" + args[0] + "'";
        return false;
    }
    return true;
}

// KEY and then its options, as the subcommands that take both read them.
bool ParseKeyAndOptions(const Args& args, const char* allowed, KeyName* key, Options* options,
                        std::string* error) {
    return ParseKeyArgument(args, key, error) && ParseOptions(args, 1, allowed, options, error);
}

void PrintDone() {
    std::printf("%s\n", kDone);
}

int Add(const Args& args) {
    KeyName keyName;
    Options options;
    std::string error;
    if (!ParseKeyAndOptions(args, "/v /ve /t /d /s /f ", &keyName, &options, &error))
        return ReportUsageError(error);
    if ((options.haveType || options.haveData) && !options.haveName)
        return ReportUsageError("/t and /d need /v NAME or /ve");

    DWORD type = REG_SZ;
    if (options.haveType && !TypeFromName(options.type, &type))
        return ReportUsageError("unknown value type '" + options.type + "'");
    std::string bytes;
    if (options.haveName && !EncodeValueData(type, options.data, options.separator, &bytes, &error))
        return ReportUsageError(error);

    RegKey key;
    LONG err = RegCreateKeyExA(keyName.root, keyName.subkey.c_str(), 0, nullptr, 0, KEY_WRITE,
                               nullptr, key.out(), nullptr);
    if (err != ERROR_SUCCESS)
        return ReportRegistryError(err, keyName.Full());
    if (options.haveName) {
        err = RegSetValueExA(key.get(), options.name.c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()));
        if (err != ERROR_SUCCESS)
            return ReportRegistryError(err, keyName.Full());
    }
    PrintDone();
    return 0;
}

void PrintValue(const std::string& name, DWORD type, const std::string& data) {
    const char* typeName = TypeName(type);
    std::string shownType = typeName ? typeName : "type(" + std::to_string(type) + ")";
    std::printf("    %s    %s    %s\n", name.empty() ? kDefaultValueLabel : name.c_str(),
                shownType.c_str(), DescribeValueData(type, data).c_str());
}

int Query(const Args& args) {
    KeyName keyName;
    Options options;
    std::string error;
    if (!ParseKeyAndOptions(args, "/v /ve ", &keyName, &options, &error))
        return ReportUsageError(error);
    RegKey key;
    LONG err = RegOpenKeyExA(keyName.root, keyName.subkey.c_str(), 0, KEY_READ, key.out());
    if (err != ERROR_SUCCESS)
        return ReportRegistryError(err, keyName.Full());

    if (options.haveName) {
        DWORD type = 0;
        std::string data;
        if ((err = ReadRegValue(key.get(), options.name.c_str(), &type, &data)))
            return ReportRegistryError(err, keyName.Full());
        std::printf("\n%s\n", keyName.Full().c_str());
        PrintValue(options.name, type, data);
        return 0;
    }
    std::printf("\n%s\n", keyName.Full().c_str());
    err = ForEachValue(key.get(),
                       [](ExportValue&& value) { PrintValue(value.name, value.type, value.data); });
    if (err != ERROR_SUCCESS)
        return ReportRegistryError(err, keyName.Full());
    bool first = true;
    err = ForEachSubkeyName(key.get(), [&](std::string&& name) {
        if (first)
            std::printf("\n");
        first = false;
        std::printf("%s\\%s\n", keyName.Full().c_str(), name.c_str());
    });
    if (err != ERROR_SUCCESS)
        return ReportRegistryError(err, keyName.Full());
    return 0;
}

int Delete(const Args& args) {
    KeyName keyName;
    Options options;
    std::string error;
    if (!ParseKeyAndOptions(args, "/v /ve /va /f ", &keyName, &options, &error))
        return ReportUsageError(error);
    if (options.haveName && options.allValues)
        return ReportUsageError("/va cannot go with /v or /ve");

    if (!options.haveName && !options.allValues) {
        if (keyName.subkey.empty())
            return ReportUsageError("a root key cannot be deleted");
        LONG err = RegDeleteTreeA(keyName.root, keyName.subkey.c_str());
        if (err != ERROR_SUCCESS)
            return ReportRegistryError(err, keyName.Full());
        PrintDone();
        return 0;
    }
    RegKey key;
    LONG err = RegOpenKeyExA(keyName.root, keyName.subkey.c_str(), 0,
                             KEY_QUERY_VALUE | KEY_SET_VALUE, key.out());
    if (err != ERROR_SUCCESS)
        return ReportRegistryError(err, keyName.Full());
    if (options.haveName) {
        err = RegDeleteValueA(key.get(), options.name.c_str());
        if (err != ERROR_SUCCESS)
            return ReportRegistryError(err, keyName.Full());
        PrintDone();
        return 0;
    }
    // /va: every value of the key, its subkeys stay. Deleting shifts the
    // indexes, so always take the first.
    for (;;) {
        std::string name;
        err = EnumValueName(key.get(), 0, &name);
        if (err == ERROR_NO_MORE_ITEMS)
            break;
        if (err == ERROR_SUCCESS)
            err = RegDeleteValueA(key.get(), name.c_str());
        if (err != ERROR_SUCCESS)
            return ReportRegistryError(err, keyName.Full());
    }
    PrintDone();
    return 0;
}

int Export(const Args& args) {
    KeyName keyName;
    std::string error;
    if (args.size() != 2)
        return ReportUsageError("reg export takes KEY and FILE");
    if (!ParseKeyArgument(args, &keyName, &error))
        return ReportUsageError(error);
    std::vector<ExportKey> keys;
    LONG err = ReadTree(keyName, &keys);
    if (err != ERROR_SUCCESS)
        return ReportRegistryError(err, keyName.Full());
    std::string text = FormatExport(keys);
    FILE* file = std::fopen(args[1].c_str(), "wb");
    if (file == nullptr)
        return ReportUsageError("cannot write '" + args[1] + "'");
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        return ReportUsageError("cannot write '" + args[1] + "'");
    PrintDone();
    return 0;
}

int Import(const Args& args) {
    if (args.size() != 1)
        return ReportUsageError("reg import takes FILE");
    FILE* file = std::fopen(args[0].c_str(), "rb");
    if (file == nullptr)
        return ReportUsageError("cannot read '" + args[0] + "'");
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, n);
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError)
        return ReportUsageError("cannot read '" + args[0] + "'");

    std::vector<ExportKey> keys;
    std::string error;
    if (!ParseExport(text, &keys, &error))
        return ReportUsageError(args[0] + ": " + error);
    LONG err = WriteTree(keys, &error);
    if (err != ERROR_SUCCESS)
        return ReportRegistryError(err, error);
    PrintDone();
    return 0;
}

} // namespace

int ReportUsageError(const std::string& text) {
    std::fprintf(stderr, "ERROR: %s\n", text.c_str());
    return 1;
}

int ReportRegistryError(LONG err, const std::string& what) {
    if (err == ERROR_FILE_NOT_FOUND)
        std::fprintf(stderr, "%s\n", kNotFoundMessage);
    else if (err == ERROR_ACCESS_DENIED)
        std::fprintf(stderr, "%s\n", kAccessDeniedMessage);
    else
        std::fprintf(stderr, "ERROR: registry error %ld\n", static_cast<long>(err));
    if (!what.empty())
        std::fprintf(stderr, "  (%s)\n", what.c_str());
    return 1;
}

int RunReg(const Args& args) {
    if (args.empty())
        return ReportUsageError(std::string("reg needs a subcommand\n") + kUsage);
    Args rest(args.begin() + 1, args.end());
    const std::string& sub = args[0];
    if (EqualsIgnoringAsciiCase(sub, "add"))
        return Add(rest);
    if (EqualsIgnoringAsciiCase(sub, "query"))
        return Query(rest);
    if (EqualsIgnoringAsciiCase(sub, "delete"))
        return Delete(rest);
    if (EqualsIgnoringAsciiCase(sub, "export"))
        return Export(rest);
    if (EqualsIgnoringAsciiCase(sub, "import"))
        return Import(rest);
    return ReportUsageError("unknown reg subcommand '" + sub + "'\n" + kUsage);
}

} // namespace kvwin::tool
