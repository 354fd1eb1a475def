// One process-wide table behind one lock. Handle values start far above the
// registry's, so that a registry key passed here is no entry either.
#include "sync/object_handles.h"

#include <mutex>
#include <unordered_map>

namespace kvwin {

namespace {

constexpr uintptr_t kFirstHandle = 0x40000000;
constexpr uintptr_t kHandleStep = 4;

struct Entry {
    ObjectKind kind;
    std::shared_ptr<HandleObject> object;
};

struct Table {
    std::mutex lock;
    std::unordered_map<uintptr_t, Entry> entries;
    uintptr_t next = kFirstHandle;

    static Table& Get() {
        static Table* table = new Table; // never destroyed: handles may be closed at exit
        return *table;
    }
};

} // namespace

uintptr_t AddObjectHandle(ObjectKind kind, std::shared_ptr<HandleObject> object) {
    Table& table = Table::Get();
    std::lock_guard<std::mutex> guard(table.lock);
    uintptr_t handle = table.next;
    table.next += kHandleStep;
    table.entries.emplace(handle, Entry{kind, std::move(object)});
    return handle;
}

std::shared_ptr<HandleObject> FindObjectHandle(uintptr_t handle, ObjectKind kind) {
    Table& table = Table::Get();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.entries.find(handle);
    if (it == table.entries.end() || it->second.kind != kind)
        return nullptr;
    return it->second.object;
}

std::shared_ptr<HandleObject> RemoveObjectHandle(uintptr_t handle, ObjectKind kind) {
    Table& table = Table::Get();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.entries.find(handle);
    if (it == table.entries.end() || it->second.kind != kind)
        return nullptr;
    std::shared_ptr<HandleObject> object = std::move(it->second.object);
    table.entries.erase(it);
    return object;
}

std::optional<ObjectKind> ObjectHandleKind(uintptr_t handle) {
    Table& table = Table::Get();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.entries.find(handle);
    if (it == table.entries.end())
        return std::nullopt;
    return it->second.kind;
}

} // namespace kvwin
