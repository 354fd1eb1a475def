// The form-field table's entries and its index by name.
#include "form_fields.h"

namespace kvhelper {

std::u16string FormFields::UpToNul(std::u16string text) {
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    return text;
}

void FormFields::Add(std::u16string name, const std::u16string& value) {
    name = UpToNul(std::move(name));
    auto found = byName_.find(name);
    if (found != byName_.end()) {
        std::u16string& old = entries_[found->second].value;
        old += u", ";
        old += value;
        return;
    }
    byName_.emplace(name, entries_.size());
    entries_.push_back({std::move(name), value});
}

const std::u16string* FormFields::Find(const std::u16string& name) const {
    auto found = byName_.find(UpToNul(name));
    return found == byName_.end() ? nullptr : &entries_[found->second].value;
}

const std::u16string* FormFields::Key(LONG index) const {
    return InRange(index) ? &entries_[static_cast<size_t>(index)].name : nullptr;
}

const std::u16string* FormFields::Value(LONG index) const {
    return InRange(index) ? &entries_[static_cast<size_t>(index)].value : nullptr;
}

} // namespace kvhelper
