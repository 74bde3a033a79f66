// One line of the lobby's game list: a hosted game's name, cut to fit 150 pixels, with the
// game's id; a click on the name chooses it.
#pragma once
#include <cstdint>
#include <string>

#include "widgets/drawable.h"

class CFont;

class CLobbyLine : public Drawable {
 public:
  static constexpr int kNameWidth = 150;
  static constexpr int kHitMargin = 20;
  static constexpr int kLightWidth = 130;

  CLobbyLine(CFont* font, const char* name, std::uint32_t gameId);
  ~CLobbyLine() override;

  // A left-button release within the shown name and 20 pixels right of it selects the
  // line; always 0.
  int HandleEvent(CKVEvent* event) override;
  // Lightened behind while selected; the shown name in white.
  int Draw(int parameter) override;
  int GetHeight() const override;
  // The width of the shown name.
  int GetWidth() const override;
  // The rectangle of HandleEvent.
  bool HitTest(int px, int py) const override;

  std::uint32_t GameId() const { return gameId_; }
  const std::string& Name() const { return name_; }
  const std::string& ShownName() const { return shownName_; }

 private:
  std::uint32_t gameId_;
  CFont* font_;
  std::string name_;
  std::string shownName_;
};
