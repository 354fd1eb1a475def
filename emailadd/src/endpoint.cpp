// The endpoint of the add-record page.
#include "endpoint.h"

#include "fault_texts.h"

namespace kvemailadd {

VbError EndPointUrlOf(std::u16string_view workgroupUrl, std::u16string& endpoint) {
    if (workgroupUrl.empty())
        return VbError::InvalidArgument;
    return CatchOutOfMemory([&] {
        endpoint.assign(workgroupUrl);
        if (workgroupUrl.back() != u'/')
            endpoint.push_back(u'/');
        endpoint.append(faults::kAddRecordPage);
        return VbError::None;
    });
}

} // namespace kvemailadd
