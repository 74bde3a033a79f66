/*
 * Gives each unit sprite its picture, frames and palette from a library of prototypes read from
 * sprite files. A file's name yields a key of culture, type, animation, direction and level; the
 * library hashes prototypes by it, and a sprite whose attributes change looks its new key up and
 * copies the prototype's settings into its own CSprite. The first sprite made loads the library,
 * and a loading flag keeps the prototypes made meanwhile from looking themselves up. Sprites share
 * images and thereby palettes, so each sets its palette again before drawing.
 */
#include "interface/map_view/drawn_unit_sprite.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "core/error.h"
#include "core/parse_context.h"
#include "media/palette.h"
#include "media/sprite.h"
#include "platform/paths.h"

CUnitSpriteLibrary* g_UnitSpriteLibrary = nullptr;
// Counts the library's prototypes too, as they are sprites of the same class.
int g_UnitSpriteLiveCount = 0;

namespace {

struct AttributeName {
  const char* name;
  int value;
};

constexpr AttributeName kCultures[] = {{"bir", 0}};
constexpr AttributeName kTypes[] = {
    {"army", 0},     {"navy", 1},    {"church", 2},   {"castle", 3},   {"market", 4},
    {"farm", 5},     {"city", 6},    {"barrack", 7},  {"fortress", 8}, {"harbour", 9},
    {"siege", 10},   {"hammer", 11}, {"platta", 12},  {"smoke", 13},   {"fire", 14}};
constexpr AttributeName kAnimations[] = {{"normal", 0}, {"stand", 1}, {"walk", 2}, {"expand", 3},
                                         {"fire", 4},   {"death", 5}, {"sink", 6}};
constexpr AttributeName kDirections[] = {{"n", 0},  {"ne", 1}, {"e", 2}, {"se", 3},
                                         {"s", 4},  {"sw", 5}, {"w", 6}, {"nw", 7}};

// The word after the first "<letter>-" of the name, up to a "." or " "; empty when the
// letter is never followed by "-".
std::string_view WordAfter(std::string_view name, char letter) {
  // The letter need not begin a word: the first place where it stands right before "-" counts, so
  // the order and spelling of the other words in a file name matter.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == letter && name[i + 1] == '-') {
      const std::string_view rest = name.substr(i + 2);
      return rest.substr(0, rest.find_first_of(". "));
    }
  }
  return {};
}

template <std::size_t N>
int Lookup(std::string_view name, char letter, const AttributeName (&table)[N], int fallback) {
  // Words are compared exactly and in lower case; a missing or unknown word gives the fallback.
  const std::string_view word = WordAfter(name, letter);
  for (const AttributeName& entry : table) {
    if (word == entry.name) return entry.value;
  }
  return fallback;
}

// Set while the library reads its files: the prototypes being made look nothing up.
bool g_LoadingLibrary = false;

CUnitSprite* NewDrawnSprite() { return new CDrawnUnitSprite; }
IUnitSprite* NewProvinceSprite() { return new CDrawnUnitSprite; }

}  // namespace

// The weights overlap, so different keys may share a sum: type 8 with culture 0 equals type 0 with
// culture 1. Find therefore compares the whole key. Type 3, culture 0, animation 1, direction 2
// and level 2 give 3 + 32 + 256 + 1024 = 1315 before the remainder.
std::uint32_t UnitSpriteKey::Hash(std::uint32_t buckets) const {
  const std::uint32_t sum = static_cast<std::uint32_t>(type) + static_cast<std::uint32_t>(culture) * 8u +
                            static_cast<std::uint32_t>(animation) * 32u +
                            static_cast<std::uint32_t>(direction) * 128u +
                            static_cast<std::uint32_t>(level) * 512u;
  return sum % buckets;
}

