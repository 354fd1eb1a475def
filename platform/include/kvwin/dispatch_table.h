// Late binding from a description. Each dual interface is described once as
// data: its members with DISPID, name, kind, declared parameter types,
// [out, retval] type and help string. One generic engine serves IDispatch
// from that description; each member is bound to its C++ method by an
// adapter generated from the method's pointer, checked at compile time
// against the declared types:
//
//   inline constexpr kvwin::com::DispatchMember kWidgetMembers[] = {
//       Method<&IWidget::Wait>(1, "Wait", "method Wait", Params<VT_I4>{}),
//       PropertyGet<&IWidget::get_Name>(2, "Name", "property Name", Retval<VT_BSTR>{}),
//       PropertyPut<&IWidget::put_Name>(2, "Name", "property Name", Params<VT_BSTR>{}),
//       Method<&IWidget::Join>(3, "Join", "method Join", Params<VT_BSTR, VT_VARIANT>{},
//                              Retval<VT_BSTR>{}),
//   };
//   inline constexpr kvwin::com::DispatchInterface kIWidget = {
//       &IID_IWidget, "IWidget", "IWidget Interface", kWidgetMembers};
//
//   class Widget : public kvwin::com::Dispatch<IWidget, kIWidget>, ... { ... };
//
// Declared types and the C++ parameter they bind to: VT_BSTR BSTR; VT_I4,
// VT_INT, VT_ERROR LONG/INT; VT_UI4, VT_UINT ULONG/UINT; VT_I2 SHORT; VT_BOOL
// VARIANT_BOOL; VT_UI2 USHORT; VT_UI1 BYTE; VT_I1 CHAR; VT_I8 LONGLONG;
// VT_UI8 ULONGLONG; VT_R4 FLOAT; VT_R8, VT_DATE DOUBLE; VT_CY CY;
// VT_DISPATCH IDispatch*; VT_UNKNOWN IUnknown*; VT_VARIANT a VARIANT by value;
// VT_VARIANT|VT_BYREF a VARIANT* input; VT_ARRAY|VT_UI1 SAFEARRAY*. An
// [out, retval] of type X binds to a pointer to X's C++ type.
//
// Invoke, in short: riid must be IID_NULL; a property get answers
// DISPATCH_PROPERTYGET and DISPATCH_METHOD|DISPATCH_PROPERTYGET, a method
// DISPATCH_METHOD (alone or with DISPATCH_PROPERTYGET), a property put
// DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF with its value as the one
// named argument DISPID_PROPERTYPUT; any other kind of call is
// DISP_E_MEMBERNOTFOUND, other named arguments DISP_E_NONAMEDARGS, a wrong
// number of arguments DISP_E_BADPARAMCOUNT. Arguments (rgvarg holds them last
// first; by-reference ones are followed) are converted with
// VariantChangeType to the declared types, a failure giving
// DISP_E_TYPEMISMATCH with *puArgErr its index in rgvarg. A VARIANT
// parameter gets the caller's VARIANT as it is (a VT_BYREF|VT_VARIANT one the
// VARIANT it points to), a VARIANT* parameter a pointer to it. The
// [out, retval] result goes to pVarResult (and is freed when pVarResult is
// null). A failing method gives DISP_E_EXCEPTION with EXCEPINFO's scode the
// method's HRESULT and, when the object's ISupportErrorInfo answers S_OK for
// the interface, source, description, help file and context from the
// error info that the method set (which is taken; the thread's record is
// cleared before each call); without pExcepInfo the method's HRESULT itself
// is returned. pVarResult is overwritten: the caller passes it empty.
#pragma once

#include <cstddef>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include <oaidl.h>

#include "ascii.h"

namespace kvwin::com {

enum class MemberKind : unsigned char { Method, PropertyGet, PropertyPut };

// Calls the member on `iface` with the arguments already converted to the
// declared types (in declaration order) and the [out, retval] slot in
// `result`.
using MemberInvoker = HRESULT (*)(void* iface, VARIANT* args, VARIANT* result);

struct DispatchMember {
    DISPID id;
    const char* name;
    MemberKind kind;
    const VARTYPE* params; // declared types, paramCount of them
    UINT paramCount;
    VARTYPE retval; // VT_EMPTY when the member has no [out, retval]
    const char* help;
    MemberInvoker invoke;
};

struct DispatchInterface {
    const IID* iid;
    const char* name;
    const char* help;
    std::span<const DispatchMember> members;
};

namespace detail {
constexpr bool SameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char x = AsciiLower(*a);
        const char y = AsciiLower(*b);
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}
} // namespace detail

