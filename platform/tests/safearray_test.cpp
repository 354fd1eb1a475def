// Safe arrays: element sizes and features by type, bounds of several
// dimensions and their order, bounds-checked element access with the
// copies and references it makes, locking, copying, and sizes that would
// overflow. One-dimensional byte arrays (request bodies) come first.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "automation_test_support.h"
#include <oleauto.h>

namespace {

using kvwin::test::CountedObject;
using kvwin::test::OwnedBstr;
using kvwin::test::ScopedVariant;
using kvwin::test::TextOf;

// Destroys the array at the end of the scope.
struct ArrayOwner {
    SAFEARRAY* psa;
    ~ArrayOwner() {
        if (psa != nullptr)
            EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    }
};

TEST(SafeArrayTest, ByteVectorHasBoundsDataAndType) {
    ArrayOwner a{SafeArrayCreateVector(VT_UI1, 0, 16)};
    ASSERT_NE(a.psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(a.psa), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(a.psa), 1u);
    LONG lower = -1, upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(a.psa, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a.psa, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 15);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(a.psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);
    EXPECT_TRUE(a.psa->fFeatures & FADF_HAVEVARTYPE);

    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.psa, &data), S_OK);
    EXPECT_EQ(a.psa->cLocks, 1u);
    auto* bytes = static_cast<BYTE*>(data);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    std::memcpy(bytes, "multipart body!!", 16);
    EXPECT_EQ(SafeArrayUnaccessData(a.psa), S_OK);
    EXPECT_EQ(a.psa->cLocks, 0u);

    LONG index = 5;
    BYTE b = 0;
    EXPECT_EQ(SafeArrayGetElement(a.psa, &index, &b), S_OK);
    EXPECT_EQ(b, 'p');
    for (LONG bad : {LONG(-1), LONG(16), LONG(INT_MAX), LONG(INT_MIN)}) {
        SCOPED_TRACE(bad);
        b = 0x11;
        EXPECT_EQ(SafeArrayGetElement(a.psa, &bad, &b), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayPutElement(a.psa, &bad, &b), DISP_E_BADINDEX);
        EXPECT_EQ(b, 0x11);
    }
    EXPECT_EQ(SafeArrayGetLBound(a.psa, 0, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(a.psa, 2, &upper), DISP_E_BADINDEX);
}

TEST(SafeArrayTest, EmptyAndOffsetVectors) {
    ArrayOwner empty{SafeArrayCreateVector(VT_UI1, 0, 0)};
    ASSERT_NE(empty.psa, nullptr);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(empty.psa, 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    LONG index = 0;
    BYTE b = 0;
    EXPECT_EQ(SafeArrayGetElement(empty.psa, &index, &b), DISP_E_BADINDEX);
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(empty.psa, &data), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(empty.psa), S_OK);

    ArrayOwner offset{SafeArrayCreateVector(VT_I2, -5, 3)};
    ASSERT_NE(offset.psa, nullptr);
    SHORT value = 1234;
    index = -3;
    EXPECT_EQ(SafeArrayPutElement(offset.psa, &index, &value), S_OK);
    EXPECT_EQ(static_cast<SHORT*>(offset.psa->pvData)[2], 1234);
    index = -6;
    EXPECT_EQ(SafeArrayPutElement(offset.psa, &index, &value), DISP_E_BADINDEX);

    ArrayOwner top{SafeArrayCreateVector(VT_UI1, INT_MAX, 1)};
    ASSERT_NE(top.psa, nullptr);
    EXPECT_EQ(SafeArrayGetUBound(top.psa, 1, &upper), S_OK);
    EXPECT_EQ(upper, INT_MAX);
}

