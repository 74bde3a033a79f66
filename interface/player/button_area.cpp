/*
 * Reads a text file of button blocks into a bar of buttons and sends their presses as command ids
 * to a target. Load makes a button for each block, lets it read its own fields and stores it in
 * the slot of its id, through which the area later finds, enables, disables and deletes it. A
 * button joins the desktop's bar when constructed, so it has to be deleted through Discard, which
 * takes it off again. The command target is handed out separately, to the buttons that exist at
 * that moment.
 */
#include "interface/player/button_area.h"

#include <cstdio>

#include "core/event.h"
#include "core/event_types.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/text_database.h"
#include "core/util.h"
#include "media/font.h"
#include "widgets/desktop.h"

namespace {

constexpr const char* kCaptionFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kEmptyIcon = "empty.bmp";
// The hold kind calls its command (counter / 7) times a tick.
constexpr int kHoldRate = 7;

struct ButtonName {
  int id;
  const char* name;
};

// The ids double as slot numbers in CButtonArea, so an id at or above kSlotCount would be turned
// away by Store. The ids 6, 7, 27 and 29 have no name here and cannot be given in a file.
constexpr ButtonName kButtonNames[] = {
    {0, "BUTTON_LOCATE_ARMIES"},  {1, "BUTTON_LOCATE_NAVIES"},      {2, "BUTTON_ZOOM_IN"},
    {3, "BUTTON_ZOOM_OUT"},       {4, "BUTTON_SHOW_ALL"},           {5, "BUTTON_SHOW_OWN"},
    {8, "BUTTON_SPLIT_ARMY"},     {9, "BUTTON_CREATE_DETACHMENT"},  {10, "BUTTON_CREATE_UNIT"},
    {11, "BUTTON_REORGANISE_ARMY"}, {12, "BUTTON_DISBAND_ARMY"},    {13, "BUTTON_ASSAULT"},
    {14, "BUTTON_DETACH_SIEGE"},  {15, "BUTTON_CREATE_COVER"},      {16, "BUTTON_MERGE"},
    {17, "BUTTON_UNLOAD_ARMY"},   {18, "BUTTON_BUILD_ARMY"},        {19, "BUTTON_BUILD_NAVY"},
    {20, "BUTTON_DECLARE_WAR"},   {21, "BUTTON_OFFER_PEACE"},       {22, "BUTTON_VASSAL"},
    {23, "BUTTON_SAVE_GAME"},     {24, "BUTTON_LOAD_GAME"},         {25, "BUTTON_GAME_SETTING"},
    {26, "BUTTON_EXIT_VANTORA"},  {28, "BUTTON_VP"},                {30, "BUTTON_QUICK_SAVE"},
    {31, "BUTTON_QUICK_LOAD"},    {32, "BUTTON_SELECT_ALL"},        {33, "BUTTON_REORGANISE"},
    {34, "BUTTON_VIEW_PROVINCE"}, {35, "BUTTON_ENTER_PROVINCE"},    {36, "BUTTON_VIEW_PORT"},
    {37, "BUTTON_PAUSE"},
};

// Passes over the rest of a block whose "{" was read, up to its "}" or the end of the file.
void SkipBlock(CParseContext& context) {
  CTokenizer& tokenizer = *context.Tokenizer();
  // The depth starts at 1 for the "{" already read. For "a { b } }" it goes 1, 2, 1, 0, and the
  // last "}" is left as the current token.
  for (int depth = 1; depth > 0 && tokenizer.Next() == 1;) {
    if (tokenizer.Current().kind == kTokenLeftCurly) ++depth;
    if (tokenizer.Current().kind == kTokenRightCurly) --depth;
  }
}

bool IsBlockKeyword(int kind) {
  return kind == kKeywordLighted || kind == kKeywordPress || kind == kKeywordHold ||
         kind == kKeywordGeneric;
}

// Load lets only the four block keywords through, so the default case stands for the press
// keyword.
InterfaceButton::Kind KindOf(int keyword) {
  switch (keyword) {
    case kKeywordLighted:
      return InterfaceButton::Kind::kLighted;
    case kKeywordHold:
      return InterfaceButton::Kind::kHold;
    case kKeywordGeneric:
      return InterfaceButton::Kind::kGeneric;
    default:
      return InterfaceButton::Kind::kPress;
  }
}

}  // namespace

