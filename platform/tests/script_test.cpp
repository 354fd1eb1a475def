// `kvwin script`, run as a program against the test's machine store:
// syntax errors with their positions, the values and types of expressions,
// runtime errors handled and unhandled, and late-bound calls on the
// KvScript.Probe class, registered in the store as a component would be.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <kvtest/lines.h>
#include <kvtest/tool_run.h>

#include "com_fixture.h"
#include "machine_fixture.h"

namespace {

using kvtest::SplitLines;
using kvwin::test::MachineTest;
using kvwin::test::SetMachineString;

constexpr const char* kProbeClsid = "{6A1D2E3F-4B5C-4D6E-8F90-A1B2C3D4E5F6}";

using ScriptRun = kvtest::ToolRun;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScriptTest : public MachineTest {
  protected:
    std::string ScriptPath() const { return root() + "/test.vbs"; }

    // Runs the script from a file, or from standard input with `-`.
    ScriptRun Run(const std::string& script, bool fromStandardInput = false) {
        std::ofstream(ScriptPath(), std::ios::binary) << script;
        kvtest::ToolEnvironment environment;
        if (fromStandardInput)
            environment.inputFile = ScriptPath();
        return kvtest::RunTool({KVWIN_EXE, "script", fromStandardInput ? "-" : ScriptPath()},
                               environment);
    }

    // The error line for the script file at (line, column).
    std::string ErrorLine(int line, int column, const std::string& rest) const {
        return ScriptPath() + "(" + std::to_string(line) + ", " + std::to_string(column) + ") " +
               rest + "\n";
    }

    // Registers KvScript.Probe as its registration would: the ProgID's
    // CLSID and the class's InprocServer32.
    void RegisterProbe() {
        ASSERT_EQ(SetMachineString("SOFTWARE\\Classes\\KvScript.Probe\\CLSID", "", kProbeClsid),
                  ERROR_SUCCESS);
        ASSERT_EQ(SetMachineString(
                      (std::string("SOFTWARE\\Classes\\CLSID\\") + kProbeClsid + "\\InprocServer32")
                          .c_str(),
                      "", KVWIN_SCRIPT_PROBE),
                  ERROR_SUCCESS);
    }
};

TEST_F(ScriptTest, SyntaxErrorsNameTheirPositionAndRunNothing) {
    struct Row {
        std::string line;
        int column;
        std::string description;
        const char* code;
    };
    const std::string deep = "x = " + std::string(300, '(') + "1" + std::string(300, ')');
    const Row rows[] = {
        {"WScript.Echo \"open", 14, "Unterminated string constant", "0x800A0409"},
        {"x = ", 5, "Expected expression", "0x800A03FF"},
        {"x = (1", 7, "Expected ')'", "0x800A03EE"},
        {"x = CStr(1", 11, "Expected ')'", "0x800A03EE"},
        {"x = 1 2", 7, "Expected end of statement", "0x800A0401"},
        {"x = a.", 7, "Expected identifier", "0x800A03F2"},
        {"x = 1e999", 5, "Invalid number", "0x800A0407"},
        {"x = &H100000000", 5, "Invalid number", "0x800A0407"},
        {"x = 5 # 3", 7, "Invalid character", "0x800A0408"},
        {"x = 5 + 3", 7, "Expected end of statement", "0x800A0401"},
        {"  o.Method(1, 2)", 11, "Cannot use parentheses when calling a Sub", "0x800A0414"},
        {"Dim a, b, A", 11, "Name redefined", "0x800A0411"},
        {"Dim 5", 5, "Expected identifier", "0x800A03F2"},
        {"Set = 5", 5, "Expected identifier", "0x800A03F2"},
        {"Set x 5", 7, "Expected '='", "0x800A03F3"},
        {"If x Then", 1, "Syntax error", "0x800A03EA"},
        {"x = Not y", 5, "Expected expression", "0x800A03FF"},
        {"On Error Resume", 16, "Syntax error", "0x800A03EA"},
        {"On Error GoTo 1", 15, "Syntax error", "0x800A03EA"},
        {") = 1", 1, "Expected statement", "0x800A0400"},
        {deep, 205, "Out of stack space", "0x800A001C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.substr(0, 40));
        ScriptRun run = Run("WScript.Echo \"ran\"\n" + row.line + "\nWScript.Echo \"after\"\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, ErrorLine(2, row.column,
                                     std::string("Microsoft VBScript compilation error: ") +
                                         row.description + " (" + row.code + ")"));
    }
}

TEST_F(ScriptTest, CommentsSeparatorsAndContinuations) {
    const std::string script = "' a comment\r\n"
                               "Rem another one\r\n"
                               "a = 1 : b = 2 ' and a trailing one\r\n"
                               "\r\n"
                               "WScript.Echo a, _\r\n"
                               "    b\r\n"
                               "REM upper case\n"
                               "wscript.echo \"x\" & _  \n"
                               "  \"y\", \"'not a comment\", \"Rem neither\"\n"
                               "WScript.Echo\n"
                               "Remark = 3 : WScript.Echo Remark\n"
                               "ABC = 4 : WScript.Echo abc";
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 2\nxy 'not a comment Rem neither\n\n3\n4\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ScriptTest, ExpressionsPrintAsVBScriptPrintsThem) {
    struct Row {
        const char* expression;
        const char* printed;
    };
    const Row rows[] = {
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"\"", ""},
        {"TypeName(32767)", "Integer"},
        {"TypeName(32768)", "Long"},
        {"TypeName(2147483647)", "Long"},
        {"TypeName(2147483648)", "Double"},
        {"TypeName(-1)", "Integer"},
        {"TypeName(-32768)", "Long"},
        {"TypeName(-2147483648)", "Double"},
        {"TypeName(1.5)", "Double"},
        {"VarType(1) & VarType(70000) & VarType(\"a\") & VarType(Nothing)", "2389"},
        {"2147483648", "2147483648"},
        {"&H7FFF & \" \" & &HFFFF & \" \" & &h10000 & \" \" & &H80004005",
         "32767 -1 65536 -2147467259"},
        {"TypeName(&HFFFF) & TypeName(&H10000)", "IntegerLong"},
        {"\"a\"&\"b\"", "ab"},
        {"- -5", "5"},
        {"-(3)", "-3"},
        {"TypeName(-True)", "Integer"},
        {"-True", "1"},
        {"1.5", "1.5"},
        {"1e20", "1E+20"},
        {"True & \" \" & False", "True False"},
        {"\"a\" & 1 & True & Empty & Null & 2.5", "a1True2.5"},
        {"Null", "Null"},
        {"Empty", ""},
        {"TypeName(Null & Null)", "Null"},
        {"Null & \"x\"", "x"},
        {"TypeName(Empty) & TypeName(Null) & TypeName(Nothing)", "EmptyNullNothing"},
        {"undefinedVariable", ""},
        {"CStr(12) & TypeName(CStr(12))", "12String"},
        {"CStr(True)", "True"},
        {"CInt(2.5) & \" \" & CInt(3.5) & \" \" & CInt(-2.5) & \" \" & CInt(2.51)", "2 4 -2 3"},
        {"CInt(\"12\") & \" \" & CInt(True) & \" \" & CInt(Empty)", "12 -1 0"},
        {"CInt(32767.4) & \" \" & CInt(-32768.5)", "32767 -32768"},
        {"TypeName(CInt(1.2)) & TypeName(CLng(1))", "IntegerLong"},
        {"CLng(2147483647) & \" \" & CLng(-2147483648) & \" \" & CLng(1.5)",
         "2147483647 -2147483648 2"},
        {"CBool(1) & CBool(0) & CBool(\"false\") & CBool(\"TRUE\") & CBool(-0.5)",
         "TrueFalseFalseTrueTrue"},
        {"CDate(\"2024-02-29 13:04:05\")", "2024-02-29 13:04:05"},
        {"CDate(\"2024-02-29\")", "2024-02-29"},
        {"CDate(\"2024-2-9 7:05\")", "2024-02-09 07:05:00"},
        {"CDate(\"13:04:05\")", "13:04:05"},
        {"CDate(\"1899-12-30\")", "00:00:00"},
        {"CDate(\"1850-06-15 06:00:00\")", "1850-06-15 06:00:00"},
        {"CDate(\"9999-12-31 23:59:59\")", "9999-12-31 23:59:59"},
        {"TypeName(CDate(\"2000-01-01\"))", "Date"},
        {"CDate(36526.5)", "2000-01-01 12:00:00"},
        {"ChrW(65) & ChrW(233) & ChrW(8364)", "A\xC3\xA9\xE2\x82\xAC"},
        {"ChrW(55357) & ChrW(56832)", "\xF0\x9F\x98\x80"},
        {"ChrW(-1)", "\xEF\xBF\xBF"},
        {"\"<\" & ChrW(56832) & ChrW(55357) & \">\"", "<\xEF\xBF\xBD\xEF\xBF\xBD>"},
        {"\"<\xFF>\"", "<\xEF\xBF\xBD>"},
        {"Len(\"abc\") & Len(12345) & Len(\"\xC3\xA9\") & Len(ChrW(55357) & ChrW(56832))", "3512"},
        {"Len(Null)", "Null"},
        {"\"\xE2\x82\xAC \xF0\x9F\x98\x80\"", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"TypeName(KvReadFile(\"" /* filled below */ "\"))", ""},
    };
    std::string empty = root() + "/empty.bin";
    std::ofstream(empty, std::ios::binary).flush();
    std::string script;
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        std::string expression = row.expression;
        std::string printed = row.printed;
        if (expression.rfind("TypeName(KvReadFile", 0) == 0) {
            expression = "TypeName(KvReadFile(\"" + empty + "\"))";
            printed = "Byte()";
        }
        script += "WScript.Echo " + expression + "\n";
        expected.push_back(printed);
    }
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), expected.size()) << run.out;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(rows[i].expression);
        EXPECT_EQ(lines[i], expected[i]);
    }
}

