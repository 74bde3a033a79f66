// The date block of the data files: year, month word and day.
#pragma once

class CBlockNode;
class CDate;
class CParseContext;

// Reads the content of a date block after its "{". year and day take numbers (other values
// leave them); the day is kept within 0..29 after every day statement; a month word not
// in the calendar reports "Unknown month" and reading goes on. 0 after the closing "}",
// -2 after "Date : Unexpected field", -1 at the end of the file.
int ReadDateBlock(CParseContext& context, CDate& date);
// A block of year, month (its word) and day.
CBlockNode* MakeDateNode(const CDate& date);
