// Execute: checks the command, wraps the records in the document frame and
// submits the document through the SOAP toolkit, reporting every outcome
// through the three result properties.
//
// The submission goes as far as creating the toolkit's connector: where the
// toolkit is not installed that fails, and Execute reports it.
#include <kvwin/com_ptr.h>
#include <objbase.h>
#include <oleauto.h>

#include <new>
#include <stdexcept>

#include "endpoint.h"
#include "failure_text.h"
#include "fault_texts.h"
#include "kv_client.h"
#include "toolkit_identity.h"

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

SHORT KVClient::RunRPC(std::u16string_view endpoint, std::u16string_view method,
                       std::u16string_view document) {
    SetResult({}, {}, {});
    if (method.empty()) {
        SetResult(faults::kEmptyMethodCode, faults::kEmptyMethod, {});
        return 0;
    }
    if (document.empty()) {
        std::u16string message(faults::kEmptyDocument);
        message.append(method);
        SetResult(faults::kEmptyDocumentCode, message, {});
        return 0;
    }

    // A record left by an earlier call must not pass for this one's.
    SetErrorInfo(0, nullptr);
    kvwin::com::ComPtr<IUnknown> connector;
    const HRESULT created = CoCreateInstance(CLSID_HttpConnector30, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_ISoapConnector, connector.OutVoid());
    if (FAILED(created)) {
        SetResult(faults::kConnectorCode,
                  std::u16string(faults::kConnector) +
                      FailureDetails(CallFailureDescription(created), created),
                  {});
        return 0;
    }

    // The requests through the toolkit's objects are not made yet.
    ReportFailure(E_NOTIMPL, SystemErrorText(E_NOTIMPL));
    return 0;
}

} // namespace kvemailadd
