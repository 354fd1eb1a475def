// Runs a parsed script: variables, the Err object, On Error, the host's
// WScript.Echo and WScript.Quit, built-in functions, and late-bound calls
// on objects through IDispatch (GetIDsOfNames, then Invoke).
#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "script_error.h"
#include "syntax.h"
#include "variant.h"

namespace kvwin::script {

class Interpreter {
  public:
    // Echo writes its lines, UTF-8, to `output`.
    explicit Interpreter(std::FILE* output) : output_(output) {}
    ~Interpreter() { ReleaseVariables(); }
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    enum class Outcome { Finished, Quit, Failed };

    // Runs every statement. Failed: `error` holds the unhandled error, with
    // the position of its statement. Quit: `quitCode` holds WScript.Quit's.
    Outcome Run(const Program& program, ScriptError* error, int* quitCode);

    // Clears every variable, releasing the objects they hold.
    void ReleaseVariables();

  private:
    struct ErrState {
        HRESULT code = S_OK;
        std::string source;
        std::string description;
    };

    void Execute(const Statement& statement);
    void Assign(const Expression& target, Variant value);
    void SetObject(const Expression& target, Variant value);
    void CallStatement(const Statement& statement);
    void HostCall(const std::string& member, const std::vector<ExpressionPtr>& arguments);
    void ErrCall(const std::string& member, const std::vector<ExpressionPtr>& arguments);

    Variant Evaluate(const Expression& expression);
    Variant EvaluateName(const Expression& expression);
    Variant EvaluateMember(const Expression& expression);
    Variant EvaluateConcat(const Expression& expression);
    Variant Negate(Variant value);
    Variant CallBuiltin(const Expression& call, const std::vector<ExpressionPtr>& arguments);
    Variant ErrProperty(const std::string& member);

    // An object's default value in place of the object; other values as they are.
    Variant Scalar(Variant value);
    // The object that `value` holds, or Object required / Object variable
    // not set. An IUnknown in `value` is replaced by its IDispatch.
    IDispatch* ObjectOf(Variant& value, const std::string& culprit);

    // Late-bound calls. Variables among the arguments go by reference,
    // everything else by value.
    void BuildArguments(const std::vector<ExpressionPtr>& arguments, ArgumentArray* array);
    DISPID MemberId(IDispatch* object, const std::string& name, const std::string& culprit);
    Variant Invoke(IDispatch* object, DISPID member, WORD flags, ArgumentArray* arguments, bool put,
                   const std::string& culprit);
    Variant CallMember(IDispatch* object, DISPID member, WORD flags,
                       const std::vector<ExpressionPtr>& arguments, const std::string& culprit);
    void PutMember(IDispatch* object, DISPID member, WORD flags,
                   const std::vector<ExpressionPtr>& indexes, Variant value,
                   const std::string& culprit);

    bool IsVariableReference(const Expression& expression) const;
    Variant& Variable(const std::string& name);

    std::FILE* output_;
    std::unordered_map<std::string, Variant> variables_;
    ErrState err_;
    bool resumeNext_ = false;
};

} // namespace kvwin::script
