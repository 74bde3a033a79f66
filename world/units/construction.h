// Constructions: the mark of a building improvement or a unit in training in a province,
// with its hammer sprite and progress bar, its hover text, its expiry event and its block
// in the saved game.
#pragma once
#include <memory>

#include "core/date.h"
#include "core/list.h"
#include "core/named_object.h"
#include "core/object_id.h"
#include "media/progress_bar.h"
#include "world/units/unit_sprite.h"

class CBlockNode;
class CKVEvent;
class CParseContext;
class CProvince;

// What is under way: a building kind 0..7, or a unit in training.
inline constexpr int kConstructionUnitInTraining = 8;
// Layer flags: units in training show with the unit layer, improvements with their own.
inline constexpr int kConstructionLayerUnits = 1;
inline constexpr int kConstructionLayerImprovement = 16;

class CConstruction : public CNamedObject, public CIndexedObject {
 public:
  // Today's start, the hammer sprite, last percent -1.
  CConstruction(int kind, int layerFlags, const CDate& completion, int province, int countryId);
  // The reading constructor: the sprite plays its expand animation; the rest comes from
  // the block.
  CConstruction();
  ~CConstruction() override;
  CConstruction(const CConstruction&) = delete;
  CConstruction& operator=(const CConstruction&) = delete;

  // Tick loops fill the bar; every event goes to the sprite, whose answer is returned.
  int HandleEvent(CKVEvent* event) override;
  // The content of a construction block after its "{": 0 after the closing brace, -1 at
  // the end of the file, -2 after "construction: Unexpected field".
  int Read(CParseContext& context) override;
  // The hover text when the point hits the bar or the sprite, else null. One shared buffer,
  // overwritten by the next call.
  virtual const char* GetText(int x, int y);
  // The block: id, type, province, flags, startdate, enddate, x, y, tag.
  CBlockNode* Write() const;

  bool HitTest(int x, int y);
  // The sprite at the point and the bar below it (half the sprite picture's height).
  void Place(int x, int y);
  // The fill of the bar for the date: (date - start) x 100 / (completion - start); 100
  // when the completion is not after the start.
  int PercentAt(const CDate& date) const;
  int GetProvinceId() const { return provinceId; }
  // Draws the sprite, then the bar.
  void DrawMarks(int parameter);

  std::unique_ptr<CUnitSprite> sprite;
  int layerFlags = 0;
  int lastPercent = -1;
  CDate startDate;
  CDate completionDate;
  CProgressBar bar;
  int countryId = 0;
  int kind = kConstructionUnitInTraining;
  int provinceId = 0;
  // Set while the block is read.
  int x = 0;
  int y = 0;
};

// A province's constructions (the province owns them).
class CConstructionList {
 public:
  // A new construction with its sprite at (x, y), at the front of the province's list.
  // Null when the province has no record.
  static CConstruction* Add(int kind, int x, int y, int layerFlags, const CDate& completion,
                            int province, int countryId);
  // The sprite and bar of every construction whose layer flags meet g_MapLayers.
  static void DrawAll(const CList<CConstruction*>& list, int parameter);
  static void HandleEvent(CList<CConstruction*>& list, CKVEvent* event);
  // The first hover text in list order; null when none.
  static const char* GetText(const CList<CConstruction*>& list, int x, int y);
};

// _CKVEVT_EXPIRE_CONSTRUCTION_ to the province with the construction's id and the province.
CKVEvent* MakeExpireConstructionEvent(int province, const CObjectId& construction,
                                      int provinceValue);

// The construction of an id in the object index; null when none.
CConstruction* FindConstruction(const CObjectId& id);

// A building improvement of any kind is under construction in the province (a unit in
// training is none): no other building may be started there until it is done.
bool HasBuildingUnderWay(const CProvince& province);
