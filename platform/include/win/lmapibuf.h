// The buffers that network management calls hand out.
#pragma once

#include "lmerr.h"
#include "windef.h"

extern "C" {
NET_API_STATUS WINAPI NetApiBufferAllocate(DWORD ByteCount, LPVOID* Buffer);
NET_API_STATUS WINAPI NetApiBufferFree(LPVOID Buffer);
}
