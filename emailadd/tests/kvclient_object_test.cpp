// The COM object KVClient, called as scripts and compiled callers call it:
// late-bound through IDispatch by name, and through _KVClient's own slots.
#include <gtest/gtest.h>

#include <kvwin/com_ptr.h>

#include <string>
#include <vector>

#include "kv_client_object.h"
#include "machine_fixture.h"
#include "text_helpers.h"
#include <kvtest/com_test.h>

namespace kvemailadd {
namespace {

using kvtest::Bstr;
using kvwin::com::ComPtr;
using test::Shown;

class KVClientObjectTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(kvwin::com::CreateObject<KVClientObject>(IID__KVClient, client_.Out()), S_OK);
        ASSERT_EQ(client_->QueryInterface(IID_IDispatch, dispatch_.OutVoid()), S_OK);
    }

    DISPID IdOf(const std::u16string& name) {
        std::u16string copy = name;
        LPOLESTR names[] = {copy.data()};
        DISPID id = 0;
        EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK) << Shown(name);
        return id;
    }

    // Invokes by name with the arguments in order; the result in *result.
    HRESULT Call(const std::u16string& name, WORD flags, std::vector<VARIANT> args, VARIANT* result,
                 EXCEPINFO* excep = nullptr) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        DISPID putId = DISPID_PROPERTYPUT;
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        UINT argErr = 0;
        const HRESULT hr =
            dispatch_->Invoke(IdOf(name), IID_NULL, 0x409, flags, &params, result, excep, &argErr);
        for (VARIANT& arg : args)
            VariantClear(&arg);
        return hr;
    }

    static VARIANT Text(const std::u16string& text) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return v;
    }
    static VARIANT Int(LONG value) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
        return v;
    }

    kvtest::Apartment apartment_;
    ComPtr<_KVClient> client_;
    ComPtr<IDispatch> dispatch_;
};

TEST_F(KVClientObjectTest, EveryMemberIsFoundByNameUnderItsDispid) {
    const std::pair<const char*, DISPID> members[] = {
        {"WorkgroupURL", 0x6803000F},
        {"UseFieldNames", 0x6803000E},
        {"AddInterface", 0x6803000D},
        {"HTTPTimeout", 0x6803000C},
        {"HTTPConnectTimeout", 0x6803000B},
        {"TempDirectoryForAttachments", 0x6803000A},
        {"WindowsAuthenticationType", 0x68030009},
        {"WindowsUserName", 0x68030008},
        {"WindowsUserPassword", 0x68030007},
        {"ProxyServer", 0x68030006},
        {"ProxyUser", 0x68030005},
        {"ProxyUserPassword", 0x68030004},
        {"SSLClientCertificateName", 0x68030003},
        {"ReturnMessage", 0x68030002},
        {"FaultCode", 0x68030001},
        {"FaultMessage", 0x68030000},
        {"BeginAddRecord", 0x60030010},
        {"EndAddRecord", 0x60030011},
        {"BeginAddAlert", 0x60030014},
        {"EndAddAlert", 0x60030015},
        {"SetAssigneeField", 0x60030016},
        {"SetDateField", 0x60030017},
        {"SetFloatField", 0x60030018},
        {"SetIntegerField", 0x60030019},
        {"SetPulldownField", 0x6003001A},
        {"SetRelNumField", 0x6003001B},
        {"SetReporterField", 0x6003001C},
        {"SetStatusField", 0x6003001D},
        {"SetTextField", 0x6003001E},
        {"SetTextAreaField", 0x6003001F},
        {"SetUrlField", 0x60030020},
        {"SetYesNoField", 0x60030021},
        {"SetHistoryComment", 0x60030022},
        {"MakeVisibleToGroups", 0x60030023},
        {"SetNoAlert", 0x60030024},
        {"SetRelativeAlert", 0x60030025},
        {"SetAbsoluteAlert", 0x60030026},
        {"SetRepeatAlert", 0x60030027},
        {"SetAlertAdditionalInfo", 0x60030028},
        {"AttachFile", 0x60030029},
        {"AttachURL", 0x6003002A},
        {"Execute", 0x6003002C},
    };
    for (const auto& [name, id] : members) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IdOf(test::W(name)), id);
    }
    // 13 read-write properties, 3 read-only ones and 26 methods.
    EXPECT_EQ(std::size(description::kKVClientMembers), 55u);
}

