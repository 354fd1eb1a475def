// Variants: clearing (what a variant owns and what a reference does not),
// copying (deep for strings and arrays, AddRef for interfaces), copying
// through references, and coercion with VariantChangeType as a table of
// conversions, their results and their failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "automation_test_support.h"
#include <oleauto.h>

namespace {

using kvwin::test::CountedObject;
using kvwin::test::OwnedBstr;
using kvwin::test::ScopedVariant;
using kvwin::test::TextOf;

TEST(VariantTest, InitMakesEmpty) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = 5;
    VariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(VariantTest, ClearReleasesWhatTheVariantOwns) {
    CountedObject object;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = &object;
    object.AddRef();
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(object.refs, 1u);

    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"owned"); // freed by the clear (the leak checker sees it)
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);

    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG index = 1;
    OwnedBstr element(SysAllocString(u"in the array"));
    ASSERT_EQ(SafeArrayPutElement(v.parray, &index, element.get()), S_OK);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(VariantTest, ClearOfReferenceOwnsNothing) {
    CountedObject object;
    IDispatch* dispatch = &object;
    OwnedBstr text(SysAllocString(u"still mine"));
    BSTR held = text.get();
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH | VT_BYREF;
    v.ppdispVal = &dispatch;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(object.refs, 1u);
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = &held;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(TextOf(text.get()), u"still mine");
}

TEST(VariantTest, ClearRefusesLockedArrayAndBadTypes) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_EQ(SafeArrayLock(v.parray), S_OK);
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
    ASSERT_EQ(SafeArrayUnlock(v.parray), S_OK);
    EXPECT_EQ(VariantClear(&v), S_OK);

    for (VARTYPE bad : {VARTYPE(15), VARTYPE(VT_EMPTY | VT_BYREF), VARTYPE(VT_VARIANT),
                        VARTYPE(VT_NULL | VT_ARRAY), VARTYPE(0x8000 | VT_I4)}) {
        SCOPED_TRACE(bad);
        v.vt = bad;
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    }
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(VariantTest, CopyIsDeepForStringsAndArrays) {
    const OLECHAR text[] = {u'x', 0, u'y'};
    ScopedVariant source;
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(text, 3);
    ScopedVariant copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    ASSERT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(TextOf(copy.bstrVal), std::u16string(text, 3));

    // An odd byte length survives the copy.
    ScopedVariant odd;
    odd.vt = VT_BSTR;
    odd.bstrVal = SysAllocStringByteLen("abc", 3);
    ASSERT_EQ(VariantCopy(&copy, &odd), S_OK);
    EXPECT_EQ(SysStringByteLen(copy.bstrVal), 3u);

    ScopedVariant array;
    array.vt = VT_ARRAY | VT_UI1;
    array.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
    static_cast<BYTE*>(array.parray->pvData)[2] = 0x5A;
    ASSERT_EQ(VariantCopy(&copy, &array), S_OK);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_UI1);
    EXPECT_NE(copy.parray, array.parray);
    EXPECT_EQ(static_cast<BYTE*>(copy.parray->pvData)[2], 0x5A);

    ScopedVariant null;
    null.vt = VT_BSTR;
    null.bstrVal = nullptr;
    ASSERT_EQ(VariantCopy(&copy, &null), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_EQ(copy.bstrVal, nullptr);
}

TEST(VariantTest, CopyAddRefsAndClearsTheDestinationFirst) {
    CountedObject first, second;
    ScopedVariant source;
    source.vt = VT_UNKNOWN;
    source.punkVal = &first;
    first.AddRef();
    ScopedVariant dest;
    dest.vt = VT_DISPATCH;
    dest.pdispVal = &second;
    second.AddRef();
    ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
    EXPECT_EQ(first.refs, 3u);
    EXPECT_EQ(second.refs, 1u);
    EXPECT_EQ(dest.punkVal, &first);
    EXPECT_EQ(VariantCopy(&dest, &dest), S_OK);
    EXPECT_EQ(first.refs, 3u);
    VariantClear(&dest);
    VariantClear(&source);
    EXPECT_EQ(first.refs, 1u);

    ScopedVariant bad;
    bad.vt = 15;
    EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
    bad.vt = VT_EMPTY;
}

