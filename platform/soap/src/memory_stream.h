// A byte stream held in memory: the connector's request stream (the
// serializer writes the message into it) and its answer stream (the reader
// reads the answer from it). A request stream also learns the message's
// content type from the serializer, through IMessageContentType.
#pragma once

#include "com_names.h"
#include <kvwin/soap_toolkit.h>

#include <string>

namespace kvwin::soap {

// Between the toolkit's own objects {F19E7005-D294-42A7-BA52-1D3164377615}.
inline constexpr IID IID_IMessageContentType = {
    0xF19E7005, 0xD294, 0x42A7, {0xBA, 0x52, 0x1D, 0x31, 0x64, 0x37, 0x76, 0x15}};
struct IMessageContentType : IUnknown {
    STDMETHOD(put_ContentType)(BSTR contentType) PURE;
};

class MemoryStream : public IStream, public IMessageContentType {
  public:
    static InterfaceTable Interfaces();
    static constexpr bool kRefusesAggregation = true;

    // The bytes and what the serializer said they are.
    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }
    const std::string& contentType() const { return contentType_; }

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    STDMETHODIMP Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin,
                      ULARGE_INTEGER* plibNewPosition) override;
    STDMETHODIMP SetSize(ULARGE_INTEGER libNewSize) override;
    STDMETHODIMP CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                        ULARGE_INTEGER* pcbWritten) override;
    STDMETHODIMP Commit(DWORD grfCommitFlags) override;
    STDMETHODIMP Revert() override;
    STDMETHODIMP LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb,
                              DWORD dwLockType) override;
    STDMETHODIMP Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
    STDMETHODIMP Clone(IStream** ppstm) override;

    STDMETHODIMP put_ContentType(BSTR contentType) override;

  private:
    std::string bytes_;
    size_t position_ = 0;
    std::string contentType_;
};

// A new stream object; its IStream is handed out, *object stays usable for
// as long as the caller holds that reference.
HRESULT CreateMemoryStream(ComObject<MemoryStream>** object);

} // namespace kvwin::soap
