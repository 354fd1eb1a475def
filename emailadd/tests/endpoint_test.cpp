// The endpoint built from the workgroup's address.
#include <gtest/gtest.h>

#include "endpoint.h"
#include "text_helpers.h"

namespace kvemailadd {
namespace {

struct EndpointCase {
    std::u16string address;
    VbError error;
    std::string endpoint;
};

TEST(EndpointTest, ASlashIsAddedUnlessTheAddressEndsInOne) {
    const EndpointCase cases[] = {
        {u"x", VbError::None, "x/API/kvaddAPI.asp"},
        {u"x/", VbError::None, "x/API/kvaddAPI.asp"},
        {u"x\\", VbError::None, "x\\/API/kvaddAPI.asp"},
        {u"http://h/wg//", VbError::None, "http://h/wg//API/kvaddAPI.asp"},
        {u"/", VbError::None, "/API/kvaddAPI.asp"},
        {u" ", VbError::None, " /API/kvaddAPI.asp"},
        {u"", VbError::InvalidArgument, ""},
    };
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(test::Shown(c.address));
        std::u16string endpoint;
        EXPECT_EQ(EndPointUrlOf(c.address, endpoint), c.error);
        EXPECT_EQ(test::Shown(endpoint), c.endpoint);
    }
}

} // namespace
} // namespace kvemailadd
