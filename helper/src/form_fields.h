// The Helper object's table of form fields: names (automation strings) in
// the order each first appeared, parallel to their values (VARIANTs holding
// automation strings), with a signed 32-bit count. The table owns every
// name and value and frees them when it goes.
#pragma once

#include <vector>

#include <oleauto.h>

namespace kvhelper {

class FormFields {
  public:
    FormFields() = default;
    FormFields(const FormFields&) = delete;
    FormFields& operator=(const FormFields&) = delete;
    ~FormFields();

    LONG Count() const { return count_; }

  private:
    std::vector<BSTR> names_;
    std::vector<VARIANT> values_;
    LONG count_ = 0;
};

} // namespace kvhelper