TEST_F(ScriptTest, UnhandledRuntimeErrorsStopTheScriptWithTheirLine) {
    struct Row {
        std::string line;
        std::string message;
        int column = 4; // where the failing statement starts
    };
    const std::string runtime = "Microsoft VBScript runtime error: ";
    const Row rows[] = {
        {"x = CInt(40000)", runtime + "Overflow: 'CInt' (0x800A0006)"},
        {"x = CInt(-32768.51)", runtime + "Overflow: 'CInt' (0x800A0006)"},
        {"x = CLng(2147483647.5)", runtime + "Overflow: 'CLng' (0x800A0006)"},
        {"x = CInt(\"abc\")", runtime + "Type mismatch: 'CInt' (0x800A000D)"},
        {"x = CBool(\"maybe\")", runtime + "Type mismatch: 'CBool' (0x800A000D)"},
        {"x = CDate(\"2023-02-29\")", runtime + "Type mismatch: 'CDate' (0x800A000D)"},
        {"x = CDate(\"2023-01-01 24:00\")", runtime + "Type mismatch: 'CDate' (0x800A000D)"},
        {"x = CStr(Null)", runtime + "Invalid use of Null: 'CStr' (0x800A005E)"},
        {"x = ChrW(65536)", runtime + "Invalid procedure call or argument: 'ChrW' (0x800A0005)"},
        {"x = Len()", runtime + "Wrong number of arguments or invalid property assignment: 'Len' "
                                "(0x800A01C2)"},
        {"x = y.Prop", runtime + "Object required: 'y' (0x800A01A8)"},
        {"Set y = Nothing : y.Method", runtime + "Object variable not set: 'y' (0x800A005B)", 22},
        {"Set y = 5", runtime + "Object required: 'y' (0x800A01A8)"},
        {"x = Nothing", runtime + "Object variable not set (0x800A005B)"},
        {"y 1", runtime + "Type mismatch: 'y' (0x800A000D)"},
        {"x = Missing(1)", runtime + "Type mismatch: 'Missing' (0x800A000D)"},
        {"WScript.Echo KvReadFile(\"/no/such/file\")",
         runtime + "File not found: 'KvReadFile' (0x800A0035)"},
        {"WScript.Echo KvReadFile(\"" + root() + "\")",
         runtime + "Permission denied: 'KvReadFile' (0x800A0046)"},
        {"WScript.Echo \"\" & KvReadFile(\"" + ScriptPath() + "\")",
         runtime + "Type mismatch (0x800A000D)"},
        {"WScript.Sleep 1", runtime + "Object doesn't support this property or method: "
                                      "'WScript.Sleep' (0x800A01B6)"},
        {"Err.Raise 6", runtime + "Overflow (0x800A0006)"},
        {"Err.Raise 1000", runtime + "Unknown runtime error (0x800A03E8)"},
        {"Err.Raise -2147467259, \"My.Source\", \"my own text\"",
         "My.Source: my own text (0x80004005)"},
        {"Err = 1", runtime + "Illegal assignment: 'Err' (0x800A01F5)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        ScriptRun run =
            Run("WScript.Echo \"before\"\n   " + row.line + "\nWScript.Echo \"after\"\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "before\n");
        EXPECT_EQ(run.err, ErrorLine(2, row.column, row.message));
    }
}

TEST_F(ScriptTest, OnErrorResumeNextRecordsTheErrorInErr) {
    const std::string script = "On Error Resume Next\n"
                               "x = CInt(40000)\n"
                               "WScript.Echo Err.Number, Err.Description, Err.Source\n"
                               "x = 1\n"
                               "WScript.Echo \"still\", Err.Number, Err\n"
                               "Err.Clear\n"
                               "WScript.Echo Err.Number, \"[\" & Err.Description & \"]\"\n"
                               "Err.Raise -2147024809, \"Src\", \"Text\"\n"
                               "WScript.Echo Err.Number, Err.Source, Err.Description\n"
                               "WScript.Echo CStr(Null), \"skipped\"\n"
                               "WScript.Echo Err.Number\n"
                               "On Error GoTo 0\n"
                               "WScript.Echo Err.Number\n"
                               "y = CInt(40000)\n"
                               "WScript.Echo \"never\"\n";
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "6 Overflow Microsoft VBScript runtime error\n"
                       "still 6 6\n"
                       "0 []\n"
                       "-2147024809 Src Text\n"
                       "94\n"
                       "0\n");
    EXPECT_EQ(run.err,
              ErrorLine(14, 1, "Microsoft VBScript runtime error: Overflow: 'CInt' (0x800A0006)"));
}

TEST_F(ScriptTest, QuitEndsTheScriptWithItsStatus) {
    ScriptRun run = Run("WScript.Echo 1\nWScript.Quit 3\nWScript.Echo 2\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "1\n");
    EXPECT_EQ(Run("WScript.Quit\n").status, 0);
}

TEST_F(ScriptTest, StandardInputIsReadWhenTheFileIsADash) {
    ScriptRun run = Run("\xEF\xBB\xBFWScript.Echo \"from stdin\"\nx = CInt(99999)\n", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "from stdin\n");
    EXPECT_EQ(run.err, "<stdin>(2, 1) Microsoft VBScript runtime error: Overflow: 'CInt' "
                       "(0x800A0006)\n");
}

TEST_F(ScriptTest, AScriptThatCannotBeReadIsAnError) {
    struct Row {
        std::string file;
        const char* reason;
    };
    const Row rows[] = {
        {root() + "/missing.vbs", "No such file or directory"},
        {root(), "Is a directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const ScriptRun run = kvtest::RunTool({KVWIN_EXE, "script", row.file});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "ERROR: cannot read script '" + row.file + "': " + row.reason + "\n");
    }
}

TEST_F(ScriptTest, UnregisteredProgIdCannotBeCreated) {
    ScriptRun run = Run("On Error Resume Next\n"
                        "Set p = CreateObject(\"KvScript.Probe\")\n"
                        "WScript.Echo Err.Number, Err.Description, TypeName(p)\n"
                        "On Error GoTo 0\n"
                        "Set p = CreateObject(\"KvScript.Probe\")\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "-2147221164 ActiveX component can't create object Empty\n");
    EXPECT_EQ(run.err,
              ErrorLine(5, 1,
                        "Microsoft VBScript runtime error: ActiveX component can't create object: "
                        "'KvScript.Probe' (0x80040154)"));
}

TEST_F(ScriptTest, ArgumentsReachTheObjectWithTheirTypes) {
    RegisterProbe();
    // Each argument as the probe sees it: its VARTYPE (16396 is
    // VT_BYREF|VT_VARIANT, with the type it points at), then its value.
    struct Row {
        const char* call;
        const char* seen;
    };
    const Row rows[] = {
        {"p.Echo(a)", "16396>2:5"},
        {"p.Echo((a))", "2:5"},
        {"p.Echo(a & \"\")", "8:5"},
        {"p.Echo(never)", "16396>0:"},
        {"p.Echo(7, 70000, 2147483648, -1)", "2:7|3:70000|5:2147483648|2:-1"},
        {"p.Echo(\"s\", Null, Empty, s)", "8:s|1:|0:|16396>8:text"},
        {"p.Echo(\"\xC3\xA9\xF0\x9F\x98\x80\")", "8:\xC3\xA9\xF0\x9F\x98\x80"},
        {"p.Echo(CDate(\"2000-01-01\"))", "7:"},
        {"p.Echo(p.Echo(1), p)", "8:2:1|16396>9:object"},
        {"p.ECHO()", ""},
        {"p.Child.Echo(a)", "16396>2:5"},
    };
    std::string script = "Set p = CreateObject(\"KvScript.Probe\")\na = 5\ns = \"text\"\n";
    for (const Row& row : rows)
        script += std::string("WScript.Echo ") + row.call + "\n";
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), std::size(rows)) << run.out;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].call);
        if (std::string(rows[i].seen) == "7:")
            EXPECT_EQ(lines[i].substr(0, 2), "7:");
        else
            EXPECT_EQ(lines[i], rows[i].seen);
    }
}

