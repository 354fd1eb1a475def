// The registry script of the SOAP toolkit stand-in: its five classes under
// their toolkit identifiers and programmatic identifiers, each an
// apartment-threaded in-process server of this module.
#pragma once

#include <string_view>

namespace kvwin::soap {

inline constexpr std::string_view kRegistrationScript = R"(
HKCR
{
    MSSOAP.HttpConnector30 = s 'HttpConnector30 Class'
    {
        CLSID = s '{0AF40C53-9257-11D5-87EA-00B0D0BE6479}'
    }
    MSSOAP.SoapSerializer30 = s 'SoapSerializer30 Class'
    {
        CLSID = s '{B76585B0-9257-11D5-87EA-00B0D0BE6479}'
    }
    MSSOAP.DimeComposer30 = s 'DimeComposer30 Class'
    {
        CLSID = s '{B85E6E71-1493-442F-BC97-B511BE0D5D96}'
    }
    MSSOAP.FileAttachment30 = s 'FileAttachment30 Class'
    {
        CLSID = s '{90A299F3-26C6-457D-A514-404335109EDD}'
    }
    MSSOAP.SoapReader30 = s 'SoapReader30 Class'
    {
        CLSID = s '{A8D986B6-9257-11D5-87EA-00B0D0BE6479}'
    }
    NoRemove CLSID
    {
        ForceRemove {0AF40C53-9257-11D5-87EA-00B0D0BE6479} = s 'HttpConnector30 Class'
        {
            ProgID = s 'MSSOAP.HttpConnector30'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
        ForceRemove {B76585B0-9257-11D5-87EA-00B0D0BE6479} = s 'SoapSerializer30 Class'
        {
            ProgID = s 'MSSOAP.SoapSerializer30'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
        ForceRemove {B85E6E71-1493-442F-BC97-B511BE0D5D96} = s 'DimeComposer30 Class'
        {
            ProgID = s 'MSSOAP.DimeComposer30'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
        ForceRemove {90A299F3-26C6-457D-A514-404335109EDD} = s 'FileAttachment30 Class'
        {
            ProgID = s 'MSSOAP.FileAttachment30'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
        ForceRemove {A8D986B6-9257-11D5-87EA-00B0D0BE6479} = s 'SoapReader30 Class'
        {
            ProgID = s 'MSSOAP.SoapReader30'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

} // namespace kvwin::soap
