// COM: the runtime's functions and the base interfaces.
#pragma once

#include "combaseapi.h"
#include "guiddef.h"
#include "objidl.h"
#include "unknwn.h"
#include "wtypes.h"
