// The statement loop and the evaluation of expressions. Errors travel as
// ScriptFailure from wherever they arise to the statement loop, which
// either records them in Err (On Error Resume Next) or stops the script.
#include "interpreter.h"

#include <cstdint>
#include <new>

#include <objbase.h>

#include "builtins.h"
#include "conversions.h"
#include <kvwin/ascii.h>

namespace kvwin::script {
namespace {

struct QuitRequest {
    int code;
};

// Owns one reference to an interface pointer.
template <typename T> class Ref {
  public:
    Ref() = default;
    explicit Ref(T* pointer) : pointer_(pointer) {}
    ~Ref() {
        if (pointer_ != nullptr)
            pointer_->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return pointer_; }
    T** out() { return &pointer_; }

  private:
    T* pointer_ = nullptr;
};

std::string BstrToUtf8(BSTR text) {
    if (text == nullptr)
        return std::string();
    return Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
}

bool IsRoot(const Expression& expression, const char* name) {
    return expression.kind == ExpressionKind::Name && !expression.hasArguments &&
           EqualsIgnoringAsciiCase(expression.name, name);
}

bool IsObjectType(VARTYPE type) {
    return type == VT_DISPATCH || type == VT_UNKNOWN;
}

// The error of a call that failed with DISP_E_EXCEPTION.
ScriptError ExceptionError(EXCEPINFO* info) {
    if (info->pfnDeferredFillIn != nullptr)
        info->pfnDeferredFillIn(info);
    ScriptError error;
    if (FAILED(info->scode))
        error.code = info->scode;
    else if (info->wCode != 0)
        error.code = VbsHresult(info->wCode);
    else
        error.code = DISP_E_EXCEPTION;
    error.source = BstrToUtf8(info->bstrSource);
    error.description = BstrToUtf8(info->bstrDescription);
    if (error.source.empty())
        error.source = kRuntimeErrorSource;
    if (error.description.empty())
        error.description = VbsErrorText(error.code);
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    return error;
}

// The error of a call that failed otherwise: the thread's error info when
// the callee set one, VBScript's text for the HRESULT when not.
ScriptError FailedCallError(HRESULT hr, const std::string& culprit) {
    Ref<IErrorInfo> info;
    if (GetErrorInfo(0, info.out()) != S_OK || info.get() == nullptr)
        return CallError(hr, culprit);
    ScriptError error;
    error.code = hr;
    BSTR source = nullptr;
    BSTR description = nullptr;
    info.get()->GetSource(&source);
    info.get()->GetDescription(&description);
    error.source = BstrToUtf8(source);
    error.description = BstrToUtf8(description);
    SysFreeString(source);
    SysFreeString(description);
    if (error.source.empty())
        error.source = kRuntimeErrorSource;
    if (error.description.empty())
        error.description = VbsErrorText(hr);
    return error;
}

} // namespace

Interpreter::Outcome Interpreter::Run(const Program& program, ScriptError* error, int* quitCode) {
    for (const Statement& statement : program.statements) {
        ScriptError failed;
        try {
            Execute(statement);
            continue;
        } catch (const QuitRequest& quit) {
            *quitCode = quit.code;
            return Outcome::Quit;
        } catch (ScriptFailure& failure) {
            failed = std::move(failure.error);
        } catch (const std::bad_alloc&) {
            failed = RuntimeError(kVbsOutOfMemory);
        }
        if (failed.position.line == 0)
            failed.position = statement.position;
        if (!resumeNext_) {
            *error = std::move(failed);
            return Outcome::Failed;
        }
        err_.code = failed.code;
        err_.source = std::move(failed.source);
        err_.description = std::move(failed.description);
    }
    return Outcome::Finished;
}

void Interpreter::ReleaseVariables() {
    // Objects may hold each other's references; clearing one at a time
    // keeps the map intact while a Release runs.
    for (auto& [name, value] : variables_)
        value.Clear();
    variables_.clear();
}

void Interpreter::Execute(const Statement& statement) {
    switch (statement.kind) {
    case StatementKind::Dim:
        for (const std::string& name : statement.names)
            Variable(name);
        return;
    case StatementKind::Assign:
        Assign(*statement.target, Scalar(Evaluate(*statement.value)));
        return;
    case StatementKind::SetObject:
        SetObject(*statement.target, Evaluate(*statement.value));
        return;
    case StatementKind::Call:
        CallStatement(statement);
        return;
    case StatementKind::OnErrorResumeNext:
        resumeNext_ = true;
        err_ = ErrState();
        return;
    case StatementKind::OnErrorGoToZero:
        resumeNext_ = false;
        err_ = ErrState();
        return;
    }
}

void Interpreter::Assign(const Expression& target, Variant value) {
    std::string culprit = DescribeExpression(target);
    if (target.kind == ExpressionKind::Name) {
        if (IsRoot(target, "err") || IsRoot(target, "wscript") || FindBuiltin(target.name))
            throw ScriptFailure{RuntimeError(kVbsIllegalAssignment, culprit)};
        if (!target.hasArguments) {
            Variable(target.name) = std::move(value);
            return;
        }
        Variant holder = CopyValue(*Variable(target.name).get());
        if (!IsObjectType(holder.type()))
            throw ScriptFailure{RuntimeError(kVbsTypeMismatch, culprit)};
        PutMember(ObjectOf(holder, culprit), DISPID_VALUE, DISPATCH_PROPERTYPUT, target.arguments,
                  std::move(value), culprit);
        return;
    }
    const Expression& owner = *target.operand;
    if (IsRoot(owner, "err")) {
        if (target.hasArguments)
            throw ScriptFailure{RuntimeError(kVbsWrongArgumentCount, culprit)};
        if (EqualsIgnoringAsciiCase(target.name, "number"))
            err_.code = HresultOfErrNumber(LongOf(*value.get(), "Number"));
        else if (EqualsIgnoringAsciiCase(target.name, "description"))
            err_.description = Utf16ToUtf8(TextOf(*value.get(), "Description"));
        else if (EqualsIgnoringAsciiCase(target.name, "source"))
            err_.source = Utf16ToUtf8(TextOf(*value.get(), "Source"));
        else
            throw ScriptFailure{RuntimeError(kVbsNoSuchMember, culprit)};
        return;
    }
    if (IsRoot(owner, "wscript"))
        throw ScriptFailure{RuntimeError(kVbsNoSuchMember, culprit)};
    Variant holder = Evaluate(owner);
    IDispatch* object = ObjectOf(holder, DescribeExpression(owner));
    PutMember(object, MemberId(object, target.name, culprit), DISPATCH_PROPERTYPUT,
              target.arguments, std::move(value), culprit);
}

void Interpreter::SetObject(const Expression& target, Variant value) {
    std::string culprit = DescribeExpression(target);
    if (!IsObjectType(value.type()))
        throw ScriptFailure{RuntimeError(kVbsObjectRequired, culprit)};
    if (target.kind == ExpressionKind::Name) {
        if (target.hasArguments || IsRoot(target, "err") || IsRoot(target, "wscript") ||
            FindBuiltin(target.name))
            throw ScriptFailure{RuntimeError(kVbsIllegalAssignment, culprit)};
        Variable(target.name) = std::move(value);
        return;
    }
    const Expression& owner = *target.operand;
    if (IsRoot(owner, "err") || IsRoot(owner, "wscript"))
        throw ScriptFailure{RuntimeError(kVbsNoSuchMember, culprit)};
    Variant holder = Evaluate(owner);
    IDispatch* object = ObjectOf(holder, DescribeExpression(owner));
    PutMember(object, MemberId(object, target.name, culprit), DISPATCH_PROPERTYPUTREF,
              target.arguments, std::move(value), culprit);
}

void Interpreter::CallStatement(const Statement& statement) {
    const Expression& target = *statement.target;
    std::string culprit = DescribeExpression(target);
    if (target.kind == ExpressionKind::Name) {
        if (FindBuiltin(target.name)) {
            CallBuiltin(target, statement.arguments);
            return;
        }
        Variant holder = CopyValue(*Variable(target.name).get());
        if (!IsObjectType(holder.type()) || holder.get()->pdispVal == nullptr)
            throw ScriptFailure{RuntimeError(kVbsTypeMismatch, culprit)};
        CallMember(ObjectOf(holder, culprit), DISPID_VALUE, DISPATCH_METHOD, statement.arguments,
                   culprit);
        return;
    }
    const Expression& owner = *target.operand;
    if (IsRoot(owner, "wscript")) {
        HostCall(target.name, statement.arguments);
        return;
    }
    if (IsRoot(owner, "err")) {
        ErrCall(target.name, statement.arguments);
        return;
    }
    Variant holder = Evaluate(owner);
    IDispatch* object = ObjectOf(holder, DescribeExpression(owner));
    CallMember(object, MemberId(object, target.name, culprit), DISPATCH_METHOD, statement.arguments,
               culprit);
}

// WScript.Echo [expr, ...] and WScript.Quit [code].
void Interpreter::HostCall(const std::string& member, const std::vector<ExpressionPtr>& arguments) {
    if (EqualsIgnoringAsciiCase(member, "echo")) {
        std::string line;
        for (size_t i = 0; i < arguments.size(); ++i) {
            Variant value = Scalar(Evaluate(*arguments[i]));
            if (i > 0)
                line += ' ';
            if (value.type() == VT_NULL)
                line += "Null";
            else
                line += Utf16ToUtf8(TextOf(*value.get(), nullptr));
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), output_);
        return;
    }
    if (EqualsIgnoringAsciiCase(member, "quit")) {
        if (arguments.size() > 1)
            throw ScriptFailure{RuntimeError(kVbsWrongArgumentCount, "WScript.Quit")};
        int code = 0;
        if (!arguments.empty())
            code = LongOf(*Scalar(Evaluate(*arguments[0])).get(), "WScript.Quit");
        throw QuitRequest{code};
    }
    throw ScriptFailure{RuntimeError(kVbsNoSuchMember, "WScript." + member)};
}

