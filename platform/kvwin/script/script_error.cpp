// VBScript's error texts and the mapping between HRESULTs and Err.Number.
#include "script_error.h"

#include <cstdint>

namespace kvwin::script {
namespace {

constexpr uint32_t kFacilityControlErrors = 0x800A0000u;

struct ErrorText {
    HRESULT code;
    const char* text;
};

// HRESULTs of COM calls that VBScript describes in its own words.
constexpr ErrorText kCallErrorTexts[] = {
    {DISP_E_MEMBERNOTFOUND, "Object doesn't support this property or method"},
    {DISP_E_UNKNOWNNAME, "Object doesn't support this property or method"},
    {DISP_E_TYPEMISMATCH, "Type mismatch"},
    {DISP_E_BADPARAMCOUNT, "Wrong number of arguments or invalid property assignment"},
    {DISP_E_PARAMNOTOPTIONAL, "Argument not optional"},
    {DISP_E_PARAMNOTFOUND, "Type mismatch"},
    {DISP_E_OVERFLOW, "Overflow"},
    {DISP_E_BADINDEX, "Subscript out of range"},
    {DISP_E_DIVBYZERO, "Division by zero"},
    {DISP_E_NONAMEDARGS, "Object doesn't support named arguments"},
    {DISP_E_BADVARTYPE, "Variable uses an Automation type not supported in VBScript"},
    {REGDB_E_CLASSNOTREG, "ActiveX component can't create object"},
    {CO_E_CLASSSTRING, "ActiveX component can't create object"},
    {CO_E_DLLNOTFOUND, "ActiveX component can't create object"},
    {CO_E_ERRORINDLL, "ActiveX component can't create object"},
    {E_NOINTERFACE, "Object doesn't support this property or method"},
    {E_NOTIMPL, "Not implemented"},
    {E_OUTOFMEMORY, "Out of memory"},
    {E_INVALIDARG, "Invalid procedure call or argument"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_POINTER, "Invalid pointer"},
    {E_ACCESSDENIED, "Permission denied"},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called"},
};

struct NumberText {
    int number;
    const char* text;
};

constexpr NumberText kVbsErrorTexts[] = {
    {kVbsInvalidCall, "Invalid procedure call or argument"},
    {kVbsOverflow, "Overflow"},
    {kVbsOutOfMemory, "Out of memory"},
    {kVbsSubscriptOutOfRange, "Subscript out of range"},
    {11, "Division by zero"},
    {kVbsTypeMismatch, "Type mismatch"},
    {kVbsOutOfStackSpace, "Out of stack space"},
    {kVbsFileNotFound, "File not found"},
    {kVbsDeviceIoError, "Device I/O error"},
    {kVbsPermissionDenied, "Permission denied"},
    {kVbsPathNotFound, "Path not found"},
    {kVbsObjectNotSet, "Object variable not set"},
    {kVbsInvalidUseOfNull, "Invalid use of Null"},
    {kVbsObjectRequired, "Object required"},
    {kVbsCannotCreateObject, "ActiveX component can't create object"},
    {kVbsNoSuchMember, "Object doesn't support this property or method"},
    {kVbsArgumentNotOptional, "Argument not optional"},
    {kVbsWrongArgumentCount, "Wrong number of arguments or invalid property assignment"},
    {kVbsIllegalAssignment, "Illegal assignment"},
    {kVbsSyntaxError, "Syntax error"},
    {kVbsExpectedOpenParen, "Expected '('"},
    {kVbsExpectedCloseParen, "Expected ')'"},
    {kVbsExpectedIdentifier, "Expected identifier"},
    {kVbsExpectedEquals, "Expected '='"},
    {kVbsExpectedExpression, "Expected expression"},
    {kVbsExpectedStatement, "Expected statement"},
    {kVbsExpectedEndOfStatement, "Expected end of statement"},
    {kVbsInvalidNumber, "Invalid number"},
    {kVbsInvalidCharacter, "Invalid character"},
    {kVbsUnterminatedString, "Unterminated string constant"},
    {kVbsNameRedefined, "Name redefined"},
    {kVbsParenthesesOnSubCall, "Cannot use parentheses when calling a Sub"},
};

bool IsVbsCode(HRESULT code) {
    return (static_cast<uint32_t>(code) & 0xFFFF0000u) == kFacilityControlErrors;
}

} // namespace

HRESULT VbsHresult(int number) {
    return static_cast<HRESULT>(kFacilityControlErrors | (static_cast<uint32_t>(number) & 0xFFFFu));
}

std::string VbsErrorText(HRESULT code) {
    if (IsVbsCode(code)) {
        int number = static_cast<int>(static_cast<uint32_t>(code) & 0xFFFFu);
        for (const NumberText& entry : kVbsErrorTexts) {
            if (entry.number == number)
                return entry.text;
        }
    }
    for (const ErrorText& entry : kCallErrorTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return "Unknown runtime error";
}

LONG ErrNumberOf(HRESULT code) {
    if (IsVbsCode(code))
        return static_cast<LONG>(static_cast<uint32_t>(code) & 0xFFFFu);
    return code;
}

HRESULT HresultOfErrNumber(LONG number) {
    if (number > 0 && number <= 0xFFFF)
        return VbsHresult(static_cast<int>(number));
    return number;
}

ScriptError CompilationError(int number, Position position) {
    ScriptError error;
    error.code = VbsHresult(number);
    error.source = kCompilationErrorSource;
    error.description = VbsErrorText(error.code);
    error.position = position;
    return error;
}

ScriptError RuntimeError(int number, const std::string& culprit) {
    ScriptError error;
    error.code = VbsHresult(number);
    error.source = kRuntimeErrorSource;
    error.description = VbsErrorText(error.code);
    if (!culprit.empty())
        error.detail = ": '" + culprit + "'";
    return error;
}

ScriptError CallError(HRESULT code, const std::string& culprit) {
    ScriptError error;
    error.code = code;
    error.source = kRuntimeErrorSource;
    error.description = VbsErrorText(code);
    if (!culprit.empty())
        error.detail = ": '" + culprit + "'";
    return error;
}

} // namespace kvwin::script
