// The Helper object's table of form fields: names in the order each first
// appeared, each with one value, a repeated name extending its value with
// ", " and the new text. Names compare exactly, up to their first NUL.
// Lookups go through an index and values grow in place, so a body of many
// fields, or of one name many times, costs time in proportion to its size.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <oleauto.h>

namespace kvhelper {

class FormFields {
  public:
    FormFields() = default;
    FormFields(const FormFields&) = delete;
    FormFields& operator=(const FormFields&) = delete;

    LONG Count() const { return static_cast<LONG>(entries_.size()); }

    // Appends (name, value), or extends the value of the entry of that name.
    void Add(std::u16string name, const std::u16string& value);

    // The entry of that name; nullptr when there is none.
    const std::u16string* Find(const std::u16string& name) const;

    // Entry `index`'s name and value; nullptr outside 0 to Count() - 1.
    const std::u16string* Key(LONG index) const;
    const std::u16string* Value(LONG index) const;

  private:
    struct Entry {
        std::u16string name;
        std::u16string value;
    };

    static std::u16string UpToNul(std::u16string text);
    bool InRange(LONG index) const { return index >= 0 && index < Count(); }

    std::vector<Entry> entries_;
    std::unordered_map<std::u16string, size_t> byName_;
};

} // namespace kvhelper
