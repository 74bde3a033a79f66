/*
 * Gives every front-end screen its background, its input delay and access to four shadow pictures
 * shared through a global array. The first screen constructed loads the shadows, and they outlive
 * it until they are freed or reloaded. Derived screens call the base HandleInput first and handle
 * the event themselves only when it answers 0.
 */
#include "frontend/front_end_screen.h"

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/input.h"
#include "core/text_database.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"

std::array<CPicture*, 4> g_FrontEndShadows{};

namespace {

constexpr const char* kShadowFiles[4] = {
    "gfx\\interface\\frontend\\btn_frontend_shadow.bmp",
    "gfx\\interface\\frontend\\btn_frontend_big_shadow.bmp",
    "gfx\\interface\\frontend\\box_doublesize_shadow.bmp",
    "gfx\\interface\\frontend\\box_triplesize_shadow.bmp",
};

CPicture* LoadShadow(const char* file) {
  auto* picture = new CPicture(file);
  picture->CompressRle();
  // Set after the compression, and skipped when the picture has no image.
  if (picture->Image() != nullptr) picture->Image()->SetStorageMode(kStorageRleDark);
  return picture;
}

void LoadFrontEndShadows() {
  for (std::size_t i = 0; i < g_FrontEndShadows.size(); ++i) {
    // Only empty slots are filled, so later screens load nothing, while the first screen after
    // FreeFrontEndShadows loads them all again.
    if (g_FrontEndShadows[i] == nullptr) g_FrontEndShadows[i] = LoadShadow(kShadowFiles[i]);
  }
}

}  // namespace

void FreeFrontEndShadows() {
  // Taken by reference so that the slot itself becomes null, which DrawFrontEndShadow and the next
  // load test for.
  for (CPicture*& shadow : g_FrontEndShadows) {
    delete shadow;
    shadow = nullptr;
  }
}

void ReloadFrontEndShadows() {
  for (std::size_t i = 0; i < g_FrontEndShadows.size(); ++i) {
    delete g_FrontEndShadows[i];
    g_FrontEndShadows[i] = LoadShadow(kShadowFiles[i]);
  }
}

void DrawFrontEndShadow(int which, int x, int y) {
  if (which < 0 || which >= static_cast<int>(g_FrontEndShadows.size())) return;
  CPicture* shadow = g_FrontEndShadows[static_cast<std::size_t>(which)];
  if (shadow == nullptr) return;
  shadow->SetPosition(x - 8, y);
  shadow->Draw(0);
}

void PostPointerPosition() {
  if (g_Input == nullptr) return;
  int mx = 0, my = 0;
  g_Input->GetMousePosition(mx, my);
  auto* move = new CKVEvent_MOUSEMOVE(_CKVEVT_MOUSEMOVE_, g_SystemId);
  move->Set(CKVEvent_MOUSEMOVE::kX, mx);
  move->Set(CKVEvent_MOUSEMOVE::kY, my);
  PostEvent(move);
}

CFrontEndScreen::CFrontEndScreen(const char* backgroundFile) : CElement("Drawable") {
  LoadFrontEndShadows();
  if (backgroundFile != nullptr)
    background_ = std::make_unique<CSurface>(backgroundFile, kStorageMemory, false);
}

CFrontEndScreen::~CFrontEndScreen() = default;

int CFrontEndScreen::HandleInput(CKVEvent* event) {
  // The delay keeps a click or key meant for the screen before from reaching this one. What
  // another machine sent meanwhile (the host's announcements on a join) passes and leaves
  // the delay as it is: swallowed, a client would never learn the records announced before
  // its screen came.
  const bool received = event != nullptr && event->GetOrigin().player != 0;
  // With the delay at 5, the first five local events are answered with 3 and the sixth gets
  // through. A null event counts as local and uses up one step too.
  if (inputDelay_ > 0 && !received) {
    --inputDelay_;
    return 3;
  }
  return 0;
}

int CFrontEndScreen::Draw(int /*parameter*/) {
  if (background_ != nullptr && g_BackBuffer != nullptr)
    background_->BlitRectTo(0, 0, CRect{0, 0, 800, 600}, nullptr, g_BackBuffer, nullptr);
  return 0;
}
