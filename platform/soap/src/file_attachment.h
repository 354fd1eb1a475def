// FileAttachment30: an attachment whose content is a file. The file is
// opened only when the message is written, so a file that is missing then
// fails the writing of the message, not the naming of the file. Its DIME
// properties ("DimeTNF", "DimeType", "DimeID") are kept by name.
#pragma once

#include "com_names.h"
#include <kvwin/error_record.h>
#include <kvwin/soap_toolkit.h>

#include <string>

#include "dime_writer.h"

namespace kvwin::soap {

class FileAttachment
    : public IFileAttachment,
      public ISoapAttachment,
      public kvwin::com::SupportsErrorInfo<IID_IFileAttachment, IID_ISoapAttachment> {
  public:
    static constexpr const CLSID& kClassId = CLSID_FileAttachment30;
    static InterfaceTable Interfaces();

    STDMETHODIMP get_FileName(BSTR* fileName) override;
    STDMETHODIMP put_FileName(BSTR fileName) override;
    STDMETHODIMP get_Property(BSTR name, VARIANT* value) override;
    STDMETHODIMP put_Property(BSTR name, VARIANT value) override;
    STDMETHODIMP OpenContent(ISequentialStream** content, ULONGLONG* size) override;

  private:
    std::u16string fileName_;
    std::u16string typeFormatName_ = u"unknown";
    std::u16string type_;
    std::u16string id_;
};

// The TYPE_T that a DimeTNF name stands for ("media-type", "absoluteURI",
// "unknown", "none", ignoring case); false for another name.
bool DimeTypeFormatOf(std::u16string_view name, DimeTypeFormat& format);

} // namespace kvwin::soap