TEST(VariantTest, CopyOfReferenceStaysAReference) {
    LONG value = 7;
    ScopedVariant source;
    source.vt = VT_I4 | VT_BYREF;
    source.plVal = &value;
    ScopedVariant copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_I4 | VT_BYREF);
    EXPECT_EQ(copy.plVal, &value);
}

TEST(VariantTest, CopyIndResolvesReferences) {
    LONG number = 42;
    OwnedBstr text(SysAllocString(u"shared"));
    BSTR held = text.get();
    ScopedVariant inner;
    inner.vt = VT_BSTR;
    inner.bstrVal = SysAllocString(u"inner");

    ScopedVariant ref, copy;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &number;
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_I4);
    EXPECT_EQ(copy.lVal, 42);

    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &held;
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, held);
    EXPECT_EQ(TextOf(copy.bstrVal), u"shared");

    ref.vt = VT_VARIANT | VT_BYREF;
    ref.pvarVal = &inner;
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_EQ(TextOf(copy.bstrVal), u"inner");

    // A reference to a reference is refused.
    ScopedVariant middle;
    middle.vt = VT_I4 | VT_BYREF;
    middle.plVal = &number;
    ref.pvarVal = &middle;
    EXPECT_EQ(VariantCopyInd(&copy, &ref), E_INVALIDARG);
    EXPECT_EQ(copy.vt, VT_BSTR); // left as it was
    ref.vt = VT_EMPTY;
    middle.vt = VT_EMPTY;

    // In place: the variant becomes its own value.
    ScopedVariant self;
    self.vt = VT_BSTR | VT_BYREF;
    self.pbstrVal = &held;
    ASSERT_EQ(VariantCopyInd(&self, &self), S_OK);
    EXPECT_EQ(self.vt, VT_BSTR);
    EXPECT_EQ(TextOf(self.bstrVal), u"shared");
}

// One source value for the coercion table.
struct Source {
    VARTYPE vt;
    int64_t i = 0;
    double r = 0;
    const char16_t* s = nullptr;
};

Source Int(VARTYPE vt, int64_t i) {
    return Source{vt, i, 0, nullptr};
}
Source Real(VARTYPE vt, double r) {
    return Source{vt, 0, r, nullptr};
}
Source Text(const char16_t* s) {
    return Source{VT_BSTR, 0, 0, s};
}

void Fill(const Source& s, VARIANT* v) {
    VariantInit(v);
    v->vt = s.vt;
    switch (s.vt) {
    case VT_BSTR:
        v->bstrVal = SysAllocString(s.s);
        break;
    case VT_R4:
        v->fltVal = static_cast<float>(s.r);
        break;
    case VT_R8:
    case VT_DATE:
        v->dblVal = s.r;
        break;
    case VT_BOOL:
        v->boolVal = s.i ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_I1:
        v->cVal = static_cast<CHAR>(s.i);
        break;
    case VT_UI1:
        v->bVal = static_cast<BYTE>(s.i);
        break;
    case VT_I2:
        v->iVal = static_cast<SHORT>(s.i);
        break;
    case VT_UI2:
        v->uiVal = static_cast<USHORT>(s.i);
        break;
    case VT_I4:
    case VT_INT:
        v->lVal = static_cast<LONG>(s.i);
        break;
    case VT_UI4:
    case VT_UINT:
        v->ulVal = static_cast<ULONG>(s.i);
        break;
    default:
        v->llVal = s.i; // I8, UI8, CY
        break;
    }
}

