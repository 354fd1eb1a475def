// The interfaces of the probe component, a small COM server that the COM
// tests load by path: the dual interface IProbe and the plain interface
// IProbeCounter, with their identifiers.
#pragma once

#include <oaidl.h>

inline constexpr CLSID CLSID_Probe = {
    0x6F1D2A10, 0x3B4C, 0x4D5E, {0x8F, 0x60, 0x71, 0x82, 0x93, 0xA4, 0xB5, 0xC6}};
inline constexpr IID IID_IProbe = {
    0x6F1D2A11, 0x3B4C, 0x4D5E, {0x8F, 0x60, 0x71, 0x82, 0x93, 0xA4, 0xB5, 0xC6}};
inline constexpr IID IID_IProbeCounter = {
    0x6F1D2A12, 0x3B4C, 0x4D5E, {0x8F, 0x60, 0x71, 0x82, 0x93, 0xA4, 0xB5, 0xC6}};
inline constexpr GUID LIBID_ProbeLib = {
    0x6F1D2A13, 0x3B4C, 0x4D5E, {0x8F, 0x60, 0x71, 0x82, 0x93, 0xA4, 0xB5, 0xC6}};

inline constexpr char kProbeClsidText[] = "{6F1D2A10-3B4C-4D5E-8F60-718293A4B5C6}";
inline constexpr char kProbeIidText[] = "{6F1D2A11-3B4C-4D5E-8F60-718293A4B5C6}";
inline constexpr char kProbeLibidText[] = "{6F1D2A13-3B4C-4D5E-8F60-718293A4B5C6}";

struct IProbe : IDispatch {
    // a + b.
    STDMETHOD(Add)(LONG a, LONG b, LONG* sum) PURE;
    STDMETHOD(get_Greeting)(BSTR* text) PURE;
    STDMETHOD(put_Greeting)(BSTR text) PURE;
    // The VARIANT's type as decimal text, then ':' and its text when it is
    // a string.
    STDMETHOD(Describe)(VARIANT value, BSTR* description) PURE;
    // Sets the thread's error info (source "KvTest.Probe", this
    // description) and returns the HRESULT.
    STDMETHOD(Fail)(BSTR description, LONG hr) PURE;
    // Whether InterfaceSupportsErrorInfo answers S_OK for IProbe.
    STDMETHOD(get_ReportsErrors)(VARIANT_BOOL* on) PURE;
    STDMETHOD(put_ReportsErrors)(VARIANT_BOOL on) PURE;
    // "value of KEY"; the key "empty" gives an empty VARIANT.
    STDMETHOD(get_Item)(BSTR key, VARIANT* value) PURE;
    // The element count of a byte array behind the pointer, else -1; a
    // VT_I4 it points to is doubled in place.
    STDMETHOD(Measure)(VARIANT* target, LONG* count) PURE;
    // value * factor.
    STDMETHOD(Scale)(SHORT value, DOUBLE factor, DOUBLE* product) PURE;
    // "True" or "False"; the date's whole days as text.
    STDMETHOD(Show)(VARIANT_BOOL flag, DATE when, BSTR* text) PURE;
    // Returns the HRESULT without setting error info.
    STDMETHOD(FailBare)(LONG hr) PURE;
};

struct IProbeCounter : IUnknown {
    // The probe objects of the module alive now.
    STDMETHOD(LiveObjects)(LONG* count) PURE;
};
