// Conversion between code-page text and 16-bit text.
#pragma once

#include "windef.h"
#include "winnls.h"

extern "C" {
// As on Windows: a length of -1 takes the text up to and including its
// terminator; an output length of 0 asks for the length needed. 0 on
// failure, with ERROR_INVALID_PARAMETER for an unknown code page,
// ERROR_INSUFFICIENT_BUFFER for a short buffer and
// ERROR_NO_UNICODE_TRANSLATION for invalid input under MB_ERR_INVALID_CHARS.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);
}
