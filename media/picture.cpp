/*
 * Shows one frame at a time of an image laid out as a horizontal strip, and lets pictures of the
 * same file share that image through a counted cache. Because the image is shared, Draw writes the
 * picture's own zoom, palette variant and alpha into it just before blitting. Tick events advance
 * the frame, and a finished picture can answer 1 to ask for its removal. A group passes events and
 * draws on to its children and deletes a child that gives that answer.
 */
#include "media/picture.h"

#include <algorithm>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "media/palette.h"

CImageCache g_ImageCache;
CPicture* g_PlaceholderPicture = nullptr;

namespace {

constexpr const char* kPlaceholderFile = "gfx\\dummy.bmp";

bool SameNameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

}  // namespace

// Image keys and cached images.

std::uint32_t CImageKey::Hash(const char* name, std::uint32_t n) {
  std::uint32_t sum = 0;
  for (const char* p = name ? name : ""; *p != 0; ++p)
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
  // Bytes from 128 up count as negative (0xE4 adds -28) and the unsigned sum wraps; a bucket count
  // of 0 gives 0 instead of a division by zero.
  return n == 0 ? 0 : sum % n;
}

bool CImageKey::Equals(const char* name) const {
  return SameNameNoCase(name_.c_str(), name ? name : "");
}

CCachedImage::CCachedImage(const char* fileName)
    : CSurface(fileName ? fileName : "", kStorageMemory, false), key_(fileName) {}

CCachedImage::CCachedImage(int width, int height, int bits)
    : CSurface(width, height, bits, kStorageMemory) {}

CCachedImage::CCachedImage(EmptyWithKey, const std::string& key)
    : CSurface(0, 0, 8, kStorageMemory), key_(key.c_str()) {}

// The caller owns the result. Null means the source's pixels could not be copied, as with a
// run-length coded image.
CCachedImage* CCachedImage::CopyOf(const CCachedImage& source) {
  auto* copy = new CCachedImage(EmptyWithKey{}, source.Key().Name());
  if (copy->CopyMemoryImage(source)) return copy;
  delete copy;
  return nullptr;
}

// The image cache.

CImageCache::~CImageCache() { Clear(); }

CCachedImage* CImageCache::Find(const char* name) const {
  for (const Node* node = buckets_[CImageKey::Hash(name, kBucketCount)]; node != nullptr;
       node = node->next)
    if (node->image->Key().Equals(name)) return node->image;
  return nullptr;
}

// Does not look for an existing entry of the same name; LoadImage calls Find first.
void CImageCache::Add(CCachedImage* image) {
  Node*& head = buckets_[image->Key().Hash(kBucketCount)];
  head = new Node{image, head};
  ++count_;
}

bool CImageCache::Remove(const CCachedImage* image) {
  if (image == nullptr) return false;
  for (Node** link = &buckets_[image->Key().Hash(kBucketCount)]; *link != nullptr;
       link = &(*link)->next) {
    // Compares the pointer, not the name, so releasing a private copy leaves the cached image with
    // the same key in place.
    if ((*link)->image == image) {
      Node* node = *link;
      *link = node->next;
      delete node;
      --count_;
      return true;
    }
  }
  return false;
}

// Deletes the images whatever their reference counts, so a picture still holding one must not use
// or release it afterwards.
void CImageCache::Clear() {
  for (Node*& head : buckets_) {
    while (head != nullptr) {
      Node* node = head;
      head = node->next;
      delete node->image;
      delete node;
    }
  }
  count_ = 0;
  ++generation_;
}

// Pictures.

void CPicture::InitDefaults() {
  target_ = g_BackBuffer;
  clip_ = {0, 0, GetScreenWidth(), GetScreenHeight()};
}

CPicture::CPicture(const char* fileName) : CElement(fileName) {
  InitDefaults();
  LoadImage(fileName);
  SetFrameCount(1);
}

CPicture::CPicture(int width, int height, int bits) : CElement("sized image") {
  InitDefaults();
  image_ = new CCachedImage(width, height, bits);
  image_->Clear();
  SetFrameCount(1);
}

CPicture::CPicture() : CPicture(kPlaceholderFile) {}

CPicture::~CPicture() { ReleaseImage(); }