// Whether a description can be served: no two members of one kind share a
// DISPID, and a name (ignoring case) always has the same DISPID. Meant for
// static_assert next to the description.
constexpr bool IsConsistent(const DispatchInterface& description) {
    const auto members = description.members;
    for (size_t i = 0; i < members.size(); ++i) {
        for (size_t j = i + 1; j < members.size(); ++j) {
            if (members[i].id == members[j].id && members[i].kind == members[j].kind)
                return false;
            if (detail::SameNameIgnoringCase(members[i].name, members[j].name) !=
                (members[i].id == members[j].id))
                return false;
        }
    }
    return true;
}

template <VARTYPE... Types> struct Params {};
template <VARTYPE Type> struct Retval {};

// The engine, over one description.
HRESULT DispatchGetIDsOfNames(const DispatchInterface& description, REFIID riid,
                              LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId);
HRESULT DispatchInvoke(const DispatchInterface& description, void* iface, IUnknown* object,
                       DISPID dispIdMember, REFIID riid, WORD wFlags, DISPPARAMS* pDispParams,
                       VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

// IDispatch of dual interface I, served from its description.
template <class I, const DispatchInterface& Description> class Dispatch : public I {
  public:
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override {
        if (!ppTInfo)
            return E_POINTER;
        *ppTInfo = nullptr;
        return DISP_E_BADINDEX; // there is no type information to hand out
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                               DISPID* rgDispId) override {
        return DispatchGetIDsOfNames(Description, riid, rgszNames, cNames, rgDispId);
    }
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                        DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                        UINT* puArgErr) override {
        I* self = this;
        return DispatchInvoke(Description, self, self, dispIdMember, riid, wFlags, pDispParams,
                              pVarResult, pExcepInfo, puArgErr);
    }
};

namespace detail {

template <VARTYPE VT> struct ArgType;
template <> struct ArgType<VT_BSTR> { using type = BSTR; };
template <> struct ArgType<VT_I4> { using type = LONG; };
template <> struct ArgType<VT_INT> { using type = INT; };
template <> struct ArgType<VT_ERROR> { using type = SCODE; };
template <> struct ArgType<VT_UI4> { using type = ULONG; };
template <> struct ArgType<VT_UINT> { using type = UINT; };
template <> struct ArgType<VT_I2> { using type = SHORT; };
template <> struct ArgType<VT_BOOL> { using type = VARIANT_BOOL; };
template <> struct ArgType<VT_UI2> { using type = USHORT; };
template <> struct ArgType<VT_UI1> { using type = BYTE; };
template <> struct ArgType<VT_I1> { using type = CHAR; };
template <> struct ArgType<VT_I8> { using type = LONGLONG; };
template <> struct ArgType<VT_UI8> { using type = ULONGLONG; };
template <> struct ArgType<VT_R4> { using type = FLOAT; };
template <> struct ArgType<VT_R8> { using type = DOUBLE; };
template <> struct ArgType<VT_DATE> { using type = DATE; };
template <> struct ArgType<VT_CY> { using type = CY; };
template <> struct ArgType<VT_DISPATCH> { using type = IDispatch*; };
template <> struct ArgType<VT_UNKNOWN> { using type = IUnknown*; };
template <> struct ArgType<VT_VARIANT> { using type = VARIANT; };
template <> struct ArgType<VT_VARIANT | VT_BYREF> { using type = VARIANT*; };
template <> struct ArgType<VT_ARRAY | VT_UI1> { using type = SAFEARRAY*; };
template <VARTYPE VT> using ArgOf = typename ArgType<VT>::type;

// The field of a VARIANT that holds a value of declared type VT.
template <VARTYPE VT> ArgOf<VT>& Field(VARIANT& v) {
    if constexpr (VT == VT_BSTR)
        return v.bstrVal;
    else if constexpr (VT == VT_I4)
        return v.lVal;
    else if constexpr (VT == VT_INT)
        return v.intVal;
    else if constexpr (VT == VT_ERROR)
        return v.scode;
    else if constexpr (VT == VT_UI4)
        return v.ulVal;
    else if constexpr (VT == VT_UINT)
        return v.uintVal;
    else if constexpr (VT == VT_I2)
        return v.iVal;
    else if constexpr (VT == VT_BOOL)
        return v.boolVal;
    else if constexpr (VT == VT_UI2)
        return v.uiVal;
    else if constexpr (VT == VT_UI1)
        return v.bVal;
    else if constexpr (VT == VT_I1)
        return v.cVal;
    else if constexpr (VT == VT_I8)
        return v.llVal;
    else if constexpr (VT == VT_UI8)
        return v.ullVal;
    else if constexpr (VT == VT_R4)
        return v.fltVal;
    else if constexpr (VT == VT_R8)
        return v.dblVal;
    else if constexpr (VT == VT_DATE)
        return v.date;
    else if constexpr (VT == VT_CY)
        return v.cyVal;
    else if constexpr (VT == VT_DISPATCH)
        return v.pdispVal;
    else if constexpr (VT == VT_UNKNOWN)
        return v.punkVal;
    else if constexpr (VT == (VT_VARIANT | VT_BYREF))
        return v.pvarVal;
    else
        return v.parray;
}

// The argument of declared type VT out of its converted VARIANT.
template <VARTYPE VT> ArgOf<VT> Extract(VARIANT& v) {
    if constexpr (VT == VT_VARIANT)
        return v;
    else
        return Field<VT>(v);
}

// Where the method writes an [out, retval] of type VT: the matching field of
// *result, which is set to that type and a null or zero value first.
template <VARTYPE VT> ArgOf<VT>* RetvalSlot(VARIANT* result) {
    result->vt = VT_EMPTY;
    result->llVal = 0;
    if constexpr (VT == VT_VARIANT) {
        return result;
    } else {
        result->vt = VT;
        return &Field<VT>(*result);
    }
}

template <class F> struct MemberFunction;
template <class C, class... A> struct MemberFunction<HRESULT (STDMETHODCALLTYPE C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
};

template <VARTYPE... P> inline constexpr VARTYPE kParamTypes[] = {P..., VT_EMPTY};

template <auto Fn, VARTYPE R, VARTYPE... P> constexpr bool SignatureMatches() {
    using MF = MemberFunction<decltype(Fn)>;
    using Args = typename MF::Args;
    constexpr size_t declared = sizeof...(P) + (R == VT_EMPTY ? 0 : 1);
    if constexpr (std::tuple_size_v<Args> != declared) {
        return false;
    } else {
        constexpr bool paramsMatch = []<size_t... I>(std::index_sequence<I...>) {
            return (std::is_same_v<std::tuple_element_t<I, Args>, ArgOf<P>> && ...);
        }
        (std::make_index_sequence<sizeof...(P)>{});
        if constexpr (R == VT_EMPTY)
            return paramsMatch;
        else
            return paramsMatch &&
                   std::is_same_v<std::tuple_element_t<declared - 1, Args>, ArgOf<R>*>;
    }
}

template <auto Fn, VARTYPE R, VARTYPE... P>
HRESULT Call(void* iface, VARIANT* args, VARIANT* result) {
    using Class = typename MemberFunction<decltype(Fn)>::Class;
    auto* object = static_cast<Class*>(iface);
    return [&]<size_t... I>(std::index_sequence<I...>)->HRESULT {
        if constexpr (R == VT_EMPTY)
            return (object->*Fn)(Extract<P>(args[I])...);
        else
            return (object->*Fn)(Extract<P>(args[I])..., RetvalSlot<R>(result));
    }
    (std::make_index_sequence<sizeof...(P)>{});
}

template <auto Fn, MemberKind Kind, VARTYPE R, VARTYPE... P>
constexpr DispatchMember Build(DISPID id, const char* name, const char* help) {
    static_assert(SignatureMatches<Fn, R, P...>(),
                  "the method's parameters do not match the declared types");
    return DispatchMember{id,           name, Kind, kParamTypes<P...>,
                          sizeof...(P), R,    help, &Call<Fn, R, P...>};
}

} // namespace detail

