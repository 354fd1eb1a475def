// The two-call value read, once for every caller.
#include <kvwin/reg_value.h>

namespace kvwin {

namespace {
// A value that grows this many times between the two calls is given up on.
constexpr int kAttempts = 8;
} // namespace

LSTATUS ReadRegValue(HKEY key, LPCSTR name, DWORD* type, std::string* data) {
    data->clear();
    DWORD size = 0;
    LSTATUS err = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    for (int attempt = 0; err == ERROR_SUCCESS; ++attempt) {
        if (attempt == kAttempts) {
            err = ERROR_MORE_DATA;
            break;
        }
        data->assign(size, '\0');
        err = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<LPBYTE>(data->data()),
                               &size);
        if (err == ERROR_SUCCESS) {
            data->resize(size);
            return ERROR_SUCCESS;
        }
        // The value grew since the size was asked; size is its new one.
        if (err == ERROR_MORE_DATA)
            err = ERROR_SUCCESS;
    }
    data->clear();
    return err;
}

} // namespace kvwin