// "C-Bir T-Castle A-Stand D-E L-2.spr" gives culture 0, type 3, animation 1, direction 2 and level
// 2. Each fallback is one past the last value of its table, so an unknown word never passes for a
// known one.
UnitSpriteKey ParseUnitSpriteFileName(std::string_view fileName) {
  std::string name(fileName);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  UnitSpriteKey key;
  key.culture = Lookup(name, 'c', kCultures, 1);
  key.type = Lookup(name, 't', kTypes, 15);
  key.animation = Lookup(name, 'a', kAnimations, 7);
  key.direction = Lookup(name, 'd', kDirections, 8);
  const std::string_view level = WordAfter(name, 'l');
  // No level word means 1, but a word that does not start with a number gives 0.
  key.level = level.empty() ? 1 : std::atoi(std::string(level).c_str());
  return key;
}

// The library

void CUnitSpriteLibrary::Load(std::string_view folder) {
  const std::vector<std::string> files = platform::ListDataFiles(folder, "*.spr");
  if (files.empty()) {
    CriticalError(" No sprites found! ");
    return;
  }
  g_LoadingLibrary = true;
  for (const std::string& file : files) {
    auto* prototype = new CDrawnUnitSprite;
    const UnitSpriteKey key = ParseUnitSpriteFileName(file);
    // The key is set before Add, which picks the bucket from it; changed later, the prototype
    // would no longer be found.
    prototype->SetAll(key.culture, key.type, key.animation, key.direction, key.level);
    {
      CParseContext context(std::string(folder) + "\\" + file, "r");
      // A file that does not open still leaves a prototype under its key, with nothing read into
      // it.
      if (context.IsOpen()) prototype->Sprite().Read(context);
    }
    Add(prototype);
    CSprite& sprite = prototype->Sprite();
    // The image holds the palette and other sprites change it; the file's is kept here.
    prototype->prototypePalette_ = sprite.GetPalette();
    sprite.SetTimeAccumulator(0);
    sprite.SetTicksPerFrame(sprite.GetSpeed());
    sprite.SetEnded(false);
  }
  g_LoadingLibrary = false;
}

// The library takes ownership; Clear deletes the prototype. New nodes go to the head of the
// bucket, so of two with the same key Find returns the one added last.
void CUnitSpriteLibrary::Add(CDrawnUnitSprite* prototype) {
  const std::uint32_t bucket = prototype->Key().Hash(kBucketCount);
  buckets_[bucket] = new Node{prototype, buckets_[bucket]};
  ++count_;
}

const CDrawnUnitSprite* CUnitSpriteLibrary::Find(const UnitSpriteKey& key) const {
  for (const Node* node = buckets_[key.Hash(kBucketCount)]; node; node = node->next) {
    if (node->prototype->Key() == key) return node->prototype;
  }
  return nullptr;
}

// The next pointer is read before its node is deleted. Sprites that took a prototype still hold
// its address in prototype_, so they must not follow it after this.
void CUnitSpriteLibrary::Clear() {
  for (Node*& head : buckets_) {
    while (head) {
      Node* next = head->next;
      delete head->prototype;
      delete head;
      head = next;
    }
  }
  count_ = 0;
}

void FreeUnitSpriteLibrary() {
  CUnitSpriteLibrary* library = g_UnitSpriteLibrary;
  // Cleared before the delete, so that an attribute change finds no library instead of one being
  // taken apart.
  g_UnitSpriteLibrary = nullptr;
  delete library;
}

void RegisterUnitSpriteFactories() {
  SetUnitSpriteClassFactory(&NewDrawnSprite);
  SetUnitSpriteFactory(&NewProvinceSprite);
}

void UnregisterUnitSpriteFactories() {
  SetUnitSpriteClassFactory(nullptr);
  SetUnitSpriteFactory(nullptr);
}

// The drawn sprite

CDrawnUnitSprite::CDrawnUnitSprite() {
  // The count is raised and the pointer set before Load, so the prototypes made inside it do not
  // start another load. While any sprite lives, a freed library is not loaded again.
  if (g_UnitSpriteLiveCount++ == 0 && !g_UnitSpriteLibrary) {
    g_UnitSpriteLibrary = new CUnitSpriteLibrary;
    g_UnitSpriteLibrary->Load();
  }
  sprite_ = std::make_unique<CSprite>();
  OnAttributesChanged();
}