template <auto Fn, VARTYPE... P>
constexpr DispatchMember Method(DISPID id, const char* name, const char* help, Params<P...> = {}) {
    return detail::Build<Fn, MemberKind::Method, VT_EMPTY, P...>(id, name, help);
}
template <auto Fn, VARTYPE R, VARTYPE... P>
constexpr DispatchMember Method(DISPID id, const char* name, const char* help, Params<P...>,
                                Retval<R>) {
    return detail::Build<Fn, MemberKind::Method, R, P...>(id, name, help);
}
template <auto Fn, VARTYPE R>
constexpr DispatchMember Method(DISPID id, const char* name, const char* help, Retval<R>) {
    return detail::Build<Fn, MemberKind::Method, R>(id, name, help);
}

template <auto Fn, VARTYPE R, VARTYPE... P>
constexpr DispatchMember PropertyGet(DISPID id, const char* name, const char* help, Params<P...>,
                                     Retval<R>) {
    return detail::Build<Fn, MemberKind::PropertyGet, R, P...>(id, name, help);
}
template <auto Fn, VARTYPE R>
constexpr DispatchMember PropertyGet(DISPID id, const char* name, const char* help, Retval<R>) {
    return detail::Build<Fn, MemberKind::PropertyGet, R>(id, name, help);
}

// The new value is the last parameter.
template <auto Fn, VARTYPE... P>
constexpr DispatchMember PropertyPut(DISPID id, const char* name, const char* help, Params<P...>) {
    static_assert(sizeof...(P) >= 1, "a property put takes its new value");
    return detail::Build<Fn, MemberKind::PropertyPut, VT_EMPTY, P...>(id, name, help);
}

} // namespace kvwin::com