TEST(SafeArrayTest, ElementSizesAndFeaturesByType) {
    struct Case {
        VARTYPE vt;
        UINT size;
        USHORT feature;
    } cases[] = {
        {VT_UI1, 1, 0},
        {VT_I1, 1, 0},
        {VT_I2, 2, 0},
        {VT_UI2, 2, 0},
        {VT_BOOL, 2, 0},
        {VT_I4, 4, 0},
        {VT_UI4, 4, 0},
        {VT_INT, 4, 0},
        {VT_UINT, 4, 0},
        {VT_R4, 4, 0},
        {VT_ERROR, 4, 0},
        {VT_R8, 8, 0},
        {VT_DATE, 8, 0},
        {VT_CY, 8, 0},
        {VT_I8, 8, 0},
        {VT_UI8, 8, 0},
        {VT_DECIMAL, 16, 0},
        {VT_BSTR, sizeof(BSTR), FADF_BSTR},
        {VT_UNKNOWN, sizeof(IUnknown*), FADF_UNKNOWN},
        {VT_DISPATCH, sizeof(IDispatch*), FADF_DISPATCH},
        {VT_VARIANT, 24, FADF_VARIANT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vt);
        ArrayOwner a{SafeArrayCreateVector(c.vt, 0, 2)};
        ASSERT_NE(a.psa, nullptr);
        EXPECT_EQ(SafeArrayGetElemsize(a.psa), c.size);
        EXPECT_EQ(a.psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT),
                  c.feature);
        bool iface = c.vt == VT_UNKNOWN || c.vt == VT_DISPATCH;
        EXPECT_EQ(a.psa->fFeatures & (FADF_HAVEVARTYPE | FADF_HAVEIID),
                  iface ? FADF_HAVEIID : FADF_HAVEVARTYPE);
        VARTYPE vt = VT_EMPTY;
        EXPECT_EQ(SafeArrayGetVartype(a.psa, &vt), S_OK);
        EXPECT_EQ(vt, c.vt);
    }
    for (VARTYPE bad : {VARTYPE(VT_EMPTY), VARTYPE(VT_NULL), VARTYPE(VT_VOID), VARTYPE(15),
                        VARTYPE(VT_I4 | VT_BYREF), VARTYPE(VT_LPSTR)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SafeArrayCreateVector(bad, 0, 1), nullptr);
    }
}

TEST(SafeArrayTest, SeveralDimensionsKeepTheirBoundsAndOrder) {
    SAFEARRAYBOUND bounds[] = {{3, 1}, {4, 10}};
    ArrayOwner a{SafeArrayCreate(VT_I4, 2, bounds)};
    ASSERT_NE(a.psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(a.psa), 2u);
    struct Bound {
        UINT dim;
        LONG lower, upper;
    } expected[] = {{1, 1, 3}, {2, 10, 13}};
    for (const Bound& b : expected) {
        SCOPED_TRACE(b.dim);
        LONG lower = 0, upper = 0;
        EXPECT_EQ(SafeArrayGetLBound(a.psa, b.dim, &lower), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(a.psa, b.dim, &upper), S_OK);
        EXPECT_EQ(lower, b.lower);
        EXPECT_EQ(upper, b.upper);
    }
    LONG lower = 0;
    EXPECT_EQ(SafeArrayGetLBound(a.psa, 3, &lower), DISP_E_BADINDEX);

    // The first index varies fastest: (i, j) lies at (i - 1) + 3 * (j - 10).
    for (LONG j = 10; j <= 13; ++j)
        for (LONG i = 1; i <= 3; ++i) {
            LONG indices[] = {i, j};
            LONG value = i * 100 + j;
            ASSERT_EQ(SafeArrayPutElement(a.psa, indices, &value), S_OK);
        }
    const auto* data = static_cast<const LONG*>(a.psa->pvData);
    EXPECT_EQ(data[0], 110);
    EXPECT_EQ(data[1], 210);
    EXPECT_EQ(data[3], 111);
    EXPECT_EQ(data[11], 313);
    LONG indices[] = {2, 12};
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(a.psa, indices, &value), S_OK);
    EXPECT_EQ(value, 212);
    LONG outside[][2] = {{0, 10}, {4, 10}, {1, 9}, {1, 14}};
    for (auto& index : outside)
        EXPECT_EQ(SafeArrayGetElement(a.psa, index, &value), DISP_E_BADINDEX);
}

