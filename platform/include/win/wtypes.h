// The basic automation types: 16-bit text, automation strings, dates,
// currency and the variant type codes.
//
// OLECHAR is 16 bits, as on Windows; wchar_t is 32 bits here and never
// crosses a COM boundary. Literals are written OLESTR("text"), a u"" literal.
#pragma once

#include "windef.h"
#include "winnt.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
#ifndef OLESTR
#define OLESTR(str) u##str
#endif

// An automation string points just past a 4-byte length prefix (the length
// in bytes, without the terminator) and ends with a 16-bit NUL. It may hold
// NULs of its own; a null BSTR reads as the empty string.
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// Days since 30 December 1899; the fraction is the time of day.
typedef double DATE;
typedef float FLOAT;
typedef double DOUBLE;
typedef LONG SCODE;

// Currency: a 64-bit integer scaled by 10,000.
struct CY {
    LONGLONG int64;
};

typedef unsigned short VARTYPE;
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};
