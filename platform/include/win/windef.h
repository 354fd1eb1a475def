// Basic Windows data types with their Windows sizes (LONG and DWORD are 32 bits
// on Windows, also in 64-bit code).
//
// unixODBC's sqltypes.h defines its own versions of many of these names unless
// ALREADY_HAVE_WINDOWS_TYPE is set; we set it here and supply every name it
// would otherwise have supplied, so that this header and the ODBC headers can
// be included together in any order after this one.
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef ALREADY_HAVE_WINDOWS_TYPE
#define ALREADY_HAVE_WINDOWS_TYPE 1
#endif

#define WINAPI
#define CALLBACK
#define FAR
#define NEAR
#define SQL_API
#define STDMETHODCALLTYPE
#define WINAPIV

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef int BOOL;
typedef char CHAR;
typedef char TCHAR;
typedef unsigned char BYTE;
typedef unsigned char UCHAR;
typedef signed char SCHAR;
typedef SCHAR SQLSCHAR;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char16_t WCHAR;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* PLONG;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* PCWSTR;
typedef ULONG* PULONG;
typedef DWORD ACCESS_MASK;
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef LONG HRESULT;
typedef WORD LANGID;

// Handles are opaque pointers, as on Windows.
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE HWND;
typedef HANDLE HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HANDLE HLOCAL;

// An export found by GetProcAddress, to be cast to its real type.
typedef INT_PTR(WINAPI* FARPROC)(void);

// The remaining names that sqltypes.h expects from a Windows environment.
typedef int SDWORD;
typedef unsigned int UDWORD;
typedef signed short int SWORD;
typedef unsigned short int UWORD;
typedef signed long SLONG;
typedef signed short SSHORT;
typedef double SDOUBLE;
typedef double LDOUBLE;
typedef float SFLOAT;
typedef void* PTR;
typedef signed short RETCODE;
typedef void* SQLHWND;

#define MAX_PATH 260
