// The registry script of KVEmailAdd: the programmatic identifier (no
// version-numbered form) and the class's key with its in-process server,
// apartment threading and type library. The type library's own keys are
// written from its description (kvclient_description.h).
#pragma once

#include <string_view>

namespace kvemailadd {

inline constexpr std::string_view kRegistrationScript = R"(
HKCR
{
    KVEmailAdd.KVClient = s 'KVEmailAdd.KVClient'
    {
        CLSID = s '{A8054B62-586F-47E6-87B9-B08773ED1FFE}'
    }
    NoRemove CLSID
    {
        ForceRemove {A8054B62-586F-47E6-87B9-B08773ED1FFE} = s 'KVEmailAdd.KVClient'
        {
            ProgID = s 'KVEmailAdd.KVClient'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'Programmable'
            TypeLib = s '{1B6AFC8B-1D11-45F4-B42C-24A9C57CD38D}'
            VERSION = s '1.0'
        }
    }
}
)";

} // namespace kvemailadd
