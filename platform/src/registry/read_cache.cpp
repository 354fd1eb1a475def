// The registry's read cache.
#include "registry/read_cache.h"

namespace kvwin::registry {

std::string ReadCache::EntryKey(int64_t id, std::string_view name) {
    std::string key = std::to_string(id);
    key += '\\';
    key += name;
    return key;
}

void ReadCache::Clear() {
    paths_.clear();
    keys_.clear();
    values_.clear();
}

void ReadCache::Restamp(uint32_t counter) {
    if (StampedAt(counter))
        return;
    Clear();
    stamp_ = counter;
    stamped_ = true;
}

void ReadCache::MakeRoom() {
    if (paths_.size() + keys_.size() + values_.size() < kMaxEntries)
        return;
    Clear();
}

const int64_t* ReadCache::FindPath(int64_t base, std::string_view foldedPath) const {
    auto it = paths_.find(EntryKey(base, foldedPath));
    return it == paths_.end() ? nullptr : &it->second;
}

void ReadCache::AddPath(int64_t base, std::string_view foldedPath, int64_t id) {
    MakeRoom();
    paths_[EntryKey(base, foldedPath)] = id;
    if (id != kMissingKey)
        keys_.insert(id);
}

void ReadCache::AddKey(int64_t id) {
    MakeRoom();
    keys_.insert(id);
}

const std::optional<ValueRecord>* ReadCache::FindValue(int64_t key,
                                                       std::string_view foldedName) const {
    auto it = values_.find(EntryKey(key, foldedName));
    return it == values_.end() ? nullptr : &it->second;
}

void ReadCache::AddValue(int64_t key, std::string_view foldedName,
                         std::optional<ValueRecord> value) {
    if (value && value->data.size() > kMaxValueBytes)
        return;
    MakeRoom();
    values_[EntryKey(key, foldedName)] = std::move(value);
}

} // namespace kvwin::registry