TEST_F(ScriptTest, EachKindOfStatementInvokesWithItsFlags) {
    RegisterProbe();
    // LastCall: the flags, the argument count and the named arguments of
    // the probe's previous call.
    const std::string script = "Set p = CreateObject(\"KvScript.Probe\")\n"
                               "x = p.Echo()\n"
                               "WScript.Echo p.LastCall\n"
                               "p.Echo 1, 2\n"
                               "WScript.Echo p.LastCall\n"
                               "p.Echo (1), 2\n"
                               "WScript.Echo p.LastCall\n"
                               "Call p.Echo(1)\n"
                               "WScript.Echo p.LastCall\n"
                               "p.Value = 5\n"
                               "WScript.Echo p.LastCall\n"
                               "p.Item(2) = \"two\"\n"
                               "WScript.Echo p.LastCall, p.Item(2), TypeName(p.Item(3))\n"
                               "Set p.Value = p.Child\n"
                               "WScript.Echo p.LastCall\n"
                               "p.Value = \"default\"\n"
                               "WScript.Echo p, \"<\" & p & \">\", Len(p)\n"
                               "y = p\n"
                               "WScript.Echo TypeName(y), y\n"
                               "Set z = p\n"
                               "WScript.Echo TypeName(z), z.Value\n";
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3 0\n"
                       "1 2\n"
                       "1 2\n"
                       "1 1\n"
                       "4 1 -3\n"
                       "4 2 -3 two Empty\n"
                       "8 1 -3\n"
                       "default <default> 7\n"
                       "String default\n"
                       "Object default\n");
}

