// The object and factory templates on classes of the test program itself:
// construction that fails, classes that refuse aggregation, and what a
// factory hands out, with the program's own module lock count.
#include <gtest/gtest.h>

#include <kvwin/class_factory.h>
#include <kvwin/com_ptr.h>

#include "component/probe_interfaces.h"

namespace {

using kvwin::com::ComPtr;

inline constexpr CLSID CLSID_Counted = {
    0x6F1D2A20, 0x3B4C, 0x4D5E, {0x8F, 0x60, 0x71, 0x82, 0x93, 0xA4, 0xB5, 0xC6}};

int liveCounted = 0;
HRESULT finalConstructResult = S_OK;

class Counted : public IProbeCounter {
  public:
    static constexpr const CLSID& kClassId = CLSID_Counted;
    static kvwin::com::InterfaceTable Interfaces() {
        static constexpr kvwin::com::InterfaceEntry kTable[] = {
            kvwin::com::Entry<Counted, IProbeCounter>(IID_IProbeCounter)};
        return kTable;
    }
    Counted() { ++liveCounted; }
    ~Counted() { --liveCounted; }
    HRESULT FinalConstruct() { return finalConstructResult; }
    STDMETHODIMP LiveObjects(LONG* count) override {
        *count = liveCounted;
        return S_OK;
    }
};

class Solo : public IProbeCounter {
  public:
    static constexpr bool kRefusesAggregation = true;
    static kvwin::com::InterfaceTable Interfaces() {
        static constexpr kvwin::com::InterfaceEntry kTable[] = {
            kvwin::com::Entry<Solo, IProbeCounter>(IID_IProbeCounter)};
        return kTable;
    }
    STDMETHODIMP LiveObjects(LONG* count) override {
        *count = 0;
        return S_OK;
    }
};

// A stand-in outer object; it is never called back here.
struct DummyOuter final : IUnknown {
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

TEST(ComObject, FailedFinalConstructDestroysTheObject) {
    finalConstructResult = E_ABORT;
    IProbeCounter* counter = reinterpret_cast<IProbeCounter*>(1);
    EXPECT_EQ(kvwin::com::CreateObject<Counted>(IID_IProbeCounter, &counter), E_ABORT);
    EXPECT_EQ(counter, nullptr);
    EXPECT_EQ(liveCounted, 0);
    EXPECT_EQ(kvwin::com::ThisModule().Count(), 0);
    finalConstructResult = S_OK;
    ASSERT_EQ(kvwin::com::CreateObject<Counted>(IID_IProbeCounter, &counter), S_OK);
    EXPECT_EQ(liveCounted, 1);
    EXPECT_EQ(kvwin::com::ThisModule().Count(), 1);
    EXPECT_EQ(counter->Release(), 0u);
    EXPECT_EQ(liveCounted, 0);
    EXPECT_EQ(kvwin::com::CanUnloadNow(), S_OK);
}

TEST(ComObject, InterfaceItDoesNotHaveLeavesNothingBehind) {
    IDispatch* dispatch = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(kvwin::com::CreateObject<Counted>(IID_IDispatch, &dispatch), E_NOINTERFACE);
    EXPECT_EQ(dispatch, nullptr);
    EXPECT_EQ(liveCounted, 0);
    EXPECT_EQ(kvwin::com::ThisModule().Count(), 0);
}

TEST(ComObject, ClassMayRefuseAggregation) {
    DummyOuter outer;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(kvwin::com::CreateInstance<Solo>(&outer, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(kvwin::com::CreateInstance<Counted>(&outer, IID_IUnknown, &object), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);
    EXPECT_EQ(liveCounted, 0);
}

TEST(ClassFactory, HandsOutFactoriesOfItsClassesOnly) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(
        kvwin::com::GetClassObject<Counted>(CLSID_Counted, IID_IClassFactory, factory.OutVoid()),
        S_OK);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, unknown.OutVoid()), S_OK);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    ComPtr<IProbeCounter> counter;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IProbeCounter, counter.OutVoid()), S_OK);
    LONG live = 0;
    counter->LiveObjects(&live);
    EXPECT_EQ(live, 1);

    other = reinterpret_cast<void*>(1);
    EXPECT_EQ(kvwin::com::GetClassObject<Counted>(CLSID_Probe, IID_IClassFactory, &other),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
    other = reinterpret_cast<void*>(1);
    EXPECT_EQ(kvwin::com::GetClassObject<Counted>(CLSID_Counted, IID_IDispatch, &other),
              E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

} // namespace
