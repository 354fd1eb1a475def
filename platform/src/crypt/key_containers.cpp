// Containers as files: creating with O_EXCL and deleting with unlink are
// atomic, so concurrent processes never create or delete one container
// twice.
#include "crypt/key_containers.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host_paths.h"
#include "machine/machine_store.h"
#include "sync/store_objects.h"
#include <kvwin/ascii.h>
#include <wincrypt.h>
#include <winerror.h>

namespace kvwin::crypt {

namespace {

constexpr const char* kMachineKeysFolder = "crypto/MachineKeys";
constexpr const char* kUserKeysFolder = "crypto/UserKeys";
constexpr char kContainerHeader[] = "KVWIN KEY CONTAINER 1\n";

const char* FolderOf(bool machine) {
    return machine ? kMachineKeysFolder : kUserKeysFolder;
}

std::string ContainerFile(const std::string& folder, const std::string& name) {
    return folder + "/" + StoreObjectFileName(FoldAscii(name));
}

DWORD AsError(HRESULT code) {
    return static_cast<DWORD>(code);
}

} // namespace

DWORD OpenKeyContainer(const std::string& name, bool machine) {
    struct stat st {};
    if (stat(ContainerFile(SharedStoreFolder(FolderOf(machine)), name).c_str(), &st) == 0)
        return ERROR_SUCCESS;
    return errno == EACCES ? ERROR_ACCESS_DENIED : AsError(NTE_BAD_KEYSET);
}

DWORD CreateKeyContainer(const std::string& name, bool machine) {
    std::string folder;
    if (DWORD err = EnsureSharedStoreFolder(FolderOf(machine), &folder))
        return err;
    std::string path = ContainerFile(folder, name);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? AsError(NTE_EXISTS) : StoreObjectError(errno);
    // The original spelling of the name, for whoever looks into the store.
    std::string content = kContainerHeader + name + "\n";
    ssize_t written = write(fd, content.data(), content.size());
    close(fd);
    if (written != static_cast<ssize_t>(content.size())) {
        unlink(path.c_str());
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

DWORD DeleteKeyContainer(const std::string& name, bool machine) {
    std::string folder = SharedStoreFolder(FolderOf(machine));
    if (IsWriteProtected(MachineStoreDir()) || IsWriteProtected(folder))
        return ERROR_ACCESS_DENIED;
    if (unlink(ContainerFile(folder, name).c_str()) == 0)
        return ERROR_SUCCESS;
    if (errno == ENOENT || errno == ENOTDIR)
        return AsError(NTE_BAD_KEYSET);
    return StoreObjectError(errno);
}

} // namespace kvwin::crypt
