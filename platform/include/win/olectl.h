// The self-registration exports of an in-process server.
#pragma once

#include "combaseapi.h"

STDAPI DllRegisterServer(void);
STDAPI DllUnregisterServer(void);
