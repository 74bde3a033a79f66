#include "core/text_database.h"

#include <cstring>
#include <string>

#include "core/error.h"
#include "core/file.h"
#include "core/string_map.h"

CTextDatabase g_TextDatabase;

namespace {

// A heap copy of the text with each backslash and "n" turned into a carriage return and a
// line feed.
char* CopyText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  char* copy = new char[out.size() + 1];
  std::memcpy(copy, out.c_str(), out.size() + 1);
  return copy;
}

// Cells are C texts: a zero byte ends them.
void CutAtZero(std::string& cell) { cell.resize(std::strlen(cell.c_str())); }

}  // namespace

CTextDatabase::~CTextDatabase() { ClearAll(); }

bool CTextDatabase::Load(int column) {
  ClearAll();
  if (column < 0 || column > 2) return false;
  BeginLoad();
  CCsvFile csv(kFileName);
  std::string key;
  std::string texts[3];
  for (;;) {
    bool more = csv.ReadCell(key, kMaxKeyLength);
    CutAtZero(key);
    if (!more || CompareNoCase(key.c_str(), "#EOF") == 0) break;
    // Comments, blank lines and one-character filler are skipped.
    if (key.size() >= 2 && key[0] != '#') {
      for (char c : key)
        if (c == ' ') CriticalError("ERROR in language file, token '%s'\n", key.c_str());
      for (std::string& text : texts) csv.ReadCell(text, kMaxTextLength);
      Insert(key.c_str(), CopyText(texts[column]));
    }
    csv.SkipLines(1);
  }
  EndLoad();
  return csv.IsOpen();
}

const char* CTextDatabase::Get(const char* key) const {
  const char* text = Find(key);
  return text ? text : kUnknownText;
}

const char* GetText(const char* key) { return g_TextDatabase.Get(key); }
