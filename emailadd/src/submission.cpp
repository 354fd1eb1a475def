// Execute: checks the command, wraps the records in the document frame and
// submits the document through the SOAP toolkit (RunRPC, rpc_submission.cpp),
// reporting every outcome through the three result properties.
#include <kvwin/com_ptr.h>
#include <objbase.h>
#include <oleauto.h>

#include <new>
#include <stdexcept>

#include "endpoint.h"
#include "failure_text.h"
#include "fault_texts.h"
#include "kv_client.h"

namespace kvemailadd {

void KVClient::ReportFailure(LONG number, std::u16string_view description) {
    // With no memory left for the report, the emptied result stays.
    CatchOutOfMemory([&] { return SetResult(DecimalNumber(number), description, {}); });
}

VbError KVClient::GetEndPointURL(std::u16string_view workgroupUrl, std::u16string& endpoint) const {
    return EndPointUrlOf(workgroupUrl, endpoint);
}

SHORT KVClient::Execute(std::u16string_view command) {
    try {
        SetResult({}, {}, {});
        std::u16string endpoint;
        if (VbError error = GetEndPointURL(WorkgroupURL_, endpoint); error != VbError::None) {
            ReportFailure(static_cast<LONG>(error), VbErrorDescription(error));
            return 0;
        }
        if (command != faults::kAddRecordCommand) {
            std::u16string message(faults::kInvalidCommandStart);
            message.append(command);
            message.append(faults::kInvalidCommandEnd);
            SetResult(faults::kInvalidCommandCode, message, {});
            return 0;
        }
        if (VbError error = WrapInFrame(); error != VbError::None) {
            ReportFailure(static_cast<LONG>(error), VbErrorDescription(error));
            return 0;
        }
        return RunRPC(endpoint, command, recordText_.text());
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    ReportFailure(static_cast<LONG>(VbError::OutOfMemory),
                  VbErrorDescription(VbError::OutOfMemory));
    return 0;
}

} // namespace kvemailadd
