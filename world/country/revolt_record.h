// The revolt records of db\revolt.txt, one per country id.
#pragma once
#include <array>
#include <string_view>

#include "core/date.h"
#include "core/list.h"
#include "world/country/tags.h"

class CParseContext;

class CRevoltRecord {
 public:
  static constexpr const char* kFileName = "db\\revolt.txt";

  // Values of group.
  static constexpr int kGroupLatin = 0;
  static constexpr int kGroupOrthodox = 1;
  static constexpr int kGroupMuslim = 2;
  static constexpr int kGroupExotic = 3;

  // Reads the content of a record block after its "{"; a group word other than latin,
  // orthodox, muslim and exotic reports "Illegal tech group"; other keys are passed over.
  // 0 after the closing "}", -1 at the end of the file.
  int Read(CParseContext& context);

  CDate date;
  CDate expirydate;
  CList<int> minimum;
  CList<int> extra;
  int capital = 0;
  int group = kGroupLatin;
};

using RevoltRecords = std::array<CRevoltRecord, kCountrySlotCount>;

// Reads a revolt file: every statement whose key is a country tag and whose value is a
// block is read by the record of that tag's id; other statements are passed over.
// Answers 0, or -1 when the file ended inside a block.
int ReadRevoltFile(CParseContext& context, RevoltRecords& records);
// The same for the file at the path (db\revolt.txt at start-up).
int LoadRevoltRecords(std::string_view path, RevoltRecords& records);