TEST_F(ScriptTest, VariablesArePassedByReferenceAndParenthesesMakeAValue) {
    RegisterProbe();
    const std::string script = "Set p = CreateObject(\"KvScript.Probe\")\n"
                               "n = 41\n"
                               "WScript.Echo p.Increment(n), n\n"
                               "WScript.Echo p.Increment((n)), n\n"
                               "p.Increment n\n"
                               "WScript.Echo n\n"
                               "p.Increment (n)\n"
                               "WScript.Echo n\n"
                               "Call p.Increment(n)\n"
                               "WScript.Echo n, TypeName(n)\n"
                               "p.Increment fresh\n"
                               "WScript.Echo fresh\n";
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "byref 42\nbyval 42\n43\n43\n44 Long\n1\n");
}

TEST_F(ScriptTest, FailuresOfTheObjectReachErr) {
    RegisterProbe();
    const std::string script = "Set p = CreateObject(\"KvScript.Probe\")\n"
                               "On Error Resume Next\n"
                               "p.Fail -2147467259, \"failed with error info\"\n"
                               "WScript.Echo Err.Number; Err.Source; Err.Description\n"
                               "Err.Clear\n"
                               "x = p.Raise(-2147024809, \"raised as an exception\")\n"
                               "WScript.Echo Err.Number; Err.Source; Err.Description\n"
                               "Err.Clear\n"
                               "x = p.NoSuchMember\n"
                               "WScript.Echo Err.Number; Err.Source; Err.Description\n"
                               "Err.Clear\n"
                               "p.Fail 0, \"left behind by a call that succeeded\"\n"
                               "WScript.Echo Err.Number\n"
                               "p.Increment\n"
                               "WScript.Echo Err.Number; Err.Source; Err.Description\n"
                               "Err.Clear\n"
                               "x = p.ByteCount(\"not bytes\")\n"
                               "WScript.Echo Err.Number; Err.Description\n"
                               "On Error GoTo 0\n"
                               "p.Fail -2147467259, \"unhandled\"\n"
                               "WScript.Echo \"never\"\n";
    std::string written = script;
    // Echo's arguments are separated by commas; ';' above keeps the rows
    // readable and is turned into the separator here.
    for (char& c : written) {
        if (c == ';')
            c = ',';
    }
    ScriptRun run = Run(written);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out,
        "-2147467259 KvScript.Probe failed with error info\n"
        "-2147024809 KvScript.Probe raised as an exception\n"
        "438 Microsoft VBScript runtime error Object doesn't support this property or method\n"
        "0\n"
        "-2147352562 Microsoft VBScript runtime error Wrong number of arguments or invalid "
        "property assignment\n"
        "-2147352571 Type mismatch\n");
    EXPECT_EQ(run.err, ErrorLine(20, 1, "KvScript.Probe: unhandled (0x80004005)"));
}

