// ReportError and ReportClassError over the runtime's error-info records.
#include "error_report.h"

#include <kvwin/error_record.h>
#include <oleauto.h>

#include "helper_identity.h"
#include "module_resources.h"

namespace kvhelper {

namespace {

// The fixed texts are ASCII: each byte becomes the code unit of that value.
std::u16string WidenFixedText(const char* text) {
    std::u16string wide;
    for (const char* p = text; *p != '\0'; ++p)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return wide;
}

} // namespace

void ReportError(const char* description) {
    SetErrorInfo(0, nullptr);
    const std::u16string source = WidenFixedText(LoadModuleString(kModuleNameStringId));
    const std::u16string text = WidenFixedText(description);
    kvwin::com::SetErrorRecord(IID_IHelper, source.c_str(), text.c_str(), OLESTR(""), 0);
}

HRESULT ReportClassError(const std::u16string& description) {
    kvwin::com::SetErrorRecord(GUID_NULL, kVersionedProgId, description.c_str());
    return DISP_E_EXCEPTION;
}

} // namespace kvhelper
