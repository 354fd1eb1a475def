// The in-memory stream of the connector.
#include "memory_stream.h"

#include <cstring>
#include <limits>
#include <new>

#include "toolkit_text.h"

namespace kvwin::soap {

InterfaceTable MemoryStream::Interfaces() {
    static constexpr InterfaceEntry kTable[] = {
        Entry<MemoryStream, IStream>(IID_IStream),
        Entry<MemoryStream, ISequentialStream, IStream>(IID_ISequentialStream),
        Entry<MemoryStream, IMessageContentType>(IID_IMessageContentType),
    };
    return kTable;
}

HRESULT CreateMemoryStream(ComObject<MemoryStream>** object) {
    *object = new (std::nothrow) ComObject<MemoryStream>(nullptr);
    if (!*object)
        return E_OUTOFMEMORY;
    (*object)->AddRef();
    return S_OK;
}

STDMETHODIMP MemoryStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    if (!pv && cb != 0)
        return STG_E_INVALIDPOINTER;
    const size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const size_t count = cb < left ? cb : left;
    if (count)
        std::memcpy(pv, bytes_.data() + position_, count);
    position_ += count;
    if (pcbRead)
        *pcbRead = static_cast<ULONG>(count);
    return count < cb ? S_FALSE : S_OK;
}

STDMETHODIMP MemoryStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
    if (pcbWritten)
        *pcbWritten = 0;
    if (!pv && cb != 0)
        return STG_E_INVALIDPOINTER;
    try {
        if (position_ > bytes_.size())
            bytes_.resize(position_, '\0');
        const size_t overwrite = std::min<size_t>(cb, bytes_.size() - position_);
        bytes_.replace(position_, overwrite, static_cast<const char*>(pv), cb);
    } catch (const std::exception&) {
        return STG_E_MEDIUMFULL;
    }
    position_ += cb;
    if (pcbWritten)
        *pcbWritten = cb;
    return S_OK;
}

STDMETHODIMP MemoryStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin,
                                ULARGE_INTEGER* plibNewPosition) {
    long long base = 0;
    switch (dwOrigin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<long long>(position_);
        break;
    case STREAM_SEEK_END:
        base = static_cast<long long>(bytes_.size());
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    const long long move = dlibMove.QuadPart;
    if ((move < 0 && base + move < 0) ||
        (move > 0 && base > std::numeric_limits<long long>::max() - move))
        return STG_E_INVALIDFUNCTION;
    position_ = static_cast<size_t>(base + move);
    if (plibNewPosition)
        plibNewPosition->QuadPart = position_;
    return S_OK;
}

STDMETHODIMP MemoryStream::SetSize(ULARGE_INTEGER libNewSize) {
    try {
        bytes_.resize(static_cast<size_t>(libNewSize.QuadPart), '\0');
    } catch (const std::exception&) {
        return STG_E_MEDIUMFULL;
    }
    return S_OK;
}

STDMETHODIMP MemoryStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) {
    return E_NOTIMPL;
}

STDMETHODIMP MemoryStream::Commit(DWORD) {
    return S_OK;
}

STDMETHODIMP MemoryStream::Revert() {
    return S_OK;
}

STDMETHODIMP MemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

STDMETHODIMP MemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

STDMETHODIMP MemoryStream::Stat(STATSTG* pstatstg, DWORD) {
    if (!pstatstg)
        return STG_E_INVALIDPOINTER;
    *pstatstg = STATSTG{};
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize.QuadPart = bytes_.size();
    return S_OK;
}

STDMETHODIMP MemoryStream::Clone(IStream** ppstm) {
    if (ppstm)
        *ppstm = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP MemoryStream::put_ContentType(BSTR contentType) {
    try {
        contentType_ = Utf8Of(ViewOf(contentType));
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace kvwin::soap