TEST(SafeArrayTest, LockingGuardsDestroy) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayLock(psa), S_OK);
    EXPECT_EQ(SafeArrayLock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);

    // The lock count stops at 65535; element access then fails and leaves
    // the count as it was.
    for (int i = 0; i < 65535; ++i)
        ASSERT_EQ(SafeArrayLock(psa), S_OK);
    EXPECT_EQ(SafeArrayLock(psa), E_UNEXPECTED);
    LONG index = 0;
    BYTE b = 0;
    EXPECT_EQ(SafeArrayGetElement(psa, &index, &b), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayPutElement(psa, &index, &b), E_UNEXPECTED);
    EXPECT_EQ(psa->cLocks, 65535u);
    for (int i = 0; i < 65535; ++i)
        ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);

    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
    EXPECT_EQ(SafeArrayLock(nullptr), E_INVALIDARG);
    EXPECT_EQ(SafeArrayUnlock(nullptr), E_INVALIDARG);
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(SafeArrayAccessData(nullptr, &data), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
    EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
}

TEST(SafeArrayTest, StringElementsAreCopiedInAndOut) {
    ArrayOwner a{SafeArrayCreateVector(VT_BSTR, 0, 2)};
    ASSERT_NE(a.psa, nullptr);
    const OLECHAR text[] = {u'a', 0, u'b'};
    OwnedBstr source(SysAllocStringLen(text, 3));
    LONG index = 1;
    ASSERT_EQ(SafeArrayPutElement(a.psa, &index, source.get()), S_OK);
    BSTR stored = static_cast<BSTR*>(a.psa->pvData)[1];
    EXPECT_NE(stored, source.get());
    EXPECT_EQ(TextOf(stored), std::u16string(text, 3));
    // Replacing frees the old copy (the leak checker would see it kept).
    OwnedBstr second(SysAllocString(u"second"));
    ASSERT_EQ(SafeArrayPutElement(a.psa, &index, second.get()), S_OK);
    OwnedBstr out;
    ASSERT_EQ(SafeArrayGetElement(a.psa, &index, out.out()), S_OK);
    EXPECT_NE(out.get(), static_cast<BSTR*>(a.psa->pvData)[1]);
    EXPECT_EQ(TextOf(out.get()), u"second");
    // An element never written reads as a null string.
    index = 0;
    BSTR unset = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(SafeArrayGetElement(a.psa, &index, &unset), S_OK);
    EXPECT_EQ(unset, nullptr);
    EXPECT_EQ(SafeArrayPutElement(a.psa, &index, nullptr), S_OK);
}

TEST(SafeArrayTest, VariantAndInterfaceElementsOwnTheirValues) {
    CountedObject object;
    {
        ArrayOwner a{SafeArrayCreateVector(VT_VARIANT, 0, 2)};
        ASSERT_NE(a.psa, nullptr);
        ScopedVariant text;
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(u"deep");
        LONG index = 0;
        ASSERT_EQ(SafeArrayPutElement(a.psa, &index, &text), S_OK);
        auto* stored = static_cast<VARIANT*>(a.psa->pvData);
        EXPECT_NE(stored[0].bstrVal, text.bstrVal);
        ScopedVariant out;
        ASSERT_EQ(SafeArrayGetElement(a.psa, &index, &out), S_OK);
        EXPECT_EQ(TextOf(out.bstrVal), u"deep");
        EXPECT_NE(out.bstrVal, stored[0].bstrVal);

        ScopedVariant holder;
        holder.vt = VT_DISPATCH;
        holder.pdispVal = &object;
        object.AddRef();
        index = 1;
        ASSERT_EQ(SafeArrayPutElement(a.psa, &index, &holder), S_OK);
        EXPECT_EQ(object.refs, 3u);
    }
    EXPECT_EQ(object.refs, 1u); // the array and the holder let go

    {
        ArrayOwner a{SafeArrayCreateVector(VT_UNKNOWN, 0, 1)};
        ASSERT_NE(a.psa, nullptr);
        LONG index = 0;
        ASSERT_EQ(SafeArrayPutElement(a.psa, &index, static_cast<IUnknown*>(&object)), S_OK);
        EXPECT_EQ(object.refs, 2u);
        IUnknown* out = nullptr;
        ASSERT_EQ(SafeArrayGetElement(a.psa, &index, &out), S_OK);
        EXPECT_EQ(out, static_cast<IUnknown*>(&object));
        EXPECT_EQ(object.refs, 3u);
        out->Release();
        ASSERT_EQ(SafeArrayPutElement(a.psa, &index, nullptr), S_OK);
        EXPECT_EQ(object.refs, 1u);
        ASSERT_EQ(SafeArrayPutElement(a.psa, &index, static_cast<IUnknown*>(&object)), S_OK);
    }
    EXPECT_EQ(object.refs, 1u);
}

