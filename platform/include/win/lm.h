// The network management calls: local accounts, local groups, buffers.
#pragma once

#include "lmaccess.h"
#include "lmapibuf.h"
#include "lmerr.h"
