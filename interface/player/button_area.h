// The buttons of the in-game bar, read from config\buttons.txt: each block of the file makes
// one InterfaceButton of its kind (lighted, press, hold, generic) with an id from a fixed
// table, its pictures, shortcut and rollover texts, and the button area keeps them by id.
// A pressed button calls its owner's command with its id.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/text_button.h"

class CButtonArea;
class CParseContext;

// The owner's button commands.
class CButtonCommandTarget {
 public:
  virtual ~CButtonCommandTarget() = default;
  virtual void OnButtonCommand(int id) = 0;
};

// The id of a button name of the table (without regard to case); -1 for any other name.
int ButtonIdFromName(std::string_view name);
// The key code of a shortcut value: "enter" 13, "esc" 14, "del" 7, "f1" to "f10" 255 down
// to 246 (without regard to case); any other text the code of its first character.
int ShortcutFromName(std::string_view name);

class InterfaceButton : public CTextButton {
 public:
  enum class Kind { kLighted, kPress, kHold, kGeneric };
  static constexpr const char* kFolder = "gfx\\interface\\button area\\";

  // No text, the empty icon, off screen at (-1000, -1000), up.
  InterfaceButton(Kind kind, CButtonArea* area);
  ~InterfaceButton() override;

  // The image button's handling; the hold kind repeats its command on each loop tick.
  int HandleEvent(CKVEvent* event) override;
  // The button, then its icon.
  int Draw(int parameter) override;
  void SetPosition(int x, int y) override;
  // The lighted kind stays on its one frame and shows its states by the picture's palette
  // variant: plain 0, over and down 2 (bright), disabled 1 (half).
  void SetFrame(int n) override;
  // The command, then the released-buttons list: its buttons go up and this one stays
  // down; with an empty list this one goes up again at once.
  void OnPressed() override;

  // Kept for the owner.
  virtual void SetValues(int first, int second);
  virtual bool IsCaptioned() const { return kind_ == Kind::kGeneric; }
  virtual bool IsLighted() const { return kind_ == Kind::kLighted; }

  // The block after its "{": 0 at its "}", -1 at the end of the file, -2 after an
  // unexpected key (the rest of the block is passed over).
  int Read(CParseContext& context) override;

  void SetRolloverTexts(const char* upper, const char* lower);
  const std::string& UpperRollover() const { return upper_; }
  const std::string& LowerRollover() const { return lower_; }
  void SetCommandTarget(CButtonCommandTarget* target) { target_ = target; }
  Kind GetKind() const { return kind_; }
  const std::vector<int>& ReleasedButtons() const { return released_; }
  CPicture& Icon() { return *icon_; }
  bool HasShadow() const { return shadow_; }
  int RepeatCount() const { return repeat_; }
  int FirstValue() const { return values_[0]; }
  int SecondValue() const { return values_[1]; }

 private:
  // The names of an "up" list after its "{", up to its "}".
  void ReadReleasedList(CParseContext& context);

  Kind kind_;
  CButtonCommandTarget* target_ = nullptr;
  std::string upper_;
  std::string lower_;
  std::vector<int> released_;
  std::unique_ptr<CPicture> icon_;
  CButtonArea* area_;
  int repeat_ = 0;
  bool shadow_ = false;
  std::array<int, 2> values_{};
};

class CButtonArea {
 public:
  static constexpr int kSlotCount = 38;
  static constexpr const char* kFile = "config\\buttons.txt";

  CButtonArea() = default;
  CButtonArea(const CButtonArea&) = delete;
  CButtonArea& operator=(const CButtonArea&) = delete;
  ~CButtonArea() { Destroy(); }

  // Deletes the buttons held, then reads the file: 0, or -2 when an unexpected field at
  // the top level stopped the reading.
  int Load(std::string_view path = kFile);
  // The button of the id; null for none.
  InterfaceButton* GetButton(int id) const;
  void Enable(int id);
  void Disable(int id);
  // Each button leaves the desktop's bar-button layer and is deleted.
  void Destroy();
  // The command target of every button.
  void SetCommandTarget(CButtonCommandTarget* target);
  // The drawable of disabled buttons with the shadow flag; none is made.
  CElement* Shadow() const { return shadow_; }

 private:
  // Keeps the button in its id's slot; an id outside the table or already held is
  // reported, and the button that loses is deleted.
  void Store(InterfaceButton* button, CParseContext& context);
  static void Discard(InterfaceButton* button);

  std::array<InterfaceButton*, kSlotCount> slots_{};
  CElement* shadow_ = nullptr;
};
