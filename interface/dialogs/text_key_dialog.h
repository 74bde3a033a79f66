// The information dialog: a text of several parts found by a key prefix (on F1 the standard
// game's), the five best countries by victory points and a resume button.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "interface/dialogs/end_dialog.h"

class CTextKeyDialog : public CRankingDialog {
 public:
  explicit CTextKeyDialog(int owner);

  // "<prefix>_HEADER" and "<prefix>_1", then "_2" with the year the game ends put in, then
  // "_3" to "_5", each only while the part before it was shown and it is not empty.
  void SetText(const char* prefix);
  // Lays the window out, makes the resume button and joins the desktop's window layer.
  void AddCloseButton();
  void Rebuild();
  // The resume button clicked answers 1 (the dialog closes).
  int HandleEvent(CKVEvent* event) override;
  // The window image as laid out, the button over it.
  int Draw(int parameter) override;

  // The text SetText put together, before it was split into the sections.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::uint8_t> saved_;
};
