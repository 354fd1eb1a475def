// The consistency check of interface descriptions: a DISPID is used once
// per kind, and a name always names the same DISPID.
#include <gtest/gtest.h>

#include <kvwin/dispatch_table.h>

namespace {

using namespace kvwin::com;

struct IWidget : IDispatch {
    STDMETHOD(First)(LONG value) PURE;
    STDMETHOD(Second)(LONG value) PURE;
    STDMETHOD(get_Value)(LONG* value) PURE;
};

constexpr IID kIid{};

inline constexpr DispatchMember kGetAndPutShareTheirId[] = {
    PropertyGet<&IWidget::get_Value>(1, "Value", "", Retval<VT_I4>{}),
    PropertyPut<&IWidget::First>(1, "value", "", Params<VT_I4>{}),
    Method<&IWidget::Second>(2, "Second", "", Params<VT_I4>{})};
inline constexpr DispatchMember kTwoMethodsOneId[] = {
    Method<&IWidget::First>(1, "First", "", Params<VT_I4>{}),
    Method<&IWidget::Second>(1, "Second", "", Params<VT_I4>{})};
inline constexpr DispatchMember kOneNameTwoIds[] = {
    Method<&IWidget::First>(1, "Twin", "", Params<VT_I4>{}),
    Method<&IWidget::Second>(2, "TWIN", "", Params<VT_I4>{})};
inline constexpr DispatchMember kOneIdTwoNames[] = {
    PropertyGet<&IWidget::get_Value>(1, "Value", "", Retval<VT_I4>{}),
    PropertyPut<&IWidget::First>(1, "Other", "", Params<VT_I4>{})};

static_assert(IsConsistent(DispatchInterface{&kIid, "IWidget", "", kGetAndPutShareTheirId}));

TEST(DispatchDescription, ConsistencyTable) {
    struct Case {
        const char* label;
        DispatchInterface description;
        bool consistent;
    } cases[] = {
        {"get and put share their DISPID", {&kIid, "IWidget", "", kGetAndPutShareTheirId}, true},
        {"two methods, one DISPID", {&kIid, "IWidget", "", kTwoMethodsOneId}, false},
        {"one name, two DISPIDs", {&kIid, "IWidget", "", kOneNameTwoIds}, false},
        {"one DISPID, two names", {&kIid, "IWidget", "", kOneIdTwoNames}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsConsistent(c.description), c.consistent);
    }
}

} // namespace
