// The text database: every text the player sees, looked up by key in the language column
// loaded from config\text.csv.
#pragma once
#include "core/dictionary.h"

class CTextDatabase : public CDictionary<char*> {
 public:
  static constexpr const char* kFileName = "config\\text.csv";
  static constexpr const char* kUnknownText = "UNKNOWN STRING WANTED\n";
  static constexpr std::size_t kMaxKeyLength = 65535;
  static constexpr std::size_t kMaxTextLength = 8191;

  CTextDatabase() = default;
  // Frees every text.
  ~CTextDatabase() override;

  // Replaces the contents with the keys and the texts of one language column (0 to 2).
  // False when the file is missing or cannot be read, or the column is not 0 to 2; the
  // database is then empty.
  bool Load(int column);
  // The text under the key (case-insensitive), or kUnknownText. Valid until the next Load.
  const char* Get(const char* key) const;

 protected:
  void DeleteValue(char* value) override { delete[] value; }
  // A duplicate key keeps one text; the other is freed.
  void OnValueReplaced(char* old) override { delete[] old; }
};

// Constructed empty before the program starts, destroyed at exit.
extern CTextDatabase g_TextDatabase;

// The text of a key in g_TextDatabase; never null.
const char* GetText(const char* key);
