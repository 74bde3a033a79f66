// Pictures: one frame of a horizontal strip of frames drawn at a position on a target image,
// clipped, zoomed, blended or darkened, animated by the animation ticks and hit-tested
// pixel by pixel. Pictures of one file share its image through the image cache, which
// counts references. Drawable groups own a list of child elements.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/element.h"
#include "core/list.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/point.h"
#include "media/rect.h"

class CKVEvent;
class CPalette;

// The file name under which an image is cached.
class CImageKey {
 public:
  CImageKey() = default;
  explicit CImageKey(const char* name) : name_(name ? name : "") {}
  virtual ~CImageKey() = default;

  // The sum of the name's bytes taken as signed 8-bit values, as an unsigned 32-bit number,
  // modulo n.
  std::uint32_t Hash(std::uint32_t n) const { return Hash(name_.c_str(), n); }
  static std::uint32_t Hash(const char* name, std::uint32_t n);
  // Compares without regard to case.
  bool Equals(const char* name) const;
  const std::string& Name() const { return name_; }
  bool IsEmpty() const { return name_.empty(); }

 private:
  std::string name_;
};

// The image of one or more pictures: an image with its cache key and the number of pictures
// using it.
class CCachedImage : public CSurface {
 public:
  // The file loaded into memory (empty when missing or unreadable); the key is the name.
  explicit CCachedImage(const char* fileName);
  // A private image of that size in memory with an empty key.
  CCachedImage(int width, int height, int bits);
  // A private copy of an image in memory under the same key, made without reading its
  // file; null when the image is not a plain memory image (a surface, run-length frames,
  // no pixels).
  static CCachedImage* CopyOf(const CCachedImage& source);
  ~CCachedImage() override = default;

  const CImageKey& Key() const { return key_; }
  int RefCount() const { return refCount_; }
  void AddRef() { ++refCount_; }
  // Answers the count left.
  int DropRef() { return --refCount_; }

 private:
  // An empty image in memory under the key.
  struct EmptyWithKey {};
  CCachedImage(EmptyWithKey, const std::string& key);

  CImageKey key_;
  int refCount_ = 1;
};

// Images shared by file name: 511 buckets of singly linked nodes. The bucket of a name is
// its hash as written (so case matters for it); within a bucket names are compared without
// regard to case.
class CImageCache {
 public:
  static constexpr std::uint32_t kBucketCount = 511;

  CImageCache() = default;
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;
  // Deletes the images still held.
  ~CImageCache();

  // The image whose key equals the name, or null.
  CCachedImage* Find(const char* name) const;
  // Puts the image at the head of the bucket of its key.
  void Add(CCachedImage* image);
  // Unlinks the image's node (the image is not deleted); false when it is not held.
  bool Remove(const CCachedImage* image);
  // Deletes every image and its node.
  void Clear();
  int Count() const { return count_; }
  // Counts the calls of Clear: an image held since then is gone.
  int Generation() const { return generation_; }

 private:
  struct Node {
    CCachedImage* image;
    Node* next;
  };
  int count_ = 0;
  int generation_ = 0;
  std::array<Node*, kBucketCount> buckets_{};
};

extern CImageCache g_ImageCache;

class CPicture : public CElement, public CGraphics {
 public:
  // The image of the file (shared through the cache), one frame, at (0, 0), still, alpha
  // 32 (opaque), drawn into g_BackBuffer within the screen.
  explicit CPicture(const char* fileName);
  // A private image of that size, cleared; otherwise as above.
  CPicture(int width, int height, int bits);
  // The picture of "gfx\dummy.bmp".
  CPicture();
  ~CPicture() override;
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;

  // Animation ticks animate the picture; 1 when it ended and is to be removed.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;
  virtual void SetPosition(int x, int y);
  virtual void MoveBy(int dx, int dy);
  // Whether the screen point lies on a pixel of the current frame (transparent pixels do
  // not count unless the picture is solid; run-length images are opaque everywhere).
  virtual bool HitTest(int x, int y);
  // The position plus the offset.
  virtual CPoint GetPosition() const;
  // Hotspot (0, 0), the image of the file, one frame.
  virtual bool Load(const char* fileName);
  // Releases the image and makes a private one of that size (not cleared).
  virtual void CreateSized(int width, int height, int bits);
  // Cuts the image into n frames (fewer than 1 counts as 1) and shows frame 0.
  virtual void SetFrameCount(int n);
  // Shows frame n (limited to the strip).
  virtual void SetFrame(int n);
  // Counts calls and shows the next frame every ticks-per-frame calls.
  virtual void NextFrame();
  // Advances the animation by the elapsed timer periods.
  virtual void Animate(int elapsed);
  virtual bool IsAnimated() const { return ticksPerFrame_ != 0; }

  void SetHotspot(int x, int y) { hotspot_ = {x, y}; }
  CPoint GetHotspot() const { return hotspot_; }
  // Takes the cached image of the file, loading it on first use. Always true: a missing
  // file gives (and caches) an empty image.
  bool LoadImage(const char* fileName);
  // Drops the reference to the image; the last one deletes it. False without an image.
  bool ReleaseImage();
  // Replaces the shared image by a private copy loaded again from its file; false when
  // the image has no file name.
  bool MakeOwnCopy();
  // The same, but from the pixels the cache holds when it can (no file is read); else as
  // MakeOwnCopy.
  bool MakeOwnCopyFromCache();
  // Codes the image into run-length frames, one per picture frame.
  bool CompressRle();

