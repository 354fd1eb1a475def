// The character types of COM: OLECHAR is a 16-bit unit (char16_t), and
// OLESTR makes a literal of them. Windows writes these as L"..."; wchar_t is
// 32 bits here, so the literals are u"...". Included by the COM headers.
#pragma once

#include "windef.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#define OLESTR(str) u##str
