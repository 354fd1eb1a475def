// Reading a file as an ISequentialStream: the content of a file attachment
// while the message is written. The file is open while the stream lives.
#pragma once

#include "com_names.h"

#include <string>

namespace kvwin::soap {

class FileReadStream : public ISequentialStream {
  public:
    explicit FileReadStream(int descriptor) : descriptor_(descriptor) {}
    ~FileReadStream();
    static InterfaceTable Interfaces();
    static constexpr bool kRefusesAggregation = true;

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;

  private:
    int descriptor_;
};

// Opens path (backslashes taken as slashes) for reading: the stream and the
// file's size; HRESULT_FROM_WIN32 of the file error when it cannot be read.
HRESULT OpenFileStream(const std::string& path, ISequentialStream** stream, ULONGLONG* size);

} // namespace kvwin::soap