// Case does not matter. The -1 for an unknown name makes Store reject a button, while in a
// released list it simply matches no button.
int ButtonIdFromName(std::string_view name) {
  for (const ButtonName& entry : kButtonNames) {
    if (EqualIgnoringCase(name, entry.name)) return entry.id;
  }
  return -1;
}

int ShortcutFromName(std::string_view name) {
  if (EqualIgnoringCase(name, "enter")) return 13;
  if (EqualIgnoringCase(name, "esc")) return 14;
  if (EqualIgnoringCase(name, "del")) return 7;
  for (int n = 1; n <= 10; ++n) {
    // The function keys count down from 255: "f1" gives 255 and "f10" gives 246.
    if (EqualIgnoringCase(name, "f" + std::to_string(n))) return 256 - n;
  }
  // Any other name stands for its first character, so "p" and "pause" are the same key, and "f11"
  // becomes the letter f. The cast keeps characters above 127 from turning negative.
  return name.empty() ? 0 : static_cast<unsigned char>(name.front());
}

// InterfaceButton

InterfaceButton::InterfaceButton(Kind kind, CButtonArea* area)
    : kind_(kind),
      icon_(std::make_unique<CPicture>((std::string(kFolder) + kEmptyIcon).c_str())),
      area_(area) {
  // Until Read supplies an id the button has none, and Store discards one that still has -1 at the
  // end of its block.
  SetId(-1);
  SetShortcut(-1);
  // Kept far off the screen until the area's user gives it a place.
  CTextButton::SetPosition(-1000, -1000);
  icon_->SetPosition(-1000, -1000);
  SetUp();
  if (kind_ == Kind::kLighted) SetFrameCount(1);
  if (g_Desktop) g_Desktop->AddBarButton(this);
}

// Does not leave the desktop's bar; that is Discard's part.
InterfaceButton::~InterfaceButton() = default;

void InterfaceButton::SetFrame(int n) {
  if (kind_ != Kind::kLighted) {
    CTextButton::SetFrame(n);
    return;
  }
  // A lighted button shows its states by palette, not by picture: frames 0 to 3 become variants 0,
  // 2, 2 and 1, a frame out of range becomes variant 0, and the picture stays at frame 0.
  static constexpr int kVariants[kFrameCount] = {0, 2, 2, 1};
  SetPaletteVariant(n >= 0 && n < kFrameCount ? kVariants[n] : 0);
  CTextButton::SetFrame(0);
}

// The icon is a separate picture and has to be moved along, or it would stay behind when the
// button moves.
void InterfaceButton::SetPosition(int x, int y) {
  CTextButton::SetPosition(x, y);
  icon_->SetPosition(x, y);
}

void InterfaceButton::SetValues(int first, int second) { values_ = {first, second}; }

void InterfaceButton::SetRolloverTexts(const char* upper, const char* lower) {
  upper_ = upper ? upper : "";
  lower_ = lower ? lower : "";
}

int InterfaceButton::Draw(int parameter) {
  CTextButton::Draw(parameter);
  // The icon follows the button to whatever surface it is drawn on, and is drawn second so that it
  // lies over the face.
  icon_->SetTarget(GetTarget());
  icon_->Draw(parameter);
  if (IsDisabled() && shadow_ && area_ && area_->Shadow()) area_->Shadow()->Draw(parameter);
  return 0;
}