// Err.Clear and Err.Raise number[, source[, description]].
void Interpreter::ErrCall(const std::string& member, const std::vector<ExpressionPtr>& arguments) {
    if (EqualsIgnoringAsciiCase(member, "clear")) {
        if (!arguments.empty())
            throw ScriptFailure{RuntimeError(kVbsWrongArgumentCount, "Err.Clear")};
        err_ = ErrState();
        return;
    }
    if (!EqualsIgnoringAsciiCase(member, "raise"))
        throw ScriptFailure{RuntimeError(kVbsNoSuchMember, "Err." + member)};
    if (arguments.empty() || arguments.size() > 3)
        throw ScriptFailure{RuntimeError(kVbsWrongArgumentCount, "Err.Raise")};
    LONG number = LongOf(*Scalar(Evaluate(*arguments[0])).get(), "Err.Raise");
    if (number == 0)
        throw ScriptFailure{RuntimeError(kVbsInvalidCall, "Err.Raise")};
    ScriptError error;
    error.code = HresultOfErrNumber(number);
    error.source = kRuntimeErrorSource;
    error.description = VbsErrorText(error.code);
    if (arguments.size() > 1)
        error.source = Utf16ToUtf8(TextOf(*Scalar(Evaluate(*arguments[1])).get(), "Err.Raise"));
    if (arguments.size() > 2)
        error.description =
            Utf16ToUtf8(TextOf(*Scalar(Evaluate(*arguments[2])).get(), "Err.Raise"));
    throw ScriptFailure{error};
}

