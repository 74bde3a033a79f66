// The King's ministers: the Generals and war generals (ai/ministers/general.h), the Admirals
// (ai/ministers/admiral.h) and the diplomat with its relation agents
// (ai/ministers/diplomat.h). The builder is ai/ministers/builder.h.
#pragma once

#include "ai/ministers/admiral.h"
#include "ai/ministers/diplomat.h"
#include "ai/ministers/general.h"
#include "ai/ministers/military_minister.h"