// The integer a result holds, read as its type is signed or not.
int64_t IntegerOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1:
        return v.cVal;
    case VT_UI1:
        return v.bVal;
    case VT_I2:
        return v.iVal;
    case VT_UI2:
        return v.uiVal;
    case VT_I4:
    case VT_INT:
        return v.lVal;
    case VT_UI4:
    case VT_UINT:
        return v.ulVal;
    case VT_BOOL:
        return v.boolVal;
    default:
        return v.llVal;
    }
}

struct Coercion {
    const char* label;
    Source from;
    VARTYPE to;
    HRESULT hr;
    int64_t i = 0;                  // integer, boolean and currency results
    double r = 0;                   // R4, R8, DATE results
    const char16_t* text = nullptr; // BSTR results
    USHORT flags = 0;
};

constexpr int64_t kI8Min = INT64_MIN;
constexpr int64_t kI8Max = INT64_MAX;

const Coercion kCoercions[] = {
    // Integer ranges.
    {"I4 32767 to I2", Int(VT_I4, 32767), VT_I2, S_OK, 32767},
    {"I4 -32768 to I2", Int(VT_I4, -32768), VT_I2, S_OK, -32768},
    {"I4 32768 to I2", Int(VT_I4, 32768), VT_I2, DISP_E_OVERFLOW},
    {"I4 -32769 to I2", Int(VT_I4, -32769), VT_I2, DISP_E_OVERFLOW},
    {"I4 255 to UI1", Int(VT_I4, 255), VT_UI1, S_OK, 255},
    {"I4 256 to UI1", Int(VT_I4, 256), VT_UI1, DISP_E_OVERFLOW},
    {"I4 -1 to UI1", Int(VT_I4, -1), VT_UI1, DISP_E_OVERFLOW},
    {"I4 -1 to UI4", Int(VT_I4, -1), VT_UI4, DISP_E_OVERFLOW},
    {"I4 -128 to I1", Int(VT_I4, -128), VT_I1, S_OK, -128},
    {"I4 128 to I1", Int(VT_I4, 128), VT_I1, DISP_E_OVERFLOW},
    {"UI4 4294967295 to I4", Int(VT_UI4, 4294967295), VT_I4, DISP_E_OVERFLOW},
    {"UI4 4294967295 to I8", Int(VT_UI4, 4294967295), VT_I8, S_OK, 4294967295},
    {"I8 max to I4", Int(VT_I8, kI8Max), VT_I4, DISP_E_OVERFLOW},
    {"I8 min to I8", Int(VT_I8, kI8Min), VT_I8, S_OK, kI8Min},
    {"UI8 max to I8", Int(VT_UI8, -1), VT_I8, DISP_E_OVERFLOW},
    {"UI8 max to UI8", Int(VT_UI8, -1), VT_UI8, S_OK, -1},
    {"I2 -5 to INT", Int(VT_I2, -5), VT_INT, S_OK, -5},
    {"UI2 65535 to UINT", Int(VT_UI2, 65535), VT_UINT, S_OK, 65535},
    // Doubles round half to even.
    {"R8 2.5 to I4", Real(VT_R8, 2.5), VT_I4, S_OK, 2},
    {"R8 3.5 to I4", Real(VT_R8, 3.5), VT_I4, S_OK, 4},
    {"R8 -2.5 to I4", Real(VT_R8, -2.5), VT_I4, S_OK, -2},
    {"R8 -3.5 to I4", Real(VT_R8, -3.5), VT_I4, S_OK, -4},
    {"R8 0.5 to I2", Real(VT_R8, 0.5), VT_I2, S_OK, 0},
    {"R8 1.5 to UI1", Real(VT_R8, 1.5), VT_UI1, S_OK, 2},
    {"R8 2.4999 to I4", Real(VT_R8, 2.4999), VT_I4, S_OK, 2},
    {"R8 2.5001 to I4", Real(VT_R8, 2.5001), VT_I4, S_OK, 3},
    {"R8 -0.4 to UI1", Real(VT_R8, -0.4), VT_UI1, S_OK, 0},
    {"R8 255.4 to UI1", Real(VT_R8, 255.4), VT_UI1, S_OK, 255},
    {"R8 255.5 to UI1", Real(VT_R8, 255.5), VT_UI1, DISP_E_OVERFLOW},
    {"R8 2147483647.4 to I4", Real(VT_R8, 2147483647.4), VT_I4, S_OK, 2147483647},
    {"R8 2147483647.5 to I4", Real(VT_R8, 2147483647.5), VT_I4, DISP_E_OVERFLOW},
    {"R8 -2147483648.5 to I4", Real(VT_R8, -2147483648.5), VT_I4, S_OK, -2147483648LL},
    {"R8 1e19 to I8", Real(VT_R8, 1e19), VT_I8, DISP_E_OVERFLOW},
    {"R8 NaN to I4", Real(VT_R8, NAN), VT_I4, DISP_E_OVERFLOW},
    {"R4 1.5 to I2", Real(VT_R4, 1.5), VT_I2, S_OK, 2},
    {"R8 1e300 to R4", Real(VT_R8, 1e300), VT_R4, DISP_E_OVERFLOW},
    {"R8 0.25 to R4", Real(VT_R8, 0.25), VT_R4, S_OK, 0, 0.25},
    {"I4 7 to R8", Int(VT_I4, 7), VT_R8, S_OK, 0, 7.0},
    // Booleans: True is -1, with its bit pattern in unsigned types.
    {"BOOL True to I2", Int(VT_BOOL, 1), VT_I2, S_OK, -1},
    {"BOOL True to UI1", Int(VT_BOOL, 1), VT_UI1, S_OK, 255},
    {"BOOL True to UI2", Int(VT_BOOL, 1), VT_UI2, S_OK, 65535},
    {"BOOL True to UI4", Int(VT_BOOL, 1), VT_UI4, S_OK, 4294967295},
    {"BOOL True to R8", Int(VT_BOOL, 1), VT_R8, S_OK, 0, -1.0},
    {"BOOL False to I4", Int(VT_BOOL, 0), VT_I4, S_OK, 0},
    {"BOOL True to BSTR", Int(VT_BOOL, 1), VT_BSTR, S_OK, 0, 0, u"-1"},
    {"BOOL False to BSTR", Int(VT_BOOL, 0), VT_BSTR, S_OK, 0, 0, u"0"},
    {"BOOL True alpha", Int(VT_BOOL, 1), VT_BSTR, S_OK, 0, 0, u"True", VARIANT_ALPHABOOL},
    {"BOOL False alpha", Int(VT_BOOL, 0), VT_BSTR, S_OK, 0, 0, u"False", VARIANT_ALPHABOOL},
    {"BOOL True local", Int(VT_BOOL, 1), VT_BSTR, S_OK, 0, 0, u"True", VARIANT_LOCALBOOL},
    {"I4 5 to BOOL", Int(VT_I4, 5), VT_BOOL, S_OK, -1},
    {"R8 0.1 to BOOL", Real(VT_R8, 0.1), VT_BOOL, S_OK, -1},
    {"R8 0 to BOOL", Real(VT_R8, 0), VT_BOOL, S_OK, 0},
    // Numbers from text under the C locale.
    {"text ' 42 ' to I4", Text(u"  42 "), VT_I4, S_OK, 42},
    {"text '\\t-17' to I2", Text(u"\t-17"), VT_I2, S_OK, -17},
    {"text '+8' to UI1", Text(u"+8"), VT_UI1, S_OK, 8},
    {"text '1e3' to I4", Text(u"1e3"), VT_I4, S_OK, 1000},
    {"text '12.5' to I4", Text(u"12.5"), VT_I4, S_OK, 12},
    {"text '13.5' to I4", Text(u"13.5"), VT_I4, S_OK, 14},
    {"text '3.25' to R8", Text(u"3.25"), VT_R8, S_OK, 0, 3.25},
    {"text '.5' to R8", Text(u".5"), VT_R8, S_OK, 0, 0.5},
    {"text '5.' to R8", Text(u"5."), VT_R8, S_OK, 0, 5.0},
    {"text '-2.5E-1' to R8", Text(u"-2.5E-1"), VT_R8, S_OK, 0, -0.25},
    {"text '1e-400' to R8", Text(u"1e-400"), VT_R8, S_OK, 0, 0.0},
    {"text '1e400' to R8", Text(u"1e400"), VT_R8, DISP_E_OVERFLOW},
    {"text '99999999999' to I4", Text(u"99999999999"), VT_I4, DISP_E_OVERFLOW},
    {"text '256' to UI1", Text(u"256"), VT_UI1, DISP_E_OVERFLOW},
    {"text I8 max", Text(u"9223372036854775807"), VT_I8, S_OK, kI8Max},
    {"text I8 min", Text(u"-9223372036854775808"), VT_I8, S_OK, kI8Min},
    {"text I8 max + 1", Text(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW},
    {"text UI8 max", Text(u"18446744073709551615"), VT_UI8, S_OK, -1},
    {"text '' to I4", Text(u""), VT_I4, DISP_E_TYPEMISMATCH},
    {"text blanks to I4", Text(u"   "), VT_I4, DISP_E_TYPEMISMATCH},
    {"text 'abc' to I4", Text(u"abc"), VT_I4, DISP_E_TYPEMISMATCH},
    {"text '12abc' to I4", Text(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH},
    {"text '1,000' to I4", Text(u"1,000"), VT_I4, DISP_E_TYPEMISMATCH},
    {"text '0x10' to I4", Text(u"0x10"), VT_I4, DISP_E_TYPEMISMATCH},
    {"text '- 1' to I4", Text(u"- 1"), VT_I4, DISP_E_TYPEMISMATCH},
    {"text '1e' to R8", Text(u"1e"), VT_R8, DISP_E_TYPEMISMATCH},
    {"text '.' to R8", Text(u"."), VT_R8, DISP_E_TYPEMISMATCH},
    {"text 'inf' to R8", Text(u"inf"), VT_R8, DISP_E_TYPEMISMATCH},
    {"text '1,5' to R8", Text(u"1,5"), VT_R8, DISP_E_TYPEMISMATCH},
    {"text 'True' to BOOL", Text(u"True"), VT_BOOL, S_OK, -1},
    {"text ' false ' to BOOL", Text(u" false "), VT_BOOL, S_OK, 0},
    {"text '0' to BOOL", Text(u"0"), VT_BOOL, S_OK, 0},
    {"text '2' to BOOL", Text(u"2"), VT_BOOL, S_OK, -1},
    {"text 'yes' to BOOL", Text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH},
    {"text 'True' to I4", Text(u"True"), VT_I4, DISP_E_TYPEMISMATCH},
    // Numbers to text.
    {"I4 -42 to BSTR", Int(VT_I4, -42), VT_BSTR, S_OK, 0, 0, u"-42"},
    {"I8 min to BSTR", Int(VT_I8, kI8Min), VT_BSTR, S_OK, 0, 0, u"-9223372036854775808"},
    {"UI8 max to BSTR", Int(VT_UI8, -1), VT_BSTR, S_OK, 0, 0, u"18446744073709551615"},
    {"UI1 200 to BSTR", Int(VT_UI1, 200), VT_BSTR, S_OK, 0, 0, u"200"},
    {"R8 1.5 to BSTR", Real(VT_R8, 1.5), VT_BSTR, S_OK, 0, 0, u"1.5"},
    {"R8 0.1 to BSTR", Real(VT_R8, 0.1), VT_BSTR, S_OK, 0, 0, u"0.1"},
    {"R8 1/3 to BSTR", Real(VT_R8, 1.0 / 3), VT_BSTR, S_OK, 0, 0, u"0.333333333333333"},
    {"R8 1e20 to BSTR", Real(VT_R8, 1e20), VT_BSTR, S_OK, 0, 0, u"1E+20"},
    {"R8 -0 to BSTR", Real(VT_R8, -0.0), VT_BSTR, S_OK, 0, 0, u"0"},
    {"R4 0.1 to BSTR", Real(VT_R4, 0.1), VT_BSTR, S_OK, 0, 0, u"0.1"},
    // Currency: scaled by 10,000, rounded half to even.
    {"CY 1.2345 to BSTR", Int(VT_CY, 12345), VT_BSTR, S_OK, 0, 0, u"1.2345"},
    {"CY -0.5 to BSTR", Int(VT_CY, -5000), VT_BSTR, S_OK, 0, 0, u"-0.5"},
    {"CY 3 to BSTR", Int(VT_CY, 30000), VT_BSTR, S_OK, 0, 0, u"3"},
    {"CY 2.5 to I4", Int(VT_CY, 25000), VT_I4, S_OK, 2},
    {"CY 3.5 to I4", Int(VT_CY, 35000), VT_I4, S_OK, 4},
    {"CY -2.5001 to I4", Int(VT_CY, -25001), VT_I4, S_OK, -3},
    {"R8 1.23456 to CY", Real(VT_R8, 1.23456), VT_CY, S_OK, 12346},
    {"I4 5 to CY", Int(VT_I4, 5), VT_CY, S_OK, 50000},
    {"I8 max to CY", Int(VT_I8, kI8Max), VT_CY, DISP_E_OVERFLOW},
    {"CY to R8", Int(VT_CY, 12500), VT_R8, S_OK, 0, 1.25},
    // Dates to and from text and numbers.
    {"DATE 36526 to BSTR", Real(VT_DATE, 36526), VT_BSTR, S_OK, 0, 0, u"2000-01-01"},
    {"DATE 36526.5 to BSTR", Real(VT_DATE, 36526.5), VT_BSTR, S_OK, 0, 0, u"2000-01-01 12:00:00"},
    {"DATE 0.25 to BSTR", Real(VT_DATE, 0.25), VT_BSTR, S_OK, 0, 0, u"06:00:00"},
    {"DATE 0 to BSTR", Real(VT_DATE, 0), VT_BSTR, S_OK, 0, 0, u"00:00:00"},
    {"DATE 1 to BSTR", Real(VT_DATE, 1), VT_BSTR, S_OK, 0, 0, u"1899-12-31"},
    {"DATE -1.25 to BSTR", Real(VT_DATE, -1.25), VT_BSTR, S_OK, 0, 0, u"1899-12-29 06:00:00"},
    {"DATE out of range to BSTR", Real(VT_DATE, 3e6), VT_BSTR, DISP_E_OVERFLOW},
    {"text date and time", Text(u"2000-01-01 23:30:00"), VT_DATE, S_OK, 0, 36526 + 23.5 / 24},
    {"text date", Text(u" 2000-01-01 "), VT_DATE, S_OK, 0, 36526},
    {"text date, short fields", Text(u"2000-1-1 6:00"), VT_DATE, S_OK, 0, 36526.25},
    {"text date before 1900", Text(u"1899-12-29 06:00:00"), VT_DATE, S_OK, 0, -1.25},
    {"text time", Text(u"12:00:00"), VT_DATE, S_OK, 0, 0.5},
    {"text 29 February 2000", Text(u"2000-02-29"), VT_DATE, S_OK, 0, 36585},
    {"text 30 February", Text(u"2000-02-30"), VT_DATE, DISP_E_TYPEMISMATCH},
    {"text 29 February 1900", Text(u"1900-02-29"), VT_DATE, DISP_E_TYPEMISMATCH},
    {"text hour 24", Text(u"2000-01-01 24:00:00"), VT_DATE, DISP_E_TYPEMISMATCH},
    {"text month 13", Text(u"2000-13-01"), VT_DATE, DISP_E_TYPEMISMATCH},
    {"text year 99", Text(u"0099-12-31"), VT_DATE, DISP_E_OVERFLOW},
    {"text not a date", Text(u"yesterday"), VT_DATE, DISP_E_TYPEMISMATCH},
    {"text date with junk", Text(u"2000-01-01x"), VT_DATE, DISP_E_TYPEMISMATCH},
    {"DATE 36526.75 to I4", Real(VT_DATE, 36526.75), VT_I4, S_OK, 36527},
    {"DATE to R8", Real(VT_DATE, -1.25), VT_R8, S_OK, 0, -1.25},
    {"R8 to DATE", Real(VT_R8, 2958465.5), VT_DATE, S_OK, 0, 2958465.5},
    {"R8 3e6 to DATE", Real(VT_R8, 3e6), VT_DATE, DISP_E_OVERFLOW},
    {"R8 -700000 to DATE", Real(VT_R8, -700000), VT_DATE, DISP_E_OVERFLOW},
    {"I4 2 to DATE", Int(VT_I4, 2), VT_DATE, S_OK, 0, 2.0},
    // Empty and Null.
    {"EMPTY to I4", Source{VT_EMPTY}, VT_I4, S_OK, 0},
    {"EMPTY to BOOL", Source{VT_EMPTY}, VT_BOOL, S_OK, 0},
    {"EMPTY to R8", Source{VT_EMPTY}, VT_R8, S_OK, 0, 0.0},
    {"EMPTY to DATE", Source{VT_EMPTY}, VT_DATE, S_OK, 0, 0.0},
    {"EMPTY to BSTR", Source{VT_EMPTY}, VT_BSTR, S_OK, 0, 0, u""},
    {"EMPTY to NULL", Source{VT_EMPTY}, VT_NULL, S_OK},
    {"NULL to NULL", Source{VT_NULL}, VT_NULL, S_OK},
    {"NULL to I4", Source{VT_NULL}, VT_I4, DISP_E_TYPEMISMATCH},
    {"NULL to BSTR", Source{VT_NULL}, VT_BSTR, DISP_E_TYPEMISMATCH},
    {"NULL to BOOL", Source{VT_NULL}, VT_BOOL, DISP_E_TYPEMISMATCH},
    {"I4 to NULL", Int(VT_I4, 1), VT_NULL, DISP_E_TYPEMISMATCH},
    {"I4 to EMPTY", Int(VT_I4, 1), VT_EMPTY, S_OK},
    {"text to text", Text(u"same"), VT_BSTR, S_OK, 0, 0, u"same"},
    // Types that are not targets.
    {"to a reference", Int(VT_I4, 1), VT_I4 | VT_BYREF, DISP_E_BADVARTYPE},
    {"to VARIANT", Int(VT_I4, 1), VT_VARIANT, DISP_E_BADVARTYPE},
    {"to type 15", Int(VT_I4, 1), 15, DISP_E_BADVARTYPE},
    {"to an array", Int(VT_I4, 1), VT_ARRAY | VT_I4, DISP_E_TYPEMISMATCH},
    {"ERROR to I4", Int(VT_ERROR, 5), VT_I4, DISP_E_TYPEMISMATCH},
};

TEST(VariantChangeTypeTest, Table) {
    for (const Coercion& c : kCoercions) {
        SCOPED_TRACE(c.label);
        ScopedVariant source;
        Fill(c.from, &source);
        ScopedVariant result;
        HRESULT hr = VariantChangeType(&result, &source, c.flags, c.to);
        ASSERT_EQ(hr, c.hr);
        if (FAILED(hr)) {
            EXPECT_EQ(result.vt, VT_EMPTY);
            continue;
        }
        ASSERT_EQ(result.vt, c.to);
        switch (c.to) {
        case VT_EMPTY:
        case VT_NULL:
            break;
        case VT_BSTR:
            ASSERT_NE(result.bstrVal, nullptr);
            EXPECT_EQ(TextOf(result.bstrVal), c.text);
            break;
        case VT_R4:
            EXPECT_EQ(result.fltVal, static_cast<float>(c.r));
            break;
        case VT_R8:
        case VT_DATE:
            EXPECT_DOUBLE_EQ(result.dblVal, c.r);
            break;
        default:
            EXPECT_EQ(IntegerOf(result), c.i);
            break;
        }
    }
}

TEST(VariantChangeTypeTest, TextIsReadUpToItsFirstNul) {
    const OLECHAR text[] = {u'1', u'2', 0, u'x'};
    ScopedVariant source;
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(text, 4);
    ScopedVariant result;
    ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_I4), S_OK);
    EXPECT_EQ(result.lVal, 12);
    // Copied as a string, the whole text stays.
    ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_BSTR), S_OK);
    EXPECT_EQ(SysStringLen(result.bstrVal), 4u);
}

