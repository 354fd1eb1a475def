// DimeComposer30: writes a message as DIME, the envelope as the first
// record (TYPE_T absolute URI, the SOAP envelope URI as its type) and each
// attachment as a record of its own with its DimeTNF, DimeType and DimeID.
// Initialize sets the chunk size (KiB; payloads longer than it go as chunk
// records) and the largest message (-1 for none); until then payloads are
// not split and messages are not limited.
#pragma once

#include "com_names.h"
#include <kvwin/error_record.h>
#include <kvwin/soap_toolkit.h>

namespace kvwin::soap {

class DimeComposer : public IDimeComposer,
                     public IMessageComposer,
                     public kvwin::com::SupportsErrorInfo<IID_IDimeComposer, IID_IMessageComposer> {
  public:
    static constexpr const CLSID& kClassId = CLSID_DimeComposer30;
    static InterfaceTable Interfaces();

    STDMETHODIMP Initialize(BSTR temporaryFolder, LONG chunkKilobytes,
                            LONG maxMessageBytes) override;
    STDMETHODIMP get_ContentType(BSTR* contentType) override;
    STDMETHODIMP Compose(ISequentialStream* destination, const BYTE* envelope, ULONG size,
                         ULONG attachmentCount, ISoapAttachment* const* attachments) override;

  private:
    size_t chunkBytes_ = 0;
    long long maxMessageBytes_ = -1;
};

} // namespace kvwin::soap