bool CPicture::LoadImage(const char* fileName) {
  // The old image may be deleted here, so fileName must not point into that image's own name or
  // key.
  ReleaseImage();
  if (fileName == nullptr) fileName = "";
  if (CCachedImage* cached = g_ImageCache.Find(fileName)) {
    cached->AddRef();
    image_ = cached;
    return true;
  }
  image_ = new CCachedImage(fileName);
  g_ImageCache.Add(image_);
  return true;
}

bool CPicture::ReleaseImage() {
  if (image_ == nullptr) return false;
  // Remove finds the bucket through the image's key, so it has to run before the delete.
  if (image_->DropRef() <= 0) {
    // A private image is not in the cache, which is harmless.
    g_ImageCache.Remove(image_);
    delete image_;
  }
  image_ = nullptr;
  return true;
}

bool CPicture::MakeOwnCopy() {
  if (image_ == nullptr || image_->Key().IsEmpty()) return false;
  // Copied out because ReleaseImage may delete the image together with its key.
  const std::string file = image_->Key().Name();
  ReleaseImage();
  image_ = new CCachedImage(file.c_str());
  return true;
}

bool CPicture::MakeOwnCopyFromCache() {
  if (image_ == nullptr || image_->Key().IsEmpty()) return false;
  // Copied while the source is still held. The copy stays out of the cache, so later changes to it
  // reach no other picture.
  CCachedImage* copy = CCachedImage::CopyOf(*image_);
  if (copy == nullptr) return MakeOwnCopy();
  ReleaseImage();
  image_ = copy;
  return true;
}

bool CPicture::Load(const char* fileName) {
  hotspot_ = {0, 0};
  LoadImage(fileName);
  SetFrameCount(1);
  return true;
}

// Leaves the frame width and rectangle as they were; SetFrameCount must follow to fit them to the
// new image.
void CPicture::CreateSized(int width, int height, int bits) {
  ReleaseImage();
  image_ = new CCachedImage(width, height, bits);
}

void CPicture::SetFrameCount(int n) {
  frameCount_ = std::max(n, 1);
  // The division drops a remainder: 100 pixels in 3 frames gives 33 each, and the last column is
  // never part of a frame.
  frameWidth_ = image_ ? image_->Width() / frameCount_ : 0;
  SetFrame(0);
}

void CPicture::SetFrame(int n) {
  currentFrame_ = std::clamp(n, 0, frameCount_ - 1);
  if (image_ != nullptr)
    frameRect_ = {currentFrame_ * frameWidth_, 0, (currentFrame_ + 1) * frameWidth_,
                  image_->Height()};
}

void CPicture::NextFrame() {
  if (ticksPerFrame_ == 0) return;
  // With 3 ticks per frame, two calls only count and the third moves on.
  if (++timeAccumulator_ < ticksPerFrame_) return;
  timeAccumulator_ = 0;
  const int next = (currentFrame_ + 1) % frameCount_;
  if (next == 0) ended_ = true;
  SetFrame(next);
}

void CPicture::Animate(int elapsed) {
  const int ticks = ticksPerFrame_;
  if (ticks <= 0) return;
  // Carries leftover time over and may skip frames: at 4 ticks per frame, 3 stored plus 6 elapsed
  // makes 9, so two frames pass and 1 tick stays. From frame 2 of 3 that gives k = 4, which ends
  // the run and shows frame 1 when looping.
  const long long t = static_cast<long long>(timeAccumulator_) + std::max(elapsed, 0);
  timeAccumulator_ = static_cast<int>(t % ticks);
  const long long k = currentFrame_ + t / ticks;
  if (k >= frameCount_) {
    ended_ = true;
    if (oneShot_) {
      SetFrame(0);
      timeAccumulator_ = 0;
      // Zero ticks stops a one-shot animation for good, until a new rate is set.
      ticksPerFrame_ = 0;
      return;
    }
  }
  SetFrame(static_cast<int>(k % frameCount_));
}

int CPicture::HandleEvent(CKVEvent* event) {
  if (event == nullptr || event->GetType() != _CKVEVT_TICK_ANIMATIONS_) return 0;
  if (IsAnimated()) Animate(ReadField(*event, CKVEvent_TICK_ANIMATIONS::kPeriods));
  return removeWhenEnded_ && ended_ ? 1 : 0;
}

int CPicture::Zoom() const { return std::clamp(zoomShift_, 0, 4); }

