// Folders of shared objects in the machine store and the escaping of object
// names into file names.
#include "sync/store_objects.h"

#include <cerrno>
#include <sys/stat.h>

#include <nettle/sha2.h>

#include "host/host_paths.h"
#include "machine/machine_store.h"
#include <errhandlingapi.h>
#include <kvwin/ascii.h>

namespace kvwin {

namespace {

constexpr size_t kMaxEscapedName = 200;

bool IsPlainNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

std::string HexOf(const uint8_t* bytes, size_t size) {
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += HexDigitLower(bytes[i] >> 4);
        text += HexDigitLower(bytes[i]);
    }
    return text;
}

DWORD MakeSharedFolder(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return IsWriteProtected(path) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    if (IsWriteProtected(ParentDir(path)))
        return ERROR_ACCESS_DENIED;
    if (mkdir(path.c_str(), 0700) != 0) {
        if (errno == EEXIST)
            return ERROR_SUCCESS;
        return StoreObjectError(errno);
    }
    // chmod, not the mode of mkdir: the process's umask must not narrow it.
    chmod(path.c_str(), 01777);
    return ERROR_SUCCESS;
}

} // namespace

DWORD StoreObjectError(int err) {
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
    case ENOLCK:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_GEN_FAILURE;
    }
}

std::string SharedStoreFolder(const std::string& sub) {
    return MachineStoreFile(MachineStoreDir(), sub.c_str());
}

DWORD EnsureSharedStoreFolder(const std::string& sub, std::string* path) {
    std::string store = MachineStoreDir();
    if (IsWriteProtected(store))
        return ERROR_ACCESS_DENIED;
    if (DWORD err = EnsureStoreDir(store))
        return err;
    *path = MachineStoreFile(store, sub.c_str());
    // `sub` may hold one level of folders ("crypto/MachineKeys").
    size_t slash = sub.find('/');
    if (slash != std::string::npos) {
        if (DWORD err = MakeSharedFolder(MachineStoreFile(store, sub.substr(0, slash).c_str())))
            return err;
    }
    return MakeSharedFolder(*path);
}

std::string StoreObjectFileName(std::string_view name) {
    std::string escaped;
    for (unsigned char c : name) {
        if (IsPlainNameByte(c)) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += HexDigitLower(c >> 4);
            escaped += HexDigitLower(c);
        }
        if (escaped.size() > kMaxEscapedName)
            break;
    }
    // "", "." and ".." are no file names of their own.
    if (!escaped.empty() && escaped.size() <= kMaxEscapedName && escaped != "." && escaped != "..")
        return escaped;
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, name.size(), reinterpret_cast<const uint8_t*>(name.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof(digest), digest);
    return "~" + HexOf(digest, sizeof(digest));
}

} // namespace kvwin