Variant Interpreter::Evaluate(const Expression& expression) {
    switch (expression.kind) {
    case ExpressionKind::Literal:
        switch (expression.literal) {
        case LiteralKind::String:
            return StringValue(Utf8ToUtf16(expression.text));
        case LiteralKind::Integer:
            return IntegerValue(static_cast<SHORT>(expression.integer));
        case LiteralKind::Long:
            return LongValue(expression.integer);
        case LiteralKind::Double:
            return DoubleValue(expression.real);
        case LiteralKind::True:
            return BooleanValue(true);
        case LiteralKind::False:
            return BooleanValue(false);
        case LiteralKind::Empty:
            return Variant();
        case LiteralKind::Null:
            return NullValue();
        case LiteralKind::Nothing:
            return NothingValue();
        }
        return Variant();
    case ExpressionKind::Name:
        return EvaluateName(expression);
    case ExpressionKind::Member:
        return EvaluateMember(expression);
    case ExpressionKind::Paren:
        return Evaluate(*expression.operand);
    case ExpressionKind::Negate:
        return Negate(Scalar(Evaluate(*expression.operand)));
    case ExpressionKind::Concat:
        return EvaluateConcat(expression);
    }
    return Variant();
}

Variant Interpreter::EvaluateName(const Expression& expression) {
    if (FindBuiltin(expression.name))
        return CallBuiltin(expression, expression.arguments);
    if (IsRoot(expression, "err"))
        return ErrProperty("number");
    if (EqualsIgnoringAsciiCase(expression.name, "wscript"))
        throw ScriptFailure{RuntimeError(kVbsTypeMismatch, expression.name)};
    auto found = variables_.find(FoldAscii(expression.name));
    if (!expression.hasArguments) {
        if (found == variables_.end())
            return Variant();
        return CopyValue(*found->second.get());
    }
    // name(args) on a variable that holds an object calls its default member.
    if (found == variables_.end() || !IsObjectType(found->second.type()))
        throw ScriptFailure{RuntimeError(kVbsTypeMismatch, expression.name)};
    Variant holder = CopyValue(*found->second.get());
    return CallMember(ObjectOf(holder, expression.name), DISPID_VALUE,
                      DISPATCH_METHOD | DISPATCH_PROPERTYGET, expression.arguments,
                      expression.name);
}

