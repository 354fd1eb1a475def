// kvwin net: the machine store's local accounts, groups and rights, listed
// and changed as an administrator does with Windows' net command and the
// local security policy. Text on the command line and on the output is
// UTF-8.
//
//   kvwin net user                          users: name, SID, flags, comment
//   kvwin net user NAME PASSWORD|* /add [/comment:TEXT]
//   kvwin net user NAME /delete
//   kvwin net localgroup                    groups with their members
//   kvwin net localgroup GROUP NAME /add | /delete
//   kvwin net localgroup GROUP /rename:NEW
//   kvwin net rights NAME                   the account's rights, one a line
//   kvwin net rights NAME RIGHT /add | /delete
//
// A password of * is read from the first line of standard input, so that
// it does not show in the list of processes.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "utf8_text.h"
#include <errhandlingapi.h>
#include <kvwin/ascii.h>
#include <kvwin/machine_accounts.h>
#include <lm.h>
#include <ntsecapi.h>
#include <winbase.h>

namespace kvwin::tool {

namespace {

bool IsOption(const std::string& word, const char* option) {
    return FoldAscii(word) == option;
}

// The text after "/name:" when the word is that option.
bool OptionValue(const std::string& word, const char* prefix, std::string* value) {
    std::string folded = FoldAscii(word);
    std::string wanted(prefix);
    if (folded.compare(0, wanted.size(), wanted) != 0)
        return false;
    *value = word.substr(wanted.size());
    return true;
}

// The message of a failed call, as the net command words it.
int ReportNetError(DWORD status, const std::string& what) {
    const char* text = nullptr;
    switch (status) {
    case ERROR_ACCESS_DENIED:
        text = "Access is denied.";
        break;
    case NERR_UserNotFound:
        text = "The user name could not be found.";
        break;
    case NERR_GroupNotFound:
        text = "The group name could not be found.";
        break;
    case NERR_UserExists:
        text = "The account already exists.";
        break;
    case NERR_GroupExists:
        text = "The group already exists.";
        break;
    case NERR_BadUsername:
        text = "The user name or group name parameter is invalid.";
        break;
    case ERROR_MEMBER_IN_ALIAS:
        text = "The specified account name is already a member of the group.";
        break;
    case ERROR_MEMBER_NOT_IN_ALIAS:
        text = "The specified account name is not a member of the group.";
        break;
    case ERROR_NO_SUCH_MEMBER:
        text = "There is no such user or group.";
        break;
    case ERROR_INVALID_MEMBER:
        text = "The new member could not be added to a local group because the member has the "
               "wrong account type.";
        break;
    case ERROR_NONE_MAPPED:
        text = "No mapping between account names and security IDs was done.";
        break;
    case ERROR_NO_SUCH_PRIVILEGE:
        text = "A specified privilege does not exist.";
        break;
    default:
        break;
    }
    if (text != nullptr)
        std::fprintf(stderr, "ERROR: %s: %s (%u)\n", what.c_str(), text, status);
    else
        std::fprintf(stderr, "ERROR: %s: system error %u\n", what.c_str(), status);
    return 1;
}

int Done() {
    std::printf("The command completed successfully.\n");
    return 0;
}

int ListUsers() {
    std::vector<AccountListing> accounts;
    if (DWORD err = ListAccounts(&accounts))
        return ReportNetError(err, "the account tables");
    for (const AccountListing& a : accounts) {
        if (!a.isGroup)
            std::printf("%s\t%s\t0x%05x\t%s\n", Utf16ToUtf8(a.name).c_str(), a.sid.c_str(), a.flags,
                        Utf16ToUtf8(a.comment).c_str());
    }
    return 0;
}

int ListGroups() {
    std::vector<AccountListing> accounts;
    if (DWORD err = ListAccounts(&accounts))
        return ReportNetError(err, "the account tables");
    for (const AccountListing& a : accounts) {
        if (!a.isGroup)
            continue;
        std::printf("%s\t%s\t", Utf16ToUtf8(a.name).c_str(), a.sid.c_str());
        for (size_t i = 0; i < a.members.size(); ++i)
            std::printf("%s%s", i == 0 ? "" : ",", Utf16ToUtf8(a.members[i]).c_str());
        std::printf("\n");
    }
    return 0;
}

int AddUser(const std::string& name, std::string password, const std::string& comment) {
    if (password == "*" && !std::getline(std::cin, password))
        return ReportUsageError("no password on standard input");
    std::u16string wideName = Utf8ToUtf16(name), widePassword = Utf8ToUtf16(password),
                   wideComment = Utf8ToUtf16(comment);
    USER_INFO_1 info{};
    info.usri1_name = wideName.data();
    info.usri1_password = widePassword.data();
    info.usri1_priv = USER_PRIV_USER;
    info.usri1_comment = wideComment.data();
    info.usri1_flags = UF_SCRIPT;
    NET_API_STATUS status = NetUserAdd(nullptr, 1, reinterpret_cast<LPBYTE>(&info), nullptr);
    widePassword.assign(widePassword.size(), u'\0');
    return status == NERR_Success ? Done() : ReportNetError(status, name);
}

int User(const Args& args) {
    if (args.empty())
        return ListUsers();
    const std::string& name = args[0];
    if (args.size() == 2 && IsOption(args[1], "/delete")) {
        NET_API_STATUS status = NetUserDel(nullptr, Utf8ToUtf16(name).c_str());
        return status == NERR_Success ? Done() : ReportNetError(status, name);
    }
    if (args.size() >= 3 && IsOption(args[2], "/add")) {
        std::string comment;
        for (size_t i = 3; i < args.size(); ++i) {
            if (!OptionValue(args[i], "/comment:", &comment))
                return ReportUsageError("unknown option '" + args[i] + "' for net user");
        }
        return AddUser(name, args[1], comment);
    }
    return ReportUsageError("net user takes NAME PASSWORD /add or NAME /delete");
}

int LocalGroup(const Args& args) {
    if (args.empty())
        return ListGroups();
    std::u16string group = Utf8ToUtf16(args[0]);
    std::string newName;
    if (args.size() == 2 && OptionValue(args[1], "/rename:", &newName)) {
        std::u16string wide = Utf8ToUtf16(newName);
        LOCALGROUP_INFO_0 info{wide.data()};
        NET_API_STATUS status = NetLocalGroupSetInfo(nullptr, group.c_str(), 0,
                                                     reinterpret_cast<LPBYTE>(&info), nullptr);
        return status == NERR_Success ? Done() : ReportNetError(status, args[0]);
    }
    if (args.size() == 3 && (IsOption(args[2], "/add") || IsOption(args[2], "/delete"))) {
        std::u16string member = Utf8ToUtf16(args[1]);
        LOCALGROUP_MEMBERS_INFO_3 entry{member.data()};
        auto* buf = reinterpret_cast<LPBYTE>(&entry);
        NET_API_STATUS status = IsOption(args[2], "/add")
                                    ? NetLocalGroupAddMembers(nullptr, group.c_str(), 3, buf, 1)
                                    : NetLocalGroupDelMembers(nullptr, group.c_str(), 3, buf, 1);
        return status == NERR_Success ? Done() : ReportNetError(status, args[0]);
    }
    return ReportUsageError("net localgroup takes GROUP NAME /add|/delete or GROUP /rename:NEW");
}

int Rights(const Args& args) {
    if (args.empty() || args.size() == 2 || args.size() > 3)
        return ReportUsageError("net rights takes NAME, or NAME RIGHT /add|/delete");
    BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    DWORD sidSize = sizeof(sid);
    char domain[256] = {};
    DWORD domainSize = sizeof(domain);
    SID_NAME_USE use = SidTypeUnknown;
    if (!LookupAccountNameA(nullptr, args[0].c_str(), sid, &sidSize, domain, &domainSize, &use))
        return ReportNetError(GetLastError(), args[0]);
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    NTSTATUS status = LsaOpenPolicy(
        nullptr, &attributes, args.size() == 1 ? POLICY_LOOKUP_NAMES : POLICY_ALL_ACCESS, &policy);
    if (status != STATUS_SUCCESS)
        return ReportNetError(LsaNtStatusToWinError(status), "the local security policy");
    int result = 0;
    if (args.size() == 1) {
        PLSA_UNICODE_STRING rights = nullptr;
        ULONG count = 0;
        status = LsaEnumerateAccountRights(policy, sid, &rights, &count);
        if (status == STATUS_SUCCESS) {
            for (ULONG i = 0; i < count; ++i)
                std::printf("%s\n", Utf16ToUtf8(std::u16string(rights[i].Buffer,
                                                               rights[i].Length / sizeof(WCHAR)))
                                        .c_str());
            LsaFreeMemory(rights);
        } else if (status != STATUS_OBJECT_NAME_NOT_FOUND) {
            result = ReportNetError(LsaNtStatusToWinError(status), args[0]);
        }
    } else if (IsOption(args[2], "/add") || IsOption(args[2], "/delete")) {
        std::u16string right = Utf8ToUtf16(args[1]);
        LSA_UNICODE_STRING name{static_cast<USHORT>(right.size() * sizeof(WCHAR)),
                                static_cast<USHORT>((right.size() + 1) * sizeof(WCHAR)),
                                right.data()};
        status = IsOption(args[2], "/add") ? LsaAddAccountRights(policy, sid, &name, 1)
                                           : LsaRemoveAccountRights(policy, sid, FALSE, &name, 1);
        result = status == STATUS_SUCCESS ? Done()
                                          : ReportNetError(LsaNtStatusToWinError(status), args[1]);
    } else {
        result = ReportUsageError("unknown option '" + args[2] + "' for net rights");
    }
    LsaClose(policy);
    return result;
}

} // namespace

int RunNet(const Args& args) {
    if (args.empty())
        return ReportUsageError("net needs user, localgroup or rights");
    Args rest(args.begin() + 1, args.end());
    if (args[0] == "user")
        return User(rest);
    if (args[0] == "localgroup")
        return LocalGroup(rest);
    if (args[0] == "rights")
        return Rights(rest);
    return ReportUsageError("unknown net subcommand '" + args[0] + "'");
}

} // namespace kvwin::tool
