/*
 * Keeps the visible mark of work under way in a province, from its creation to its saved form. A
 * mark comes from CConstructionList::Add or from Read, then sits in its province's list, through
 * which it is drawn, searched for hover text and given events. Tick events turn the game date into
 * the bar's percentage, while the sprite sees every event. Write and Read share one block format,
 * and Read also posts the expiry event again, so a loaded construction still comes to its end.
 */
#include "world/units/construction.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "core/data_node.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "world/session/date_block.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/country/tags.h"
#include "world/units/unit_services.h"

namespace {


// The text with the number in its one integer conversion; the text is never a format.
std::string WithNumber(const char* text, int number) {
  // A missing text counts as empty, so the number is formatted into nothing instead of reading a
  // null pointer.
  return FormatText(text ? text : "", {FormatArg::Int(number)});
}

// Reads an id block value, or reports the key.
bool IsBlock(const CParseContext& context) { return context.value.Is(kTokenLeftCurly); }

}  // namespace

CConstruction::CConstruction(int kind, int layerFlags, const CDate& completion, int province,
                             int countryId)
    : sprite(CreateUnitSprite()),
      layerFlags(layerFlags),
      startDate(Today()),
      completionDate(completion),
      countryId(countryId),
      kind(kind),
      provinceId(province) {
  EnsureUnitHooks();
  sprite->SetType(kSpriteTypeHammer);
}

CConstruction::CConstruction() : sprite(CreateUnitSprite()) {
  EnsureUnitHooks();
  sprite->SetAnimation(kSpriteAnimExpand);
}

CConstruction::~CConstruction() {
  // Deleted by anyone else than its province, it must not stay in the province's list.
  if (CProvince* province = GetProvince(provinceId)) province->constructions.Remove(this);
}

int CConstruction::PercentAt(const CDate& date) const {
  const std::int64_t start = startDate.DayCount();
  const std::int64_t span = std::int64_t{completionDate.DayCount()} - start;
  // Besides giving the full bar, this keeps the division below from dividing by zero.
  if (span <= 0) return 100;
  // The day counts are widened to 64 bits before the multiplication by 100. From day 100 to day
  // 300, day 150 gives 50 x 100 / 200 = 25. The result is not clamped: day 340 would give 120, and
  // a day before the start a negative number.
  return static_cast<int>((std::int64_t{date.DayCount()} - start) * 100 / span);
}

int CConstruction::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  if (event->GetType() == _CKVEVT_TIMER_TICK_LOOP_) {
    const int percent = PercentAt(Today());
    // Ticks come far more often than the percentage changes, so the bar is set just on a change.
    // The initial -1 makes the first tick set it even at 0 percent.
    if (percent != lastPercent) {
      bar.SetPercentColour(percent, countryId);
      lastPercent = percent;
    }
  }
  return sprite->HandleEvent(event);
}

bool CConstruction::HitTest(int px, int py) {
  return bar.HitTest(px, py) || sprite->HitTest(px, py);
}

const char* CConstruction::GetText(int px, int py) {
  // The buffer is static because the caller gets a pointer into it after the function has
  // returned.
  static std::string text;
  if (!HitTest(px, py)) return nullptr;
  text = ::GetText("CONSTRUCTIONIMPROVEMENT");
  const CDate today = Today();
  // Work that is due today or overdue shows the title alone, with no remaining time.
  if (completionDate.IsAfter(today)) {
    const CDate remaining = completionDate.Difference(today);
    // Whole months are counted and odd days dropped: 1 year and 2 months gives 14. Less than a
    // month left gives 0 and takes the text without a number.
    const int months = remaining.year * 12 + remaining.month;
    if (months > 0) {
      text += WithNumber(::GetText("CONSTRUCTIONREMAIN"), months);
    } else {
      text += ::GetText("CONSTRUCTIONREMAIN2");
    }
  }
  return text.c_str();
}

void CConstruction::Place(int px, int py) {
  x = px;
  y = py;
  sprite->SetPosition(px, py);
  // The bar's place depends on the height of the sprite's picture, so a sprite that changes its
  // type needs to be placed again.
  bar.SetPosition(px, py + sprite->PictureHeight() / 2);
}

void CConstruction::DrawMarks(int parameter) {
  sprite->Draw(parameter);
  bar.Draw(parameter);
}

CBlockNode* CConstruction::Write() const {
  auto* block = new CBlockNode();
  const CPoint at = sprite->GetPosition();
  // The id and the province are written ahead of the end date, and that order matters: Read uses
  // both the moment it meets the end date.
  block->Add(new CPairNode(kKeywordId, new CIdNode(Id())));
  // This is the sprite's type and not the kind of work, which is not saved; Read works the kind
  // out from the layer flags.
  block->Add(new CPairNode(kKeywordType, new CIntNode(sprite->Type())));
  block->Add(new CPairNode(kKeywordProvince, new CIntNode(provinceId)));
  block->Add(new CPairNode(kKeywordFlags, new CIntNode(layerFlags)));
  block->Add(new CPairNode(kKeywordStartdate, MakeDateNode(startDate)));
  block->Add(new CPairNode(kKeywordEnddate, MakeDateNode(completionDate)));
  block->Add(new CPairNode(kKeywordX, new CIntNode(at.x)));
  block->Add(new CPairNode(kKeywordY, new CIntNode(at.y)));
  block->Add(new CPairNode(kKeywordTag, new CIdNode(CObjectId(kIdKindCountry, countryId))));
  return block;
}

