// Per-thread COM state: initialisation counts and modes, and the thread's
// error-info slot (hand-over by GetErrorInfo, clearing, release at
// CoUninitialize and at thread exit, no sharing between threads).
#include <gtest/gtest.h>

#include <thread>

#include "com_fixture.h"

namespace {

using kvwin::test::Bstr;
using kvwin::test::Narrow;

// An error-info record that counts its references, so that tests see when
// the runtime lets go of it.
class CountedRecord final : public IErrorInfo {
  public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IErrorInfo)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetGUID(GUID* guid) override {
        *guid = GUID_NULL;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* out) override { return Empty(out); }
    STDMETHODIMP GetDescription(BSTR* out) override { return Empty(out); }
    STDMETHODIMP GetHelpFile(BSTR* out) override { return Empty(out); }
    STDMETHODIMP GetHelpContext(DWORD* out) override {
        *out = 0;
        return S_OK;
    }
    ULONG refs = 1; // the test's own reference

  private:
    static HRESULT Empty(BSTR* out) {
        *out = SysAllocString(u"");
        return S_OK;
    }
};

TEST(Apartment, CountsInitialisationsAndKeepsTheFirstMode) {
    std::thread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        // Still initialised once, still an apartment.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        // Fully uninitialised: any mode may start afresh.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
        CoUninitialize();
        CoUninitialize();
        CoUninitialize(); // one too many does nothing
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    }).join();
}

TEST(Apartment, ActivationNeedsAnInitialisedThread) {
    std::thread([] {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(
            CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            CO_E_NOTINITIALIZED);
        EXPECT_EQ(object, nullptr);
        object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoGetClassObject(CLSID_Probe, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   &object),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(object, nullptr);
        // Each thread has its own count: another thread's does not help.
        CoInitialize(nullptr);
        std::thread([] {
            void* inner = nullptr;
            EXPECT_EQ(
                CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &inner),
                CO_E_NOTINITIALIZED);
        }).join();
        CoUninitialize();
    }).join();
}

TEST(ErrorInfo, GetHandsTheRecordOverAndEmptiesTheSlot) {
    CountedRecord record;
    ASSERT_EQ(SetErrorInfo(0, &record), S_OK);
    EXPECT_EQ(record.refs, 2u);
    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    EXPECT_EQ(got, &record);
    EXPECT_EQ(record.refs, 2u); // the slot's reference is now the caller's
    got->Release();
    got = reinterpret_cast<IErrorInfo*>(1);
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
}

TEST(ErrorInfo, SetReplacesAndNullClears) {
    CountedRecord first;
    CountedRecord second;
    SetErrorInfo(0, &first);
    SetErrorInfo(0, &first); // the same record again keeps one reference
    EXPECT_EQ(first.refs, 2u);
    SetErrorInfo(0, &second);
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(second.refs, 2u);
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(second.refs, 1u);
    IErrorInfo* got = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
}

TEST(ErrorInfo, ReleasedAtTheLastUninitialiseAndAtThreadExit) {
    CountedRecord atUninit;
    CountedRecord atExit;
    std::thread([&] {
        CoInitialize(nullptr);
        CoInitialize(nullptr);
        SetErrorInfo(0, &atUninit);
        CoUninitialize();
        EXPECT_EQ(atUninit.refs, 2u); // still initialised once
        CoUninitialize();
        EXPECT_EQ(atUninit.refs, 1u);
        SetErrorInfo(0, &atExit);
    }).join();
    EXPECT_EQ(atExit.refs, 1u);
}

TEST(ErrorInfo, EachThreadHasItsOwnSlot) {
    CountedRecord record;
    SetErrorInfo(0, &record);
    std::thread([] {
        IErrorInfo* got = nullptr;
        EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    }).join();
    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    got->Release();
}

TEST(ErrorInfo, CreatedRecordKeepsItsFieldsAndServesBothInterfaces) {
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    EXPECT_EQ(create->SetGUID(IID_IProbe), S_OK);
    OLECHAR source[] = u"KvTest.Probe";
    OLECHAR description[] = u"It broke";
    EXPECT_EQ(create->SetSource(source), S_OK);
    EXPECT_EQ(create->SetDescription(description), S_OK);
    EXPECT_EQ(create->SetHelpFile(nullptr), S_OK);
    EXPECT_EQ(create->SetHelpContext(7), S_OK);
    source[0] = u'X'; // the record keeps its own copies

    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    GUID guid{};
    EXPECT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_TRUE(IsEqualGUID(guid, IID_IProbe));
    Bstr text;
    EXPECT_EQ(info->GetSource(text.Out()), S_OK);
    EXPECT_EQ(text.text(), "KvTest.Probe");
    EXPECT_EQ(info->GetDescription(text.Out()), S_OK);
    EXPECT_EQ(text.text(), "It broke");
    EXPECT_EQ(info->GetHelpFile(text.Out()), S_OK);
    ASSERT_NE(text.get(), nullptr); // a real, empty string
    EXPECT_EQ(SysStringLen(text.get()), 0u);
    DWORD context = 0;
    EXPECT_EQ(info->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 7u);

    ICreateErrorInfo* again = nullptr;
    EXPECT_EQ(info->QueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, create);
    again->Release();
    IDispatch* notThere = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(info->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&notThere)),
              E_NOINTERFACE);
    EXPECT_EQ(notThere, nullptr);
    EXPECT_EQ(info->Release(), 1u);
    EXPECT_EQ(create->Release(), 0u);
}

} // namespace
