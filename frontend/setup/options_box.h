// The panel in which a set-up screen edits the game options of the settings record:
// difficulty, computer-player aggressiveness, game speed, fog of war and auto-save. A
// scenario may fix some of them; those rows show the scenario's value and take no input.
// On a client the box only shows the options and closes with OK.
#pragma once
#include <array>
#include <memory>

class CImageButton;
class CKVEvent;
class COptionRow;
class CPicture;
class CRadioOptionRow;
class CScrollList;

class COptionsBox {
 public:
  static constexpr int kRowCount = 5;
  static constexpr const char* kFont = "gfx\\fonts\\garamond14bold.bmp";
  static constexpr const char* kBackground = "gfx\\interface\\frontend\\box_options.bmp";
  static constexpr const char* kButtonFile = "GFX\\interface\\frontend\\btn_frontend.bmp";
  // The game-speed keys by speed 0 to 7; rows show speeds 2 to 6.
  static const std::array<const char*, 8> kGameSpeedKeys;

  // The screen's buttons (not owned) go to their places.
  COptionsBox(CImageButton* back, CImageButton* accept);
  virtual ~COptionsBox();
  COptionsBox(const COptionsBox&) = delete;
  COptionsBox& operator=(const COptionsBox&) = delete;

  // Builds the rows from the settings record, after copying a scenario's fixed options into
  // it; the fixed rows are read-only.
  void Open();
  // 1 when the box closes (accept or back, OK on a client); the rows' answers otherwise.
  virtual int HandleEvent(CKVEvent* event);
  virtual int Draw(int parameter);

  // How the box last closed: 1 accept (or OK), 0 back.
  bool accepted = false;

  CScrollList* Rows() const { return rows_.get(); }
  // The text key of a settings value of a row in table order (game speed by the speed
  // itself, 0 to 7); null outside the row's keys.
  static const char* ValueKey(int row, int value);
  // The label key of a row in table order.
  static const char* LabelKey(int row);

  // The rows in table order; null before the first opening.
  CRadioOptionRow* Row(int index) const;
  CImageButton* OkButton() const { return ok_.get(); }

 private:
  void PlaceButtons();
  // The row values into the settings record, in row order.
  void WriteBack();

  std::unique_ptr<CScrollList> rows_;
  std::unique_ptr<CPicture> background_;
  CImageButton* back_;
  CImageButton* accept_;
  std::unique_ptr<CImageButton> ok_;
  COptionRow* openRow_ = nullptr;
};
