// One row of the host's player list: a player's name, cut to fit 150 pixels, and the
// country the player has chosen.
#pragma once
#include <string>

#include "widgets/drawable.h"

class CFont;

class CPlayerLine : public Drawable {
 public:
  static constexpr int kNameWidth = 150;
  static constexpr int kHitMargin = 20;

  // The name of the session's player record of the index.
  CPlayerLine(CFont* font, int playerIndex);
  ~CPlayerLine() override;

  // A left-button release within the shown name and 20 pixels right of it selects the
  // line; always 0.
  int HandleEvent(CKVEvent* event) override;
  // The name in white, then at x + 150 the player's country (or "no selection").
  int Draw(int parameter) override;
  int GetWidth() const override;
  int GetHeight() const override;

  int PlayerIndex() const { return playerIndex_; }
  const std::string& Name() const { return name_; }
  const std::string& ShownName() const { return shownName_; }

 private:
  int playerIndex_;
  CFont* font_;
  std::string name_;
  std::string shownName_;
};
