// The end of a game: the dialog with the good or bad text, the five best countries by
// victory points and a close button that lets the game go on to its result; and the ranking
// list that the information dialog shares.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/list.h"
#include "widgets/drawable.h"
#include "widgets/framed_window.h"

class CFont;
class CPicture;
class CScrollList;
class CTextButton;

// The ids of the (at most) five countries with the most victory points, best first; a tie
// keeps the lower id ahead and -500 points or fewer never count. The local player's country
// takes the fifth place when it is not among them.
std::vector<int> BuildTopFive();

// One country of the ranking: its shield, its points and its name.
class CRankingRow : public Drawable {
 public:
  static constexpr int kHeight = 30;

  explicit CRankingRow(int countryId);
  ~CRankingRow() override;

  int Draw(int parameter) override;
  int GetHeight() const override { return kHeight; }
  int GetWidth() const override { return 320; }

  int CountryId() const { return countryId_; }
  // The points as shown: truncated towards zero.
  static int ShownPoints(float points);

 private:
  int countryId_;
  std::unique_ptr<CPicture> shield_;
};

// The sixteen sections of the two dialogs: 0 to 4 160 wide, the rest 288, centred.
class CRankingDialog : public CFramedWindow {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kSectionCount = 16;
  static constexpr int kMaxPieces = 8;
  static constexpr const char* kMedalWord = "mon";

  explicit CRankingDialog(int owner);
  ~CRankingDialog() override;

  CScrollList* Section(int i) const { return sections_.at(static_cast<std::size_t>(i)).get(); }
  CScrollList* Ranking() const { return ranking_.get(); }
  CTextButton* Button() const { return button_.get(); }
  int Owner() const { return owner_; }
  // The y of the ranking list inside the window.
  int RankingY() const { return rankingY_; }
  // Where Rebuild put the sections, by index.
  int SectionY(int i) const { return sectionY_.at(static_cast<std::size_t>(i)); }

 protected:
  void SetSectionStyle(int i, const char* font, int r, int g, int b);
  // Every section emptied, its lines deleted.
  void ClearSections();
  // Pieces between ';' into sections 0 onward (at most eight).
  void SplitIntoSections(const std::string& text, int upperCasedPiece);
  // The height the sections 2 to 15 take, each with its gap.
  int SectionsHeight() const;
  // The window of that height centred on the screen, the ranking list filled at its y, the
  // heading drawn (medal and the owner's picture at both sides) and the sections rendered.
  void Layout(int height, const std::string& ownerPicture, int ownerFrames, const std::vector<int>& ranking);
  // The button centred, 16 pixels above the window's bottom, in the window image.
  void PlaceButton();
  // The bottom button with the text of the key in garamond14bold and Enter as its shortcut.
  void MakeButton(const char* key);
  // The button's and the ranking list's answers to the event, each at its place on the
  // screen.
  int OfferToButton(CKVEvent* event);
  int OfferToRanking(CKVEvent* event);
  void DrawButton();

  int owner_;
  int rankingY_ = 0;
  std::array<std::unique_ptr<CScrollList>, kSectionCount> sections_;
  std::array<int, kSectionCount> sectionY_{};
  std::unique_ptr<CScrollList> ranking_;
  std::unique_ptr<CTextButton> button_;
};

class CEndDialog : public CRankingDialog {
 public:
  static constexpr int kWinSound = 98;
  static constexpr int kLossSound = 3;

  // The sound of a win or a loss for the local player's country (the owner).
  CEndDialog(int owner, int winner);

  // END_GOOD when the owner won, else END_BAD: header, 1 and 2, the form of address put in.
  void SetText();
  // Lays the window out, makes the close button and joins the desktop's window layer.
  void AddCloseButton();
  void Rebuild();
  // The close button clicked: _CKVEVT_GAME_WINNER_ with the winner is posted; answer 1.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  int Winner() const { return winner_; }

 private:
  int winner_;
};

// Makes the dialog of the game listener's end of game.
void ShowEndDialog(int winner);
