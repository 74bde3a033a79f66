// Small readers shared by the world's data-file blocks: number tables and skipped blocks.
#pragma once

class CParseContext;

// Reads the content of a number table after "key = {" into values[0..count-1], from index 0
// on: numbers fill the next value, commas are dropped, "}" is taken and ends the table.
// A number beyond the count reports tooManyMessage and stops there; any other token
// reports unexpectedMessage and stops before it. Values not given keep their contents.
// Answers how many values were read.
int ReadNumberTable(CParseContext& context, float* values, int count, const char* tooManyMessage,
                    const char* unexpectedMessage);

// Passes over the content of a block after its "{", nested blocks included: 0 after the
// closing "}", -1 at the end of the file.
int SkipBlock(CParseContext& context);

// Where a block's statements stand once a statement reader answered other than 1: 0 after
// the closing "}" (taken), -1 at the end of the file, 1 when more statements follow.
int AfterStatements(CParseContext& context);

// Passes over the value of the statement just read: a block value is skipped whole.
// 0, or -1 when the end of the file came inside the block.
int SkipStatementValue(CParseContext& context);