TEST_F(KVClientObjectTest, LateBoundPropertiesStartAtTheirInitialValuesAndKeepWhatIsPut) {
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Call(u"HTTPTimeout", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 30000);
    ASSERT_EQ(Call(u"UseFieldNames", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_FALSE);
    ASSERT_EQ(Call(u"WindowsAuthenticationType", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 0);
    ASSERT_EQ(Call(u"FaultMessage", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(result.bstrVal), 0u);
    VariantClear(&result);

    ASSERT_EQ(Call(u"HTTPTimeout", DISPATCH_PROPERTYPUT, {Int(-1)}, nullptr), S_OK);
    ASSERT_EQ(Call(u"ProxyUserPassword", DISPATCH_PROPERTYPUT, {Text(u"s\u00E9cret <&>")}, nullptr),
              S_OK);
    ASSERT_EQ(Call(u"HTTPTimeout", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.lVal, -1);
    ASSERT_EQ(Call(u"ProxyUserPassword", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(Shown(std::u16string(result.bstrVal, SysStringLen(result.bstrVal))),
              "s\\u00E9cret <&>");
    VariantClear(&result);

    // The result properties have no put.
    EXPECT_EQ(Call(u"FaultCode", DISPATCH_PROPERTYPUT, {Text(u"x")}, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST_F(KVClientObjectTest, BuildersReturnAnEmptyVariantAndFailuresCarryTheVisualBasicError) {
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_I4;
    ASSERT_EQ(Call(u"SetTextField", DISPATCH_METHOD, {Text(u"A&B"), Text(u"x<y>z")}, &result),
              S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);

    EXCEPINFO excep{};
    EXPECT_EQ(Call(u"SetRepeatAlert", DISPATCH_METHOD, {Text(u"Day"), Text(u"1"), Text(u"40000")},
                   &result, &excep),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, static_cast<SCODE>(0x800A0006));
    EXPECT_EQ(Shown(std::u16string(excep.bstrSource, SysStringLen(excep.bstrSource))),
              "KVEmailAdd.KVClient");
    EXPECT_EQ(Shown(std::u16string(excep.bstrDescription, SysStringLen(excep.bstrDescription))),
              "Overflow");
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);

    // Called through its slot, the member returns the error's HRESULT and
    // leaves the error record on the thread.
    VARIANT direct;
    VariantInit(&direct);
    Bstr day(u"Day"), one(u"1"), big(u"1e5");
    EXPECT_EQ(client_->SetRepeatAlert(day.get(), one.get(), big.get(), &direct),
              static_cast<HRESULT>(0x800A0006));
    EXPECT_EQ(direct.vt, VT_EMPTY);
    const kvtest::ErrorRecord record = kvtest::TakeErrorRecord();
    EXPECT_TRUE(record.present);
    EXPECT_EQ(Shown(record.source), "KVEmailAdd.KVClient");
    EXPECT_EQ(Shown(record.description), "Overflow");
    EXPECT_EQ(record.guid, IID__KVClient);
}

TEST_F(KVClientObjectTest, SlotsTakeNullStringsAsEmptyAndKeepABooleanOfOne) {
    ASSERT_EQ(client_->put_UseFieldNames(1), S_OK);
    VARIANT_BOOL flag = 0;
    ASSERT_EQ(client_->get_UseFieldNames(&flag), S_OK);
    EXPECT_EQ(flag, 1);

    VARIANT ignored;
    VariantInit(&ignored);
    ASSERT_EQ(client_->SetTextField(nullptr, nullptr, &ignored), S_OK);
    EXPECT_EQ(client_->SetTextField(nullptr, nullptr, nullptr), E_POINTER);
    Bstr address(u"http://h/");
    ASSERT_EQ(client_->put_WorkgroupURL(address.get()), S_OK);
    Bstr url;
    ASSERT_EQ(client_->get_WorkgroupURL(url.out()), S_OK);
    EXPECT_EQ(Shown(url.text()), "http://h/");
    // The caller's string stays the caller's.
    EXPECT_NE(url.get(), address.get());

    SHORT outcome = 7;
    ASSERT_EQ(client_->Execute(nullptr, &outcome), S_OK);
    EXPECT_EQ(outcome, 0);
    Bstr code, message, answer;
    ASSERT_EQ(client_->get_FaultCode(code.out()), S_OK);
    ASSERT_EQ(client_->get_FaultMessage(message.out()), S_OK);
    ASSERT_EQ(client_->get_ReturnMessage(answer.out()), S_OK);
    EXPECT_EQ(Shown(code.text()), "KVAPI-1001");
    EXPECT_EQ(Shown(message.text()), "Execute: Invalid Command Name ''.");
    EXPECT_EQ(Shown(answer.text()), "");
    EXPECT_EQ(client_->Execute(nullptr, nullptr), E_POINTER);
}

// Compiled callers reach members by slot: IUnknown's 3 and IDispatch's 4,
// then the interface's members in order (member n in slot 6 + n).
template <typename Fn> Fn Slot(_KVClient* object, size_t index) {
    void** table = *reinterpret_cast<void***>(object);
    return reinterpret_cast<Fn>(table[index]);
}

TEST_F(KVClientObjectTest, MembersStandInTheirSlotsInTheInterfacesOrder) {
    using PutText = HRESULT (*)(_KVClient*, BSTR);
    using GetText = HRESULT (*)(_KVClient*, BSTR*);
    using PutShort = HRESULT (*)(_KVClient*, SHORT);
    using Builder = HRESULT (*)(_KVClient*, VARIANT*);
    using TwoTexts = HRESULT (*)(_KVClient*, BSTR, BSTR, VARIANT*);
    using Execute = HRESULT (*)(_KVClient*, BSTR, SHORT*);
    _KVClient* raw = client_.Get();

    Bstr address(u"x"), name(u"N"), value(u"V"), command(u"AddRecord");
    ASSERT_EQ(Slot<PutText>(raw, 8)(raw, address.get()), S_OK); // put_WorkgroupURL
    ASSERT_EQ(Slot<PutShort>(raw, 20)(raw, -2), S_OK);          // put_WindowsAuthenticationType
    ASSERT_EQ(Slot<PutText>(raw, 32)(raw, name.get()), S_OK);   // put_SSLClientCertificateName
    VARIANT ignored;
    VariantInit(&ignored);
    ASSERT_EQ(Slot<Builder>(raw, 36)(raw, &ignored), S_OK); // BeginAddRecord
    ASSERT_EQ(Slot<TwoTexts>(raw, 48)(raw, name.get(), value.get(), &ignored),
              S_OK); // SetTextField
    ASSERT_EQ(Slot<TwoTexts>(raw, 60)(raw, name.get(), value.get(), &ignored), S_OK); // AttachURL
    SHORT outcome = 7;
    ASSERT_EQ(Slot<Execute>(raw, 61)(raw, command.get(), &outcome), S_OK);
    EXPECT_EQ(outcome, 0);

    Bstr url, certificate, code;
    ASSERT_EQ(Slot<GetText>(raw, 7)(raw, url.out()), S_OK);          // get_WorkgroupURL
    ASSERT_EQ(Slot<GetText>(raw, 31)(raw, certificate.out()), S_OK); // get_SSLClientCertificateName
    ASSERT_EQ(Slot<GetText>(raw, 34)(raw, code.out()), S_OK);        // get_FaultCode
    EXPECT_EQ(Shown(url.text()), "x");
    EXPECT_EQ(Shown(certificate.text()), "N");
    EXPECT_EQ(Shown(code.text()), "KVAPI-3001");
    SHORT authentication = 0;
    ASSERT_EQ(client_->get_WindowsAuthenticationType(&authentication), S_OK);
    EXPECT_EQ(authentication, -2);
}

TEST_F(KVClientObjectTest, TheObjectAnswersForItsInterfacesAndErrorInfo) {
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(client_->QueryInterface(IID_ISupportErrorInfo, support.OutVoid()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID__KVClient), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(client_->QueryInterface(IID_IClassFactory, unknown.OutVoid()), E_NOINTERFACE);

    // Two objects keep their documents apart.
    ComPtr<_KVClient> other;
    ASSERT_EQ(kvwin::com::CreateObject<KVClientObject>(IID__KVClient, other.Out()), S_OK);
    Bstr x(u"x");
    ASSERT_EQ(client_->put_WorkgroupURL(x.get()), S_OK);
    Bstr seen;
    ASSERT_EQ(other->get_WorkgroupURL(seen.out()), S_OK);
    EXPECT_EQ(Shown(seen.text()), "");
}

} // namespace
} // namespace kvemailadd