Variant Interpreter::EvaluateMember(const Expression& expression) {
    const Expression& owner = *expression.operand;
    std::string culprit = DescribeExpression(expression);
    if (IsRoot(owner, "err")) {
        if (expression.hasArguments)
            throw ScriptFailure{RuntimeError(kVbsWrongArgumentCount, culprit)};
        return ErrProperty(FoldAscii(expression.name));
    }
    if (IsRoot(owner, "wscript"))
        throw ScriptFailure{RuntimeError(kVbsNoSuchMember, culprit)};
    Variant holder = Evaluate(owner);
    IDispatch* object = ObjectOf(holder, DescribeExpression(owner));
    return CallMember(object, MemberId(object, expression.name, culprit),
                      DISPATCH_METHOD | DISPATCH_PROPERTYGET, expression.arguments, culprit);
}

Variant Interpreter::ErrProperty(const std::string& member) {
    if (member == "number")
        return LongValue(ErrNumberOf(err_.code));
    if (member == "description")
        return StringValue(Utf8ToUtf16(err_.description));
    if (member == "source")
        return StringValue(Utf8ToUtf16(err_.source));
    throw ScriptFailure{RuntimeError(kVbsNoSuchMember, "Err." + member)};
}

// Null & Null is Null; otherwise Null counts as "".
Variant Interpreter::EvaluateConcat(const Expression& expression) {
    std::u16string text;
    bool allNull = true;
    for (const ExpressionPtr& operand : expression.arguments) {
        Variant value = Scalar(Evaluate(*operand));
        if (value.type() == VT_NULL)
            continue;
        allNull = false;
        text += TextOf(*value.get(), nullptr);
    }
    if (allNull)
        return NullValue();
    return StringValue(text);
}

// Unary minus keeps the operand's type where the result fits it, as
// VBScript does: an Integer that overflows becomes a Long, a Long a Double.
Variant Interpreter::Negate(Variant value) {
    const VARIANT& v = *value.get();
    switch (v.vt) {
    case VT_NULL:
        return value;
    case VT_EMPTY:
        return IntegerValue(0);
    case VT_BOOL:
        return IntegerValue(v.boolVal ? 1 : 0);
    case VT_UI1:
        return IntegerValue(static_cast<SHORT>(-static_cast<int>(v.bVal)));
    case VT_I2:
        if (v.iVal == -32768)
            return LongValue(32768);
        return IntegerValue(static_cast<SHORT>(-v.iVal));
    case VT_I4:
        if (v.lVal == INT32_MIN)
            return DoubleValue(2147483648.0);
        return LongValue(-v.lVal);
    case VT_DATE:
        return DateValue(-v.date);
    default:
        return DoubleValue(-DoubleOf(v, nullptr));
    }
}

Variant Interpreter::CallBuiltin(const Expression& call,
                                 const std::vector<ExpressionPtr>& arguments) {
    const Builtin* builtin = FindBuiltin(call.name);
    if (arguments.size() < builtin->minArguments || arguments.size() > builtin->maxArguments)
        throw ScriptFailure{RuntimeError(kVbsWrongArgumentCount, builtin->name)};
    std::vector<Variant> values;
    values.reserve(arguments.size());
    for (const ExpressionPtr& argument : arguments) {
        Variant value = Evaluate(*argument);
        values.push_back(builtin->takesScalars ? Scalar(std::move(value)) : std::move(value));
    }
    return builtin->call(values);
}

Variant Interpreter::Scalar(Variant value) {
    if (!IsObjectType(value.type()))
        return value;
    IDispatch* object = ObjectOf(value, "");
    ArgumentArray none;
    Variant result =
        Invoke(object, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, false, "");
    if (IsObjectType(result.type()))
        throw ScriptFailure{RuntimeError(kVbsTypeMismatch)};
    return result;
}