int CConstruction::Read(CParseContext& context) {
  CTokenizer& tokenizer = *context.Tokenizer();
  for (;;) {
    const int statement = context.ReadStatement();
    if (statement != 1) {
      const CToken& next = tokenizer.Peek();
      if (next.Is(kTokenRightCurly)) {
        tokenizer.Next();
        // Placing waits for the closing brace, because x, y and the sprite's type arrive as
        // separate statements and the bar needs all three.
        Place(x, y);
        // The block does not say what is under way; improvements have their own layer.
        kind = layerFlags == kConstructionLayerImprovement ? 0 : kConstructionUnitInTraining;
        return 0;
      }
      if (next.Is(kTokenEndOfFile)) return -1;
      continue;
    }
    const CToken& value = context.value;
    int result = 0;
    switch (context.key.kind) {
      case kKeywordId:
        if (IsBlock(context)) {
          CObjectId id;
          result = id.Read(context);
          // An id already held by an object or an event receiver is refused before SetId, as two
          // holders would make lookups by id ambiguous. A null id skips the test.
          if (result == 0 && !id.IsNull() && (FindObjectById(id) || FindReceiver(id))) {
            context.ReportError("construction: id in use");
            return -2;
          }
          if (result == 0) SetId(id);
        } else {
          context.ReportError("construction: Unexpected field");
          return -2;
        }
        break;
      case kKeywordType:
        sprite->SetType(value.IntValue());
        break;
      case kKeywordProvince:
        provinceId = value.IntValue();
        break;
      case kKeywordFlags:
        layerFlags = value.IntValue();
        break;
      case kKeywordX:
        x = value.IntValue();
        break;
      case kKeywordY:
        y = value.IntValue();
        break;
      case kKeywordStartdate:
      case kKeywordEnddate: {
        if (!IsBlock(context)) {
          context.ReportError("construction: Unexpected field");
          return -2;
        }
        const bool end = context.key.Is(kKeywordEnddate);
        result = ReadDateBlock(context, end ? completionDate : startDate);
        // The event takes the id and province as they stand at this point. A block that named them
        // after its end date would post an expiry for the wrong construction or province.
        if (end && result != -1) {
          // The host's, sent when due (see CCountry::AddTrainingMarker).
          PostEventAt(MakeExpireConstructionEvent(provinceId, Id(), provinceId), completionDate);
        }
        break;
      }
      case kKeywordTag:
        countryId = GetCountryIdByTag(value.text);
        break;
      default:
        context.ReportError("construction: Unexpected field");
        return -2;
    }
    // Results are handed on after the switch, so a nested block that hits the end of the file or
    // an error stops the whole construction.
    if (result == -1) return -1;
    if (result == -2) return -2;
  }
}

// The lists

CConstruction* CConstructionList::Add(int kind, int px, int py, int layerFlags,
                                      const CDate& completion, int province, int countryId) {
  CProvince* record = GetProvince(province);
  // The test comes before the allocation, so a failed call leaves nothing to free.
  if (!record) return nullptr;
  auto* construction = new CConstruction(kind, layerFlags, completion, province, countryId);
  construction->Place(px, py);
  // The newest mark goes to the front, and where marks overlap its hover text is therefore found
  // first.
  record->constructions.PushFront(construction);
  return construction;
}

void CConstructionList::DrawAll(const CList<CConstruction*>& list, int parameter) {
  for (CConstruction* construction : list) {
    // One shared bit is enough: flags of 16 are drawn when the layers are 17, but not when they
    // are 1.
    if (construction->layerFlags & g_MapLayers) construction->DrawMarks(parameter);
  }
}

void CConstructionList::HandleEvent(CList<CConstruction*>& list, CKVEvent* event) {
  CListWalk walk(list);
  for (CConstruction* construction : list) construction->HandleEvent(event);
}

const char* CConstructionList::GetText(const CList<CConstruction*>& list, int px, int py) {
  for (CConstruction* construction : list) {
    if (const char* text = construction->GetText(px, py)) return text;
  }
  return nullptr;
}

CKVEvent* MakeExpireConstructionEvent(int province, const CObjectId& construction,
                                      int provinceValue) {
  // The first province addresses the event and the last argument travels inside it as a value;
  // Read passes the same province for both.
  auto* event = new CKVEvent_EXPIRE_CONSTRUCTION(_CKVEVT_EXPIRE_CONSTRUCTION_,
                                                 CObjectId(kIdKindProvince, province));
  event->Set(CKVEvent_EXPIRE_CONSTRUCTION::kObject, construction);
  event->Set(CKVEvent_EXPIRE_CONSTRUCTION::kValue, provinceValue);
  return event;
}

CConstruction* FindConstruction(const CObjectId& id) {
  if (id.IsNull()) return nullptr;
  // The object index holds objects of other classes as well. The cast turns an id that belongs to
  // one of those into null.
  return dynamic_cast<CConstruction*>(FindObjectById(id));
}

bool HasBuildingUnderWay(const CProvince& province) {
  for (const CConstruction* construction : province.constructions) {
    // The kind given by Read to a loaded improvement is 0, which lies inside this range, so loaded
    // buildings count as well. A unit in training has kind 8 and falls outside.
    if (construction && construction->kind >= 0 && construction->kind < kBuildingKindCount) {
      return true;
    }
  }
  return false;
}
