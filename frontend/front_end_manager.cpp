#include "frontend/front_end_manager.h"

#include "core/receivers.h"
#include "widgets/widget_services.h"

CFrontEndManager* g_FrontEnd = nullptr;

CFrontEndManager::CFrontEndManager() : CElement("FrontEndManager") {
  receivers::Registered().frontEndHandleEvent = [this](CKVEvent* event) {
    return HandleEvent(event);
  };
  widget_services::Registered().frontEndActive = [this] { return IsActive(); };
}

CFrontEndManager::~CFrontEndManager() {
  receivers::Registered().frontEndHandleEvent = nullptr;
  widget_services::Registered().frontEndActive = nullptr;
}

void CFrontEndManager::ShowScreen(int /*screenId*/) { active_ = 1; }

int CFrontEndManager::Draw(int /*parameter*/) { return 0; }

int CFrontEndManager::HandleEvent(CKVEvent* /*event*/) { return 0; }

bool IsFrontEndActive() { return g_FrontEnd != nullptr && g_FrontEnd->IsActive(); }