TEST_F(ScriptTest, UnhandledMemberErrorsNameTheMember) {
    RegisterProbe();
    ScriptRun run = Run("Set p = CreateObject(\"KvScript.Probe\")\nWScript.Echo p.Child.Nope(1)\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ErrorLine(2, 1,
                                 "Microsoft VBScript runtime error: Object doesn't support this "
                                 "property or method: 'p.Child.Nope' (0x800A01B6)"));
}

TEST_F(ScriptTest, KvReadFileGivesTheFileAsAByteArray) {
    RegisterProbe();
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    std::string big(200000, '\x01');
    std::ofstream(root() + "/all.bin", std::ios::binary) << bytes;
    std::ofstream(root() + "/big.bin", std::ios::binary) << big;
    std::ofstream(root() + "/empty.bin", std::ios::binary).flush();
    std::string windowsPath = root() + "/all.bin";
    for (char& c : windowsPath) {
        if (c == '/')
            c = '\\';
    }
    const std::string script = "Set p = CreateObject(\"KvScript.Probe\")\n"
                               "WScript.Echo p.ByteCount(KvReadFile(\"" +
                               root() +
                               "/all.bin\"))\n"
                               "b = KvReadFile(\"" +
                               windowsPath +
                               "\")\n"
                               "WScript.Echo TypeName(b), p.ByteCount(b)\n"
                               "WScript.Echo p.ByteCount(KvReadFile(\"" +
                               root() +
                               "/big.bin\"))\n"
                               "WScript.Echo p.ByteCount(KvReadFile(\"" +
                               root() + "/empty.bin\"))\n";
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "256 bytes from 0, sum 32640\n"
                       "Byte() 256 bytes from 0, sum 32640\n"
                       "200000 bytes from 0, sum 200000\n"
                       "0 bytes from 0, sum 0\n");
}