TEST(VariantChangeTypeTest, ReadsThroughReferences) {
    LONG number = 7;
    OwnedBstr text(SysAllocString(u" 12 "));
    BSTR held = text.get();
    ScopedVariant inner;
    inner.vt = VT_R8;
    inner.dblVal = 2.5;

    ScopedVariant ref, result;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &number;
    ASSERT_EQ(VariantChangeType(&result, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(result.bstrVal), u"7");

    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &held;
    ASSERT_EQ(VariantChangeType(&result, &ref, 0, VT_I4), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 12);

    ref.vt = VT_VARIANT | VT_BYREF;
    ref.pvarVal = &inner;
    ASSERT_EQ(VariantChangeType(&result, &ref, 0, VT_I2), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 2);

    // Same type through a reference: a value of its own.
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &held;
    ASSERT_EQ(VariantChangeType(&result, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_NE(result.bstrVal, held);
    ref.vt = VT_EMPTY;
}

TEST(VariantChangeTypeTest, InPlaceAndFailureLeavesDestination) {
    ScopedVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"123");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 123);

    ScopedVariant dest;
    dest.vt = VT_BSTR;
    dest.bstrVal = SysAllocString(u"keep");
    ScopedVariant source;
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"abc");
    EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(dest.vt, VT_BSTR);
    EXPECT_EQ(TextOf(dest.bstrVal), u"keep");
    EXPECT_EQ(VariantChangeTypeEx(&dest, &source, 0x407, 0, VT_BOOL), DISP_E_TYPEMISMATCH);
}