TEST(SafeArrayTest, CopyIsDeep) {
    SAFEARRAYBOUND bounds[] = {{2, 1}, {2, 0}};
    ArrayOwner a{SafeArrayCreate(VT_BSTR, 2, bounds)};
    ASSERT_NE(a.psa, nullptr);
    LONG indices[] = {2, 1};
    OwnedBstr text(SysAllocString(u"corner"));
    ASSERT_EQ(SafeArrayPutElement(a.psa, indices, text.get()), S_OK);
    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(SafeArrayCopy(a.psa, &raw), S_OK);
    ArrayOwner copy{raw};
    ASSERT_NE(copy.psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(copy.psa), 2u);
    LONG lower = 0;
    EXPECT_EQ(SafeArrayGetLBound(copy.psa, 1, &lower), S_OK);
    EXPECT_EQ(lower, 1);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(copy.psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_BSTR);
    BSTR original = static_cast<BSTR*>(a.psa->pvData)[3];
    BSTR copied = static_cast<BSTR*>(copy.psa->pvData)[3];
    EXPECT_NE(copied, original);
    EXPECT_EQ(TextOf(copied), u"corner");

    ArrayOwner bytes{SafeArrayCreateVector(VT_UI1, 0, 3)};
    std::memcpy(bytes.psa->pvData, "xyz", 3);
    ASSERT_EQ(SafeArrayCopy(bytes.psa, &raw), S_OK);
    ArrayOwner bytesCopy{raw};
    EXPECT_EQ(std::memcmp(bytesCopy.psa->pvData, "xyz", 3), 0);

    raw = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(SafeArrayCopy(nullptr, &raw), S_OK);
    EXPECT_EQ(raw, nullptr);
}

TEST(SafeArrayTest, SizesThatOverflowAreRefused) {
    EXPECT_EQ(SafeArrayCreateVector(VT_UI1, 0, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 0x10000000u), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_I8, 0, 0x20000000u), nullptr);
    // The upper bound would not fit a LONG.
    EXPECT_EQ(SafeArrayCreateVector(VT_UI1, INT_MAX, 2), nullptr);
    SAFEARRAYBOUND wide[] = {{0x10000, 0}, {0x10000, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 2, wide), nullptr);
    SAFEARRAYBOUND wrap[] = {{0x80000000u, 0}, {2, 0}, {0x80000000u, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 3, wrap), nullptr);
    SAFEARRAYBOUND one[] = {{1, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 0, one), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 1, nullptr), nullptr);
    // A zero-length dimension makes an empty array whatever the others.
    SAFEARRAYBOUND zero[] = {{0, 0}, {0x7FFFFFFFu, 0}};
    ArrayOwner empty{SafeArrayCreate(VT_UI1, 2, zero)};
    EXPECT_NE(empty.psa, nullptr);
}

TEST(SafeArrayTest, LargeByteVectorRoundTrips) {
    constexpr ULONG kSize = 1u << 20;
    ArrayOwner a{SafeArrayCreateVector(VT_UI1, 0, kSize)};
    ASSERT_NE(a.psa, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.psa, &data), S_OK);
    auto* bytes = static_cast<BYTE*>(data);
    for (ULONG i = 0; i < kSize; ++i)
        bytes[i] = static_cast<BYTE>(i * 31);
    ASSERT_EQ(SafeArrayUnaccessData(a.psa), S_OK);
    LONG last = kSize - 1;
    BYTE b = 0;
    ASSERT_EQ(SafeArrayGetElement(a.psa, &last, &b), S_OK);
    EXPECT_EQ(b, static_cast<BYTE>((kSize - 1) * 31));
}

} // namespace
