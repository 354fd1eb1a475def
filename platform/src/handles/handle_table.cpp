// The handle table. Values only grow, and skip the range of the predefined
// registry keys should they ever reach it.
#include "handles/handle_table.h"

namespace kvwin::handles {

namespace {

constexpr uintptr_t kHandleStep = 4;
// HKEY_CLASSES_ROOT (0x80000000) and the other predefined keys lie here.
constexpr uintptr_t kPredefinedFirst = 0x80000000u;
constexpr uintptr_t kPredefinedEnd = 0x80000100u;

} // namespace

HandleTable& HandleTable::Get() {
    // Never destroyed: see the header.
    static HandleTable* table = new HandleTable();
    return *table;
}

HANDLE HandleTable::Add(HandleKind kind, std::shared_ptr<HandleObject> object) {
    std::lock_guard lock(mutex_);
    if (next_ >= kPredefinedFirst && next_ < kPredefinedEnd)
        next_ = kPredefinedEnd;
    uintptr_t value = next_;
    next_ += kHandleStep;
    entries_.emplace(value, Entry{kind, std::move(object)});
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> HandleTable::FindObject(HANDLE handle, HandleKind kind) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(reinterpret_cast<uintptr_t>(handle));
    if (it == entries_.end() || it->second.kind != kind)
        return nullptr;
    return it->second.object;
}

std::shared_ptr<HandleObject> HandleTable::Remove(HANDLE handle, HandleKind kind) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(reinterpret_cast<uintptr_t>(handle));
    if (it == entries_.end() || it->second.kind != kind)
        return nullptr;
    std::shared_ptr<HandleObject> object = std::move(it->second.object);
    entries_.erase(it);
    return object;
}

} // namespace kvwin::handles
