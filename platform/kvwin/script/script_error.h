// Errors of the script host: where they happened, their HRESULT, source and
// description, as Err and the unhandled-error line report them. The
// interpreter's own errors carry VBScript's numbers in FACILITY_CONTROL
// (0x800A0000 | number), which is also how Err.Number shows them: the bare
// number for such codes, every other HRESULT as a signed 32-bit number.
#pragma once

#include <string>

#include <windef.h>
#include <winerror.h>

namespace kvwin::script {

struct Position {
    int line = 0;
    int column = 0;
};

inline constexpr const char* kCompilationErrorSource = "Microsoft VBScript compilation error";
inline constexpr const char* kRuntimeErrorSource = "Microsoft VBScript runtime error";

// VBScript's error numbers, compilation and runtime.
enum VbsError : int {
    kVbsInvalidCall = 5,
    kVbsOverflow = 6,
    kVbsOutOfMemory = 7,
    kVbsSubscriptOutOfRange = 9,
    kVbsTypeMismatch = 13,
    kVbsOutOfStackSpace = 28,
    kVbsFileNotFound = 53,
    kVbsDeviceIoError = 57,
    kVbsPermissionDenied = 70,
    kVbsPathNotFound = 76,
    kVbsObjectNotSet = 91,
    kVbsInvalidUseOfNull = 94,
    kVbsObjectRequired = 424,
    kVbsCannotCreateObject = 429,
    kVbsNoSuchMember = 438,
    kVbsArgumentNotOptional = 449,
    kVbsWrongArgumentCount = 450,
    kVbsIllegalAssignment = 501,
    kVbsSyntaxError = 1002,
    kVbsExpectedOpenParen = 1005,
    kVbsExpectedCloseParen = 1006,
    kVbsExpectedIdentifier = 1010,
    kVbsExpectedEquals = 1011,
    kVbsExpectedExpression = 1023,
    kVbsExpectedStatement = 1024,
    kVbsExpectedEndOfStatement = 1025,
    kVbsInvalidNumber = 1031,
    kVbsInvalidCharacter = 1032,
    kVbsUnterminatedString = 1033,
    kVbsNameRedefined = 1041,
    kVbsParenthesesOnSubCall = 1044,
};

struct ScriptError {
    HRESULT code = S_OK;
    std::string source;
    std::string description;
    // What the unhandled-error line adds after the description, such as
    // ": 'CInt'"; never part of Err.Description.
    std::string detail;
    Position position;
};

// VBScript's HRESULT for one of its error numbers.
HRESULT VbsHresult(int number);
// The text VBScript gives for an error number or for an HRESULT that a
// call returned; "Unknown runtime error" when it has none.
std::string VbsErrorText(HRESULT code);
// Err.Number for an HRESULT.
LONG ErrNumberOf(HRESULT code);
// The HRESULT that Err.Raise makes of a number (the reverse of ErrNumberOf).
HRESULT HresultOfErrNumber(LONG number);

// How the interpreter's own code carries an error up to the statement that
// failed; it never leaves the interpreter.
struct ScriptFailure {
    ScriptError error;
};

ScriptError CompilationError(int number, Position position);
// A runtime error of the interpreter; detail names the culprit ("x", "CInt").
ScriptError RuntimeError(int number, const std::string& culprit = "");
// A runtime error for an HRESULT that a COM call gave without error info.
ScriptError CallError(HRESULT code, const std::string& culprit = "");

} // namespace kvwin::script
