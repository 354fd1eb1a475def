// ReportError and ReportClassError over the runtime's error-info records.
#include "error_report.h"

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

void InstallRecord(REFGUID guid, const std::u16string& source, const std::u16string& description,
                   bool withHelpFields) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || create == nullptr)
        return;
    std::u16string sourceText = source, descriptionText = description, helpFile;
    create->SetGUID(guid);
    create->SetSource(sourceText.data());
    create->SetDescription(descriptionText.data());
    if (withHelpFields) {
        create->SetHelpFile(helpFile.data());
        create->SetHelpContext(0);
    }
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

} // namespace

void ReportError(const char* description) {
    SetErrorInfo(0, nullptr);
    InstallRecord(IID_IHelper, WidenFixedText(kModuleName), WidenFixedText(description), true);
}

HRESULT ReportClassError(const std::u16string& description) {
    InstallRecord(GUID_NULL, kVersionedProgId, description, false);
    return DISP_E_EXCEPTION;
}

} // namespace kvhelper