CDrawnUnitSprite::~CDrawnUnitSprite() { --g_UnitSpriteLiveCount; }

void CDrawnUnitSprite::OnAttributesChanged() {
  // Prototypes are made before the library holds anything, and never look themselves up.
  if (!sprite_ || !g_UnitSpriteLibrary || g_LoadingLibrary) return;
  // A key without a prototype leaves the picture as it was.
  if (const CDrawnUnitSprite* prototype = g_UnitSpriteLibrary->Find(Key())) {
    if (prototype != this) UsePrototype(*prototype);
  }
}

void CDrawnUnitSprite::UsePrototype(const CDrawnUnitSprite& prototype) {
  const CSprite& source = *prototype.sprite_;
  // The position belongs to this sprite and not to the prototype; it is kept aside and put back
  // once the picture is set up.
  const CPoint position = sprite_->GetPosition();
  sprite_->LoadImage(source.GetImageName());
  sprite_->SetFrameCount(source.FrameCount());
  sprite_->SetHotspot(source.GetHotspot().x, source.GetHotspot().y);
  sprite_->SetSpeed(source.GetSpeed());
  sprite_->SetTicksPerFrame(source.GetSpeed());
  // Each change of picture starts its animation from the first frame.
  sprite_->SetFrame(0);
  sprite_->SetTimeAccumulator(0);
  sprite_->SetEnded(false);
  prototypePalette_ = prototype.prototypePalette_;
  // DrawPalette prefers the sprite's own palette, so an override outlasts a change of prototype.
  if (CPalette* palette = DrawPalette()) sprite_->SetPalette(palette);
  if (source.IsStatic()) {
    sprite_->MakeStatic();
  } else {
    sprite_->MakeDynamic();
  }
  sprite_->SetPosition(position.x, position.y);
  prototype_ = &prototype;
}

CPalette* CDrawnUnitSprite::DrawPalette() const {
  return paletteOverride_ ? paletteOverride_ : prototypePalette_;
}

int CDrawnUnitSprite::Draw(int parameter) {
  // Pictures of one file share one image, and the image holds the palette: each sprite
  // puts its own back before it draws.
  if (CPalette* palette = DrawPalette()) sprite_->SetPalette(palette);
  return sprite_->Draw(parameter);
}

int CDrawnUnitSprite::HandleEvent(CKVEvent* event) {
  // The flag is kept by the base class and passed on before each event, so a change takes effect
  // with the next one.
  sprite_->SetRemoveWhenEnded(RemoveWhenEnded());
  return sprite_->HandleEvent(event);
}

bool CDrawnUnitSprite::HitTest(int x, int y) { return sprite_->HitTest(x, y); }

int CDrawnUnitSprite::PictureHeight() const { return sprite_->GetHeight(); }

void CDrawnUnitSprite::SetPalette(const char* fileName) {
  CUnitSprite::SetPalette(fileName);
  // A null or empty name removes the override and the prototype's palette applies again.
  paletteOverride_ = fileName && *fileName ? ::GetPalette(fileName) : nullptr;
  if (CPalette* palette = DrawPalette()) sprite_->SetPalette(palette);
}

// Base class and inner sprite are both told, here and in the two setters below: the inner sprite
// does the drawing, and would go on with the old value otherwise.
void CDrawnUnitSprite::SetPaletteVariant(int variant) {
  CUnitSprite::SetPaletteVariant(variant);
  sprite_->SetPaletteVariant(variant);
}

void CDrawnUnitSprite::SetZoomShift(int shift) {
  CUnitSprite::SetZoomShift(shift);
  sprite_->SetZoomShift(shift);
}

void CDrawnUnitSprite::SetPosition(int x, int y) {
  CUnitSprite::SetPosition(x, y);
  sprite_->SetPosition(x, y);
}

// The inner sprite's position is the one that counts, since it is also the one drawn and
// hit-tested.
CPoint CDrawnUnitSprite::GetPosition() const { return sprite_->GetPosition(); }