// Without a released list the button springs back at once. With one it works like a radio button:
// the listed buttons come up and this one stays down. Its own id in the list is passed over, so a
// list of just that id keeps it down.
void InterfaceButton::OnPressed() {
  if (target_) target_->OnButtonCommand(Id());
  if (released_.empty()) {
    SetUp();
    return;
  }
  for (int id : released_) {
    if (InterfaceButton* other = area_ ? area_->GetButton(id) : nullptr; other && other != this) {
      other->SetUp();
    }
  }
  SetDown();
}

int InterfaceButton::HandleEvent(CKVEvent* event) {
  if (kind_ == Kind::kHold && event && event->GetType() == _CKVEVT_TIMER_TICK_LOOP_) {
    if (IsDown() && !IsDisabled()) {
      ++repeat_;
      // The longer the hold, the faster it repeats: ticks 1 to 6 send nothing, 7 to 13 one command
      // each, 14 to 20 two each.
      for (int i = repeat_ / kHoldRate; i > 0 && target_; --i) target_->OnButtonCommand(Id());
    } else if (IsDown()) {
      SetUp();
    } else {
      // Counting restarts only on a tick that finds the button up, so a new hold begins slowly
      // again.
      repeat_ = 0;
    }
  }
  return CTextButton::HandleEvent(event);
}

void InterfaceButton::ReadReleasedList(CParseContext& context) {
  CTokenizer& tokenizer = *context.Tokenizer();
  while (tokenizer.Next() == 1) {
    const CToken& token = tokenizer.Current();
    if (token.kind == kTokenRightCurly) return;
    if (token.kind == kTokenComma) continue;
    if (token.kind == kTokenString) {
      // Only the id is kept and the button is looked up at the press, so a list may name buttons
      // that come later in the file.
      released_.push_back(ButtonIdFromName(token.text));
      continue;
    }
    context.ReportError("InterfaceButton : Illegal Argument");
    SkipBlock(context);
    return;
  }
}

// Answers 0 at the block's end, -1 at the end of the file and -2 after an unexpected field. The
// fields read up to then are kept in each case, and after -2 the rest of the block has been passed
// over, so Load can go on with the next one.
int InterfaceButton::Read(CParseContext& context) {
  for (;;) {
    const int result = context.ReadStatement();
    if (result == -1) return -1;
    if (result == 0) {
      context.Tokenizer()->Next();  // the block's "}"
      return 0;
    }
    const CToken& value = context.value;
    const int key = result == 1 ? context.key.kind : -1;
    switch (key) {
      case kKeywordId:
        SetId(ButtonIdFromName(value.text));
        break;
      case kKeywordBackground:
        LoadImage((std::string(kFolder) + value.text).c_str());
        SetFrameCount(kFrameCount);
        // The new picture has to show the state the button is already in; disabled wins over down.
        SetFrame(IsDisabled() ? kDisabledFrame : (IsDown() ? kDownFrame : kPlainFrame));
        break;
      case kKeywordBitmap:
        if (kind_ == Kind::kGeneric) {
          // For this kind the value is a text key, not a file name: its text is composed into the
          // button's frames as a caption and the icon is left empty.
          ComposeFrames(GetText(value.text), FindFont(kCaptionFont), 0, nullptr);
          icon_->LoadImage((std::string(kFolder) + kEmptyIcon).c_str());
        } else {
          icon_->LoadImage((std::string(kFolder) + value.text).c_str());
        }
        icon_->SetFrameCount(1);
        icon_->SetPosition(X(), Y());
        break;
      case kKeywordShortcut:
        SetShortcut(ShortcutFromName(value.text));
        break;
      case kKeywordUpper:
        // An empty value clears the text without a lookup.
        upper_ = value.text[0] ? GetText(value.text) : "";
        break;
      case kKeywordLower:
        lower_ = value.text[0] ? GetText(value.text) : "";
        break;
      case kKeywordUp:
        if (value.kind == kTokenLeftCurly) {
          ReadReleasedList(context);
        } else {
          context.ReportError("No Left Curly");
        }
        break;
      case kKeywordShadow:
        if (value.kind == kKeywordYes) {
          shadow_ = true;
        } else if (value.kind != kKeywordNo) {
          // A value other than yes or no is reported and leaves the setting as it was.
          context.ReportError("Illegal Argument");
        }
        break;
      default:
        context.ReportError("InterfaceButton : Unexpected Field");
        // The rest of the block is passed over: a block value first, then up to the "}"
        // (unless the stray key's second token was that "}").
        if (result == 1 && value.kind == kTokenLeftCurly) SkipBlock(context);
        if (result == 1 || context.Tokenizer()->Current().kind != kTokenRightCurly) SkipBlock(context);
        return -2;
    }
  }
}

