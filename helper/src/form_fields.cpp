// Release of the form-field table's names and values.
#include "form_fields.h"

namespace kvhelper {

FormFields::~FormFields() {
    for (VARIANT& value : values_)
        VariantClear(&value);
    for (BSTR name : names_)
        SysFreeString(name);
}

} // namespace kvhelper
