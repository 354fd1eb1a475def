// The built-in functions. Each takes its evaluated arguments and returns
// the result or throws ScriptFailure with VBScript's error.
#include "builtins.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <kvwin/host_path.h>
#include <objbase.h>

#include "conversions.h"
#include <kvwin/ascii.h>

namespace kvwin::script {
namespace {

Variant CallCStr(std::vector<Variant>& arguments) {
    return StringValue(TextOf(*arguments[0].get(), "CStr"));
}

Variant CallCInt(std::vector<Variant>& arguments) {
    return IntegerValue(IntegerOf(*arguments[0].get(), "CInt"));
}

Variant CallCLng(std::vector<Variant>& arguments) {
    return LongValue(LongOf(*arguments[0].get(), "CLng"));
}

Variant CallCBool(std::vector<Variant>& arguments) {
    return BooleanValue(BooleanOf(*arguments[0].get(), "CBool"));
}

Variant CallCDate(std::vector<Variant>& arguments) {
    return DateValue(DateOf(*arguments[0].get(), "CDate"));
}

Variant CallChrW(std::vector<Variant>& arguments) {
    LONG code = LongOf(*arguments[0].get(), "ChrW");
    if (code < -32768 || code > 65535)
        throw ScriptFailure{RuntimeError(kVbsInvalidCall, "ChrW")};
    char16_t unit = static_cast<char16_t>(code & 0xFFFF);
    return StringValue(std::u16string_view(&unit, 1));
}

Variant CallLen(std::vector<Variant>& arguments) {
    if (arguments[0].type() == VT_NULL)
        return NullValue();
    return LongValue(static_cast<LONG>(TextOf(*arguments[0].get(), "Len").size()));
}

Variant CallTypeName(std::vector<Variant>& arguments) {
    std::string name = TypeNameOf(*arguments[0].get());
    return StringValue(Utf8ToUtf16(name));
}

Variant CallVarType(std::vector<Variant>& arguments) {
    const VARIANT* value = arguments[0].get();
    if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal != nullptr)
        value = value->pvarVal;
    VARTYPE type = value->vt & ~VT_BYREF;
    if (type == VT_DISPATCH || type == VT_UNKNOWN)
        type = VT_DISPATCH;
    return IntegerValue(static_cast<SHORT>(type));
}

// CreateObject(ProgID): the class through CLSIDFromProgID and an object of
// it through CoCreateInstance, asked for IDispatch.
Variant CallCreateObject(std::vector<Variant>& arguments) {
    std::u16string progId = TextOf(*arguments[0].get(), "CreateObject");
    std::string culprit = Utf16ToUtf8(progId);
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
    // A ProgID that names no registered class is reported as such.
    if (hr == CO_E_CLASSSTRING)
        hr = REGDB_E_CLASSNOTREG;
    IDispatch* object = nullptr;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&object));
    if (FAILED(hr) || object == nullptr) {
        ScriptError error = CallError(FAILED(hr) ? hr : E_NOINTERFACE, culprit);
        error.description = VbsErrorText(VbsHresult(kVbsCannotCreateObject));
        throw ScriptFailure{error};
    }
    Variant value;
    value.get()->vt = VT_DISPATCH;
    value.get()->pdispVal = object;
    return value;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void ThrowFileError(int error) {
    int number = kVbsDeviceIoError;
    if (error == ENOENT)
        number = kVbsFileNotFound;
    else if (error == ENOTDIR)
        number = kVbsPathNotFound;
    else if (error == EACCES || error == EPERM || error == EISDIR)
        number = kVbsPermissionDenied;
    throw ScriptFailure{RuntimeError(number, "KvReadFile")};
}

// KvReadFile(path): the file's bytes as a one-dimensional byte array from 0.
Variant CallKvReadFile(std::vector<Variant>& arguments) {
    std::string path = ToHostPath(Utf16ToUtf8(TextOf(*arguments[0].get(), "KvReadFile")).c_str());
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        ThrowFileError(errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        size_t count = std::fread(buffer, 1, sizeof(buffer), file.get());
        bytes.append(buffer, count);
        if (count < sizeof(buffer))
            break;
    }
    if (std::ferror(file.get()))
        ThrowFileError(errno == 0 ? EIO : errno);
    if (bytes.size() > 0x7FFFFFFFu)
        throw ScriptFailure{RuntimeError(kVbsOutOfMemory, "KvReadFile")};
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (array == nullptr)
        throw ScriptFailure{RuntimeError(kVbsOutOfMemory, "KvReadFile")};
    Variant value;
    value.get()->vt = VT_ARRAY | VT_UI1;
    value.get()->parray = array;
    if (!bytes.empty()) {
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(array, &data)))
            throw ScriptFailure{RuntimeError(kVbsOutOfMemory, "KvReadFile")};
        std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(array);
    }
    return value;
}

constexpr Builtin kBuiltins[] = {
    {"CStr", 1, 1, true, CallCStr},
    {"CInt", 1, 1, true, CallCInt},
    {"CLng", 1, 1, true, CallCLng},
    {"CBool", 1, 1, true, CallCBool},
    {"CDate", 1, 1, true, CallCDate},
    {"ChrW", 1, 1, true, CallChrW},
    {"Len", 1, 1, true, CallLen},
    {"TypeName", 1, 1, false, CallTypeName},
    {"VarType", 1, 1, false, CallVarType},
    {"CreateObject", 1, 1, true, CallCreateObject},
    {"KvReadFile", 1, 1, true, CallKvReadFile},
};

} // namespace

const Builtin* FindBuiltin(std::string_view name) {
    for (const Builtin& builtin : kBuiltins) {
        if (EqualsIgnoringAsciiCase(builtin.name, name))
            return &builtin;
    }
    return nullptr;
}

} // namespace kvwin::script