  // Frame width and image height, shifted by the zoom; 0 without an image.
  int GetWidth() const;
  int GetHeight() const;
  void SetTarget(CImageBase* target) { target_ = target; }
  CImageBase* GetTarget() const { return target_; }
  void SetClipRect(int left, int top, int right, int bottom) { clip_ = {left, top, right, bottom}; }
  void SetClipRect(const CRect& rect) { clip_ = rect; }
  const CRect& GetClipRect() const { return clip_; }
  // Kept in the image, so every picture sharing it sees the change.
  void SetPalette(CPalette* palette);
  CPalette* GetPalette() const;
  // The image's name; "" without an image.
  const char* GetImageName() const;

  CCachedImage* Image() const { return image_; }
  int FrameCount() const { return frameCount_; }
  int CurrentFrame() const { return currentFrame_; }
  int FrameWidth() const { return frameWidth_; }
  const CRect& FrameRect() const { return frameRect_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  void SetOffset(int x, int y) { offset_ = {x, y}; }
  CPoint GetOffset() const { return offset_; }
  bool IsHidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  bool IsOneShot() const { return oneShot_; }
  void SetOneShot(bool oneShot) { oneShot_ = oneShot; }
  // 0 to 4 when used: negative counts as 0, above 4 as 4.
  int GetZoomShift() const { return zoomShift_; }
  void SetZoomShift(int shift) { zoomShift_ = shift; }
  int TicksPerFrame() const { return ticksPerFrame_; }
  void SetTicksPerFrame(int ticks) { ticksPerFrame_ = ticks; }
  int TimeAccumulator() const { return timeAccumulator_; }
  void SetTimeAccumulator(int periods) { timeAccumulator_ = periods; }
  bool RemoveWhenEnded() const { return removeWhenEnded_; }
  void SetRemoveWhenEnded(bool remove) { removeWhenEnded_ = remove; }
  bool HasEnded() const { return ended_; }
  void SetEnded(bool ended) { ended_ = ended; }
  bool IsSolid() const { return solid_; }
  void SetSolid(bool solid) { solid_ = solid; }
  // 0 normal, 1 half brightness, 2 bright.
  int GetPaletteVariant() const { return paletteVariant_; }
  void SetPaletteVariant(int variant) { paletteVariant_ = variant; }
  // 32 or more opaque; 0 to 31 blends a run-length image.
  int GetAlpha() const { return alpha_; }
  void SetAlpha(int alpha) { alpha_ = alpha; }
  // An object attached by the user, deleted with the picture.
  void SetOwnedObject(std::unique_ptr<CNamedObject> object) { ownedObject_ = std::move(object); }
  CNamedObject* OwnedObject() const { return ownedObject_.get(); }

 protected:
  // The zoom shift limited to 0-4.
  int Zoom() const;
  // A run-length image not set to the light or dark way is drawn plain or blended by the
  // alpha.
  void ApplyAlphaMode();
  // Whether the local point of the current frame (unzoomed by `zoom`) is a pixel.
  bool FrameHit(int localX, int localY, int zoom) const;

  bool hidden_ = false;
  bool oneShot_ = false;
  int zoomShift_ = 0;
  int x_ = 0;
  int y_ = 0;
  CPoint hotspot_;
  int timeAccumulator_ = 0;
  int ticksPerFrame_ = 0;
  CImageBase* target_ = nullptr;
  CRect frameRect_;
  CRect clip_;
  int frameCount_ = 1;
  int currentFrame_ = 0;
  int frameWidth_ = 0;
  CCachedImage* image_ = nullptr;
  bool removeWhenEnded_ = false;
  bool ended_ = false;
  bool solid_ = false;
  int paletteVariant_ = 0;
  CPoint offset_;
  std::unique_ptr<CNamedObject> ownedObject_;
  int alpha_ = 32;

 private:
  void InitDefaults();
};

// The placeholder picture ("gfx\dummy.bmp"), made at start-up and deleted at shutdown.
extern CPicture* g_PlaceholderPicture;

// A screen element that owns child elements: input goes to the last added first, drawing
// goes from the first added to the last (the last lies on top).
class CDrawableGroup : public CList<CElement*>, public CElement, public CGraphics {
 public:
  CDrawableGroup() = default;
  // Deletes every child.
  ~CDrawableGroup() override;

  // Offers the event to the children from the last added backwards; the first non-zero
  // answer ends the walk: 1 deletes that child, 2 moves it to the end (front-most). Any
  // non-zero answer of a child gives 3.
  int HandleEvent(CKVEvent* event) override;
  // Draws the children from the first added to the last.
  int Draw(int parameter) override;
  // Draws them from the last added to the first.
  virtual int DrawReverse(int parameter);

  // Appends a child; the group owns it.
  void Add(CElement* child) { Append(child); }
};
