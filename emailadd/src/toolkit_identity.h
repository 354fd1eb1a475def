// The SOAP toolkit's classes and interfaces that a submission uses, by the
// identifiers the toolkit registers them under.
#pragma once

#include <guiddef.h>

namespace kvemailadd {

// HttpConnector30 {0AF40C53-9257-11D5-87EA-00B0D0BE6479} and its connector
// interface {0AF40C4E-9257-11D5-87EA-00B0D0BE6479}.
inline constexpr CLSID CLSID_HttpConnector30 = {
    0x0AF40C53, 0x9257, 0x11D5, {0x87, 0xEA, 0x00, 0xB0, 0xD0, 0xBE, 0x64, 0x79}};
inline constexpr IID IID_ISoapConnector = {
    0x0AF40C4E, 0x9257, 0x11D5, {0x87, 0xEA, 0x00, 0xB0, 0xD0, 0xBE, 0x64, 0x79}};

} // namespace kvemailadd