TEST_F(ScriptTest, ObjectsAreReleasedWhenDroppedAndAtTheEnd) {
    RegisterProbe();
    std::string log = root() + "/released.txt";
    setenv("KV_PROBE_LOG", log.c_str(), 1);
    const std::string script = "Set a = CreateObject(\"KvScript.Probe\")\n"
                               "Set b = a.Child\n"
                               "WScript.Echo a.Live\n"
                               "Set b = Nothing\n"
                               "WScript.Echo a.Live\n"
                               "Set c = a.Child\n"
                               "Set c = a.Child\n"
                               "WScript.Echo a.Live\n"
                               "WScript.Echo a.Child.Live, a.Live\n"
                               "Set d = c\n"
                               "Set c = Nothing\n"
                               "WScript.Echo a.Live, TypeName(c), TypeName(d)\n";
    ScriptRun run = Run(script);
    unsetenv("KV_PROBE_LOG");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2\n1\n2\n3 2\n2 Nothing Object\n");
    // a, b, both c and the temporary child: every one released by the end.
    EXPECT_EQ(Slurp(log), "released\nreleased\nreleased\nreleased\nreleased\n");
}

// The framework's probe component, registered as an installer would (its
// ProgID through CurVer): the dispatch engine's coercions, VARIANT*
// parameters and error records, as a page's script meets them.
TEST_F(ScriptTest, FrameworkComponentIsDrivenThroughItsDescription) {
    kvwin::test::RegisterProbeByHand(KVWIN_TEST_PROBE);
    std::string file = root() + "/five.bin";
    std::ofstream(file, std::ios::binary) << "12345";
    const std::string script = "Set p = CreateObject(\"KvTest.Probe\")\n"
                               "WScript.Echo p.Add(2, 40000)\n"
                               "a = 2 : b = \"40\"\n"
                               "WScript.Echo p.Add(a, b), a, b\n"
                               "WScript.Echo p.Greeting\n"
                               "p.Greeting = \"hi \" & ChrW(233)\n"
                               "WScript.Echo p.Greeting\n"
                               "WScript.Echo p.Describe(a), p.Describe((b)), p.Describe(Null)\n"
                               "n = CLng(21)\n"
                               "WScript.Echo p.Measure(n), n\n"
                               "WScript.Echo p.Measure((n)), n\n"
                               "bytes = KvReadFile(\"" +
                               file +
                               "\")\n"
                               "WScript.Echo p.Measure(bytes), p.Measure(KvReadFile(\"" +
                               file +
                               "\"))\n"
                               "WScript.Echo p.Item(\"k\"), TypeName(p.Item(\"empty\"))\n"
                               "WScript.Echo p.Scale(a, 1.5), p.Show(True, CDate(\"1900-01-01\"))\n"
                               "On Error Resume Next\n"
                               "p.Fail \"it failed\", -2147024809\n"
                               "WScript.Echo Err.Number, Err.Source, Err.Description\n"
                               "Err.Clear\n"
                               "x = p.Add(\"x\", 1)\n"
                               "WScript.Echo Err.Number, Err.Description\n"
                               "Err.Clear\n"
                               "x = p.Add(1)\n"
                               "WScript.Echo Err.Number\n"
                               "Err.Clear\n"
                               "p.Nope\n"
                               "WScript.Echo Err.Number\n";
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "40002\n"
                       "42 2 40\n"
                       "hello\n"
                       "hi \xC3\xA9\n"
                       "2 8:40 1\n"
                       "-1 42\n"
                       "-1 42\n"
                       "5 5\n"
                       "value of k Empty\n"
                       "3 True 2\n"
                       "-2147024809 KvTest.Probe it failed\n"
                       "-2147352571 Type mismatch\n"
                       "-2147352562\n"
                       "438\n");
}

// The administrator's round: register a component, try it, unregister it.
TEST_F(ScriptTest, RegisteredWithRegsvrAndGoneAfterUnregistering) {
    auto regsvr = [](std::vector<std::string> options) {
        options.insert(options.begin(), {KVWIN_EXE, "regsvr"});
        options.push_back(KVWIN_TEST_PROBE);
        return kvtest::RunTool(options).status;
    };
    const std::string script = "Set p = CreateObject(\"KvTest.Probe\")\n"
                               "WScript.Echo p.Add(1, 2)\n";
    ASSERT_EQ(regsvr({}), 0);
    ScriptRun run = Run(script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3\n");
    ASSERT_EQ(regsvr({"/u"}), 0);
    run = Run(script);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, ErrorLine(1, 1,
                                 "Microsoft VBScript runtime error: ActiveX component can't create "
                                 "object: 'KvTest.Probe' (0x80040154)"));
}

} // namespace
