/*
 * Keeps no technology state, so what a block held is gone after loading and saving.
 */
#include "world/country/technology.h"

#include "core/data_node.h"
#include "world/session/block_reading.h"

int CTechnology::HandleEvent(CKVEvent*) { return 0; }

int CTechnology::Read(CParseContext& context) { return SkipBlock(context); }

CBlockNode* CTechnology::Write() const { return new CBlockNode(); }