TEST(VariantChangeTypeTest, ObjectsAndArrays) {
    CountedObject object;
    ScopedVariant source;
    source.vt = VT_DISPATCH;
    source.pdispVal = &object;
    object.AddRef();
    ScopedVariant result;
    // The default property is not called: objects are no values.
    EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(result.vt, VT_UNKNOWN);
    EXPECT_EQ(object.refs, 3u);
    ScopedVariant back;
    ASSERT_EQ(VariantChangeType(&back, &result, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(object.refs, 4u);
    VariantClear(&back);
    VariantClear(&result);

    CountedObject plain;
    plain.dispatch = false;
    ScopedVariant unknown;
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = &plain;
    plain.AddRef();
    EXPECT_EQ(VariantChangeType(&result, &unknown, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(plain.refs, 2u);

    ScopedVariant empty;
    ASSERT_EQ(VariantChangeType(&result, &empty, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(result.pdispVal, nullptr);

    ScopedVariant array;
    array.vt = VT_ARRAY | VT_UI1;
    array.parray = SafeArrayCreateVector(VT_UI1, 0, 2);
    EXPECT_EQ(VariantChangeType(&result, &array, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&result, &array, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(VariantChangeType(&result, &array, 0, VT_ARRAY | VT_UI1), S_OK);
    EXPECT_NE(result.parray, array.parray);
}

} // namespace