// Needs an image. Only run-length images are switched: alpha 32 or more selects plain memory
// drawing, 0 to 31 blending, and negative values count as 0. The lightening and darkening modes
// are kept.
void CPicture::ApplyAlphaMode() {
  const int mode = image_->StorageMode();
  if (image_->RleTable() == nullptr || mode == kStorageRleLight || mode == kStorageRleDark) return;
  if (alpha_ >= 32) {
    image_->SetStorageMode(kStorageMemory);
    image_->SetAlphaLevel(0);
  } else {
    image_->SetStorageMode(kStorageRleBlended);
    image_->SetAlphaLevel(std::max(alpha_, 0));
  }
}

int CPicture::Draw(int /*parameter*/) {
  if (hidden_ || image_ == nullptr) return 0;
  ApplyAlphaMode();
  image_->SetZoomShift(Zoom());
  image_->SetPaletteVariant(paletteVariant_);
  // The hotspot lands on the position: x 100, offset 5 and hotspot 10 draw from 95. HitTest uses
  // the same sum, so change both together. The call may round clip_ in place.
  image_->BlitRectTo(x_ + offset_.x - hotspot_.x, y_ + offset_.y - hotspot_.y, frameRect_, &clip_,
                     target_, nullptr);
  return 0;
}

void CPicture::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
}

void CPicture::MoveBy(int dx, int dy) {
  x_ += dx;
  y_ += dy;
}

CPoint CPicture::GetPosition() const { return {x_ + offset_.x, y_ + offset_.y}; }

bool CPicture::FrameHit(int localX, int localY, int zoom) const {
  if (image_ == nullptr) return false;
  if (localX < 0 || localY < 0 || localX >= (frameWidth_ >> zoom) ||
      localY >= (image_->Height() >> zoom))
    return false;
  if (solid_) return true;
  // Local coordinates are in zoomed pixels, so they are scaled back up: at zoom 1, local x 10 in
  // frame 2 of width 64 tests column 148.
  return !image_->IsTransparentAt(currentFrame_ * frameWidth_ + (localX << zoom), localY << zoom);
}

bool CPicture::HitTest(int x, int y) {
  return FrameHit(x - (x_ + offset_.x - hotspot_.x), y - (y_ + offset_.y - hotspot_.y), Zoom());
}

int CPicture::GetWidth() const { return image_ ? frameWidth_ >> Zoom() : 0; }
int CPicture::GetHeight() const { return image_ ? image_->Height() >> Zoom() : 0; }

void CPicture::SetPalette(CPalette* palette) {
  // Set on the shared image and so seen by every picture using it, unlike the variant, which Draw
  // sets anew each time.
  if (image_ != nullptr) image_->SetPalette(palette);
}

CPalette* CPicture::GetPalette() const { return image_ ? image_->Palette() : nullptr; }

const char* CPicture::GetImageName() const { return image_ ? image_->Name().c_str() : ""; }

// Codes by the present frame count, so SetFrameCount has to come first.
bool CPicture::CompressRle() { return image_ != nullptr && image_->CompressRle(frameCount_); }

// Drawable groups.

CDrawableGroup::~CDrawableGroup() {
  // The nodes go first, so that a child leaving the group in its destructor finds nothing.
  std::vector<CElement*> children;
  for (CElement* child : *this) children.push_back(child);
  RemoveAll();
  for (CElement* child : children) delete child;
}

int CDrawableGroup::HandleEvent(CKVEvent* event) {
  CListWalk<CList<CElement*>> walk(*this);
  // Asks children from the last one back. The first non-zero answer ends the walk, so children
  // nearer the front do not get the event; 1 deletes the child, 2 re-appends it, and the group
  // returns 3 either way.
  for (Iterator it = Last(); it;) {
    Node* node = it.Prev();
    CElement* child = node->item;
    const int answer = child->HandleEvent(event);
    if (answer == 0) continue;
    if (answer == 1) {
      RemoveNode(node);
      delete child;
    } else if (answer == 2) {
      RemoveNode(node);
      Append(child);
    }
    return 3;
  }
  return 0;
}

int CDrawableGroup::Draw(int parameter) {
  ForEach([parameter](CElement*& child) { child->Draw(parameter); });
  return 0;
}

int CDrawableGroup::DrawReverse(int parameter) {
  CListWalk<CList<CElement*>> walk(*this);
  for (Iterator it = Last(); it;) {
    Node* node = it.Prev();
    // Drawing a child may take others out of the list, so removed nodes are passed over.
    if (!node->IsRemoved()) node->item->Draw(parameter);
  }
  return 0;
}