IDispatch* Interpreter::ObjectOf(Variant& value, const std::string& culprit) {
    const VARIANT& v = *value.get();
    if (v.vt == VT_DISPATCH) {
        if (v.pdispVal == nullptr)
            throw ScriptFailure{RuntimeError(kVbsObjectNotSet, culprit)};
        return v.pdispVal;
    }
    if (v.vt == VT_UNKNOWN && v.punkVal != nullptr) {
        IDispatch* object = nullptr;
        if (FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))) ||
            object == nullptr)
            throw ScriptFailure{RuntimeError(kVbsNoSuchMember, culprit)};
        value.Clear();
        value.get()->vt = VT_DISPATCH;
        value.get()->pdispVal = object;
        return object;
    }
    if (v.vt == VT_UNKNOWN)
        throw ScriptFailure{RuntimeError(kVbsObjectNotSet, culprit)};
    throw ScriptFailure{RuntimeError(kVbsObjectRequired, culprit)};
}

bool Interpreter::IsVariableReference(const Expression& expression) const {
    return expression.kind == ExpressionKind::Name && !expression.hasArguments &&
           !FindBuiltin(expression.name) && !EqualsIgnoringAsciiCase(expression.name, "err") &&
           !EqualsIgnoringAsciiCase(expression.name, "wscript");
}

Variant& Interpreter::Variable(const std::string& name) {
    return variables_[FoldAscii(name)];
}

void Interpreter::BuildArguments(const std::vector<ExpressionPtr>& arguments,
                                 ArgumentArray* array) {
    array->Reserve(arguments.size() + 1);
    for (const ExpressionPtr& argument : arguments) {
        if (IsVariableReference(*argument)) {
            VARIANT reference;
            VariantInit(&reference);
            reference.vt = VT_BYREF | VT_VARIANT;
            reference.pvarVal = Variable(argument->name).get();
            array->Add(reference);
            continue;
        }
        array->Add(Evaluate(*argument).Detach());
    }
}

DISPID Interpreter::MemberId(IDispatch* object, const std::string& name,
                             const std::string& culprit) {
    std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
        throw ScriptFailure{RuntimeError(kVbsNoSuchMember, culprit)};
    if (FAILED(hr))
        throw ScriptFailure{CallError(hr, culprit)};
    return id;
}

Variant Interpreter::Invoke(IDispatch* object, DISPID member, WORD flags, ArgumentArray* arguments,
                            bool put, const std::string& culprit) {
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = arguments->size() ? arguments->data() : nullptr;
    params.cArgs = static_cast<UINT>(arguments->size());
    if (put) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    EXCEPINFO exception{};
    UINT argumentError = 0;
    Variant result;
    // Error info left from an earlier call must not be taken for this one's.
    SetErrorInfo(0, nullptr);
    // The object may go away during the call if it drops the script's last
    // reference to itself; keep one for the call.
    object->AddRef();
    HRESULT hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                put ? nullptr : result.get(), &exception, &argumentError);
    object->Release();
    if (hr == DISP_E_EXCEPTION)
        throw ScriptFailure{ExceptionError(&exception)};
    if (FAILED(hr)) {
        if (member == DISPID_VALUE && hr == DISP_E_MEMBERNOTFOUND)
            throw ScriptFailure{RuntimeError(kVbsNoSuchMember, culprit)};
        throw ScriptFailure{FailedCallError(hr, culprit)};
    }
    if (result.type() & VT_BYREF)
        return CopyValue(*result.get());
    return result;
}

Variant Interpreter::CallMember(IDispatch* object, DISPID member, WORD flags,
                                const std::vector<ExpressionPtr>& arguments,
                                const std::string& culprit) {
    // The argument expressions may drop the variable that holds the object.
    object->AddRef();
    Ref<IDispatch> keep(object);
    ArgumentArray array;
    BuildArguments(arguments, &array);
    array.ReverseToCallOrder();
    return Invoke(object, member, flags, &array, false, culprit);
}

void Interpreter::PutMember(IDispatch* object, DISPID member, WORD flags,
                            const std::vector<ExpressionPtr>& indexes, Variant value,
                            const std::string& culprit) {
    object->AddRef();
    Ref<IDispatch> keep(object);
    ArgumentArray array;
    BuildArguments(indexes, &array);
    array.Add(value.Detach());
    array.ReverseToCallOrder();
    Invoke(object, member, flags, &array, true, culprit);
}

} // namespace kvwin::script
