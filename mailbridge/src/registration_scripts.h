// The registry scripts of KVEmailBridge, one per class: the programmatic
// identifiers with and without the version, and the class's key with its
// in-process server, apartment threading and type library. The type
// library's own keys are written from its description (bridge_description.h).
#pragma once

#include <string_view>

namespace kvmailbridge {

inline constexpr std::string_view kSendMailScript = R"(
HKCR
{
    KVEmailBridge.KVSendMail.1 = s 'KVSendMail Class'
    {
        CLSID = s '{40489230-77E8-4BCC-B73B-C8856DB0F795}'
    }
    KVEmailBridge.KVSendMail = s 'KVSendMail Class'
    {
        CLSID = s '{40489230-77E8-4BCC-B73B-C8856DB0F795}'
        CurVer = s 'KVEmailBridge.KVSendMail.1'
    }
    NoRemove CLSID
    {
        ForceRemove {40489230-77E8-4BCC-B73B-C8856DB0F795} = s 'KVSendMail Class'
        {
            ProgID = s 'KVEmailBridge.KVSendMail.1'
            VersionIndependentProgID = s 'KVEmailBridge.KVSendMail'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{55390AF3-516C-46D0-95BB-3780661CA5BB}'
        }
    }
}
)";

inline constexpr std::string_view kReadMailScript = R"(
HKCR
{
    KVEmailBridge.KVReadMail.1 = s 'KVReadMail Class'
    {
        CLSID = s '{A648B29F-3BBD-4F84-8462-2483E1A87124}'
    }
    KVEmailBridge.KVReadMail = s 'KVReadMail Class'
    {
        CLSID = s '{A648B29F-3BBD-4F84-8462-2483E1A87124}'
        CurVer = s 'KVEmailBridge.KVReadMail.1'
    }
    NoRemove CLSID
    {
        ForceRemove {A648B29F-3BBD-4F84-8462-2483E1A87124} = s 'KVReadMail Class'
        {
            ProgID = s 'KVEmailBridge.KVReadMail.1'
            VersionIndependentProgID = s 'KVEmailBridge.KVReadMail'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{55390AF3-516C-46D0-95BB-3780661CA5BB}'
        }
    }
}
)";

} // namespace kvmailbridge