// CButtonArea

int CButtonArea::Load(std::string_view path) {
  // The old buttons go before the file is opened, so a failed open leaves an empty bar. The answer
  // is 0 then, as at the end of the file; -2 means reading stopped at a stray field, with the
  // buttons before it kept.
  Destroy();
  CParseContext context(path, "r");
  if (!context.IsOpen()) return 0;
  for (;;) {
    const int result = context.ReadStatement();
    if (result == -1) return 0;
    if (result == 0) {
      context.Tokenizer()->Next();
      context.ReportError("Unexpected field");
      return -2;
    }
    if (!IsBlockKeyword(context.key.kind)) {
      context.ReportError("Unexpected field");
      return -2;
    }
    // "keyword {" and "keyword = {" both open a block.
    const bool block = result == 1 ? context.value.kind == kTokenLeftCurly
                                   : context.Tokenizer()->Current().kind == kTokenLeftCurly;
    if (!block) {
      context.ReportError("No Left Curly");
      continue;
    }
    auto* button = new InterfaceButton(KindOf(context.key.kind), this);
    const int read = button->Read(context);
    // Stored whatever Read answered, because the button is already on the desktop's bar and must
    // end up either in a slot or discarded.
    Store(button, context);
    if (read == -1) return 0;
  }
}

void CButtonArea::Discard(InterfaceButton* button) {
  // Taken off the bar before the delete, so the desktop is not left with a pointer to a dead
  // button.
  if (g_Desktop) g_Desktop->RemoveBarButton(button);
  delete button;
}

// Takes over the button: it ends in its slot or is deleted, so the caller must not use it
// afterwards.
void CButtonArea::Store(InterfaceButton* button, CParseContext& context) {
  const int id = button->Id();
  if (id < 0 || id >= kSlotCount) {
    context.ReportError("InterfaceButton : unknown button id");
    Discard(button);
    return;
  }
  if (slots_[id]) {
    context.ReportError("InterfaceButton : button id given twice");
    // The later block wins. The slot holds a dead pointer only until the assignment below.
    Discard(slots_[id]);
  }
  slots_[id] = button;
}

InterfaceButton* CButtonArea::GetButton(int id) const {
  return id >= 0 && id < kSlotCount ? slots_[id] : nullptr;
}

void CButtonArea::Enable(int id) {
  InterfaceButton* button = GetButton(id);
  if (!button) return;
  // The plain look is restored only when the button really was disabled, so enabling one that is
  // held down does not change its picture.
  if (button->IsDisabled()) button->ShowPlain();
  button->SetDisabled(false);
}

void CButtonArea::Disable(int id) {
  InterfaceButton* button = GetButton(id);
  if (!button) return;
  // Raised before the disabled look is set, so that look is the last one applied.
  if (button->IsDown()) button->SetUp();
  button->ShowDisabled();
  button->SetDisabled(true);
}

void CButtonArea::Destroy() {
  for (InterfaceButton*& button : slots_) {
    if (!button) continue;
    Discard(button);
    // Cleared so that a second Destroy, or the one at the start of Load, finds nothing to delete.
    button = nullptr;
  }
}

// Empty slots are skipped, and buttons made by a later Load do not get this target, so the call
// has to follow each Load.
void CButtonArea::SetCommandTarget(CButtonCommandTarget* target) {
  for (InterfaceButton* button : slots_) {
    if (button) button->SetCommandTarget(target);
  }
}
