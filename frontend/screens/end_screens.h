// The victory and defeat screens, front-end screens 7 and 8: a heading, the country's
// victory points and a description that scrolls, over the end's background; OK closes the
// network session and goes on (victory to the credits, defeat to the main menu).
#pragma once
#include <memory>
#include <string>

#include "core/element.h"
#include "frontend/front_end_screen.h"

class CImageButton;
class CScrollList;

// The texts of an end screen: the heading and the points line over the description's list.
class CResultPanel : public CElement {
 public:
  static constexpr int kListX = 240;
  static constexpr int kListY = 200;
  static constexpr int kListWidth = 314;
  static constexpr int kListLines = 12;

  // Closes the network session when there is one.
  CResultPanel(int countryId, std::string heading, std::string points, std::string description);
  ~CResultPanel() override;

  // The list scrolls; answers 0.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  const std::string& Heading() const { return heading_; }
  const std::string& PointsLine() const { return points_; }
  const std::string& Description() const { return description_; }
  int CountryId() const { return countryId_; }
  CScrollList& List() const { return *list_; }

 private:
  std::string heading_;
  std::string points_;
  std::string description_;
  int countryId_;
  std::unique_ptr<CScrollList> list_;
};

class CEndScreen : public CFrontEndScreen {
 public:
  static constexpr const char* kButtonFile = "GFX\\interface\\frontend\\btn_frontend_big.bmp";
  static constexpr std::size_t kMaxResultText = 255;

  explicit CEndScreen(const char* background);
  ~CEndScreen() override;

  // The text the game's end formatted, kept (at most 255 characters); answers its length
  // plus 1.
  int SetResultText(const std::string& text);
  // OK (or Enter) closes the network session and finishes forward; otherwise the result
  // panel scrolls.
  int HandleInput(CKVEvent* event) override;
  int Draw(int parameter) override;
  int NextScreenId() const override { return 0; }

  const std::string& ResultText() const { return resultText_; }
  CResultPanel* Panel() const { return panel_.get(); }
  CImageButton& OkButton() const { return *ok_; }
  // The truncated points of the country.
  static int ShownPoints(int countryId);

 protected:
  // Makes the panel with the three texts.
  void MakePanel(int countryId, const char* headingKey, const char* pointsKey, const char* descriptionKey);

 private:
  std::unique_ptr<CImageButton> ok_;
  std::string resultText_;
  std::unique_ptr<CResultPanel> panel_;
};

class CVictoryScreen : public CEndScreen {
 public:
  static constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_winner.bmp";
  CVictoryScreen();
  // Kind 1: other majors were in the game; 0: none was.
  void SetTexts(int countryId, int kind);
  int ScreenId() const override { return 7; }
  int Kind() const { return kind_; }

 private:
  int kind_ = 1;
};

class CDefeatScreen : public CEndScreen {
 public:
  static constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_loser.bmp";
  CDefeatScreen();
  void SetTexts(int countryId);
  int ScreenId() const override { return 8; }
};

// Hands the shown end screen the result text and its texts (the player's country calls it
// through the widget services after it showed screen 7 or 8).
void SetShownGameResult(CFrontEndScreen* screen, const std::string& text, int countryId, int kind);
