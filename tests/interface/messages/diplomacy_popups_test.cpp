// The diplomacy pop-ups on the generated scenario: made by the player's country from the
// offers, as strips or boxed windows, opened by a click, accepted and declined, the pulse of
// a strip left alone and its decline, a proposer that is gone, and offers that name the
// wrong countries.
#include <gtest/gtest.h>

#include <string>

#include "core/event.h"
#include "core/event_types.h"
#include "core/message_settings.h"
#include "core/scheduler.h"
#include "core/text_format.h"
#include "interface/messages/diplomacy_popups.h"
#include "interface/messages/message_types.h"
#include "tests/interface/desktop_game.h"
#include "widgets/scroll_list.h"
#include "world/session/globals.h"
#include "world/country/country.h"
#include "world/country/country_hooks.h"
#include "world/country/relations.h"
#include "world/country/tags.h"

namespace {

using interface_test::InputEvent;

// Drives the pop-ups through the player's country, which receives the offers, owns the resulting
// pop-ups and passes them its ticks. Each test starts with the three message types unboxed, so an
// offer arrives as a collapsed strip unless the test sets the box flag itself.
class DiploPopup : public interface_test::DesktopGameTest {
 protected:
  void SetUp() override {
    DesktopGameTest::SetUp();
    // A failed ASSERT in the base's SetUp only returns from that function, so without this check
    // the code below could use a player that was never set.
    if (HasFatalFailure()) return;
    // The message flags are global; they are saved here and put back in TearDown, so the changes
    // stay within one test.
    savedFlags_ = g_MessageTypeFlags;
    for (int type : {CAllianceInvitePopup::kMessageType, CMarriageInvitePopup::kMessageType,
                     CPeaceOfferPopup::kMessageType})
      g_MessageTypes[type].box() = 0;
    self_ = player_->GetCountryId();
    // Takes the first playable country that exists and is not the player's. A result of 0 means
    // there is none, which the ASSERT below reports.
    for (int id = kFirstCountryId; id <= kLastPlayableCountryId; ++id) {
      if (id != self_ && g_Countries[id]) {
        other_ = id;
        break;
      }
    }
    ASSERT_NE(other_, 0);
  }
  void TearDown() override {
    g_MessageTypeFlags = savedFlags_;
    DesktopGameTest::TearDown();
  }
  // An offer as the host sends it to the player, handled by the player's country.
  void Offer(int type, int first, int second) {
    CKVPayloadEvent* event = MakeRequestEvent(type, player_->Id());
    event->Set(kRequestFirstCountry, first);
    event->Set(kRequestSecondCountry, second);
    player_->HandleEvent(event);
    delete event;
  }
  // Returns null for no pop-up as well as for several, so a test that asserts on the result also
  // checks the count. The cast relies on the list holding nothing but diplomacy pop-ups here.
  CDiploPopup* OnlyPopup() {
    if (player_->Popups().Count() != 1) return nullptr;
    return static_cast<CDiploPopup*>(*player_->Popups().begin());
  }
  // Animation ticks of that many periods reach the player's country.
  void Tick(int periods) {
    CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
    tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, periods);
    player_->HandleEvent(&tick);
  }
  // A left click through the desktop's routing.
  static void Click(int x, int y) {
    MoveMouse(x, y);
    g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  // Button positions are relative to their window, so the window's own position is added, and the
  // click lands in the button's middle.
  static void ClickButton(CDiploPopup& popup, CTextButton& button) {
    Click(popup.X() + button.X() + button.GetWidth() / 2, popup.Y() + button.Y() + button.GetHeight() / 2);
  }
  // A point inside the first strip of the column. Adding kStripStep to its y reaches the strip
  // below.
  static CPoint StripPoint() { return {CPlayerCountry::kStripColumnX + 20, CPlayerCountry::kStripColumnY + 26 + 13}; }

  std::array<MessageTypeFlags, kMessageTypeCount> savedFlags_{};
  int self_ = 0;
  int other_ = 0;
};

// Each row sends one offer and checks the strip it produces. Peace names the player first, while
// the other two name the player second; selfFirst puts the two countries in the right order.
TEST_F(DiploPopup, TheOffersMakeTheirPopups) {
  struct Row {
    int event;
    bool selfFirst;  // the offer names the player first (peace) or second
    int messageType;
    int frame;
    const char* offer;
    const char* rollover;
  };
  const Row rows[] = {
      {_CKVEVT_EXEC_INVITE_ALLIANCE_, false, CAllianceInvitePopup::kMessageType, 0, "INVMIL", "INV_M_ROLL"},
      {kEventMarriageProposal, false, CMarriageInvitePopup::kMessageType, 2, "INVDYN", "INV_D_ROLL"},
      {_CKVEVT_EXEC_OFFER_PEACE_, true, CPeaceOfferPopup::kMessageType, 0, "INVPEACE", "PEACE_ROLL"},
  };
  for (const Row& row : rows) {
    Offer(row.event, row.selfFirst ? self_ : other_, row.selfFirst ? other_ : self_);
    CDiploPopup* popup = OnlyPopup();
    ASSERT_NE(popup, nullptr) << row.event;
    EXPECT_TRUE(popup->IsCollapsed());
    EXPECT_EQ(popup->OtherCountry(), other_);
    EXPECT_EQ(popup->MessageType(), row.messageType);
    EXPECT_EQ(popup->StripFrame(), row.frame);
    EXPECT_EQ(popup->Owner(), other_);
    EXPECT_EQ(popup->Section(3)->Count() > 0, true);
    EXPECT_EQ(popup->GetRolloverText(),
              FormatText(GetText(row.rollover), {FormatArg::Str(GetCountryName(other_))}));
    // A collapsed pop-up belongs to the player's list only; it joins the window layer when it
    // opens.
    EXPECT_FALSE(g_Desktop->WindowLayer().Contains(popup));
    CDate wait = GetCurrentDate();
    // The strip waits two months from the day it was made, counted on the game's calendar.
    wait.AddMonths(2);
    EXPECT_EQ(popup->WaitingDate(), wait);
    // Deleting a pop-up takes it off the player's list, so the next row starts with an empty one.
    delete popup;
    EXPECT_EQ(player_->Popups().Count(), 0);
  }
}

// The handler needs the player on the side that the event type expects and another valid country
// on the other side. Anything else must be dropped without a pop-up: an id out of range, the
// rebels, the player twice, or the two sides swapped.
TEST_F(DiploPopup, OffersNamingTheWrongCountriesOpenNothing) {
  for (int event : {_CKVEVT_EXEC_INVITE_ALLIANCE_, kEventMarriageProposal, _CKVEVT_EXEC_OFFER_PEACE_}) {
    const bool selfFirst = event == _CKVEVT_EXEC_OFFER_PEACE_;
    for (int bad : {0, 66, -1, kRebelCountryId, self_}) {
      Offer(event, selfFirst ? self_ : bad, selfFirst ? bad : self_);
      EXPECT_EQ(player_->Popups().Count(), 0) << event << " from " << bad;
    }
    // The player in the wrong place.
    Offer(event, selfFirst ? other_ : self_, selfFirst ? self_ : other_);
    EXPECT_EQ(player_->Popups().Count(), 0) << event;
  }
}

TEST_F(DiploPopup, ABoxedInvitationOpensAsAWindowWithoutAStrip) {
  // Set before the offer is sent, because the choice between strip and window is made when the
  // pop-up is created.
  g_MessageTypes[CAllianceInvitePopup::kMessageType].box() = 1;
  const int windows = g_Desktop->WindowLayer().Count();
  Offer(_CKVEVT_EXEC_INVITE_ALLIANCE_, other_, self_);
  CDiploPopup* popup = OnlyPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->IsCollapsed());
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows + 1);
  EXPECT_TRUE(g_Desktop->WindowLayer().Contains(popup));
  // The column stays empty.
  player_->DrawPopupStrips();
  // The cursor moves down one step for each strip drawn, so finding it at the top of the column
  // means that no strip was drawn.
  EXPECT_EQ(player_->stripCursor.y, CPlayerCountry::kStripColumnY);
  EXPECT_FALSE(popup->HitStrip(StripPoint().x, StripPoint().y));
  // Its buttons at their places, their bottoms 16 above the window's.
  for (CTextButton* button : {&popup->AcceptButton(), &popup->DeclineButton()}) {
    const int centre = button == &popup->AcceptButton() ? CDiploPopup::kAcceptX : CDiploPopup::kDeclineX;
    EXPECT_EQ(button->X() + button->GetWidth() / 2, centre);
    EXPECT_EQ(button->Y() + button->GetHeight(), popup->Height() - CDiploPopup::kButtonBottomGap);
  }
  // The reply line shows once, however often the window is laid out.
  popup->Rebuild();
  EXPECT_EQ(popup->Section(7)->Count(), 1);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows + 1);
  // A right click on the open window asks for the settings of its message type there.
  int asked = -1;
  CPoint askedAt;
  // The hook replaces the settings dialog and records its arguments in local variables. It is
  // cleared right after the click because it holds references to them.
  MessageDisplaysForUpdate().openSetupDialog = [&](int type, int x, int y) {
    asked = type;
    askedAt = {x, y};
  };
  const int x = popup->X() + 40, y = popup->Y() + 40;
  EXPECT_EQ(popup->HandleEvent(InputEvent(_CKVEVT_MOUSERBUP_, x, y).get()), 3);
  MessageDisplaysForUpdate().openSetupDialog = nullptr;
  EXPECT_EQ(asked, CAllianceInvitePopup::kMessageType);
  EXPECT_EQ(askedAt.x, x);
  EXPECT_EQ(askedAt.y, y);
}

TEST_F(DiploPopup, AStripOpensOnAClickAndTheAcceptIsPosted) {
  // Has to come before the click, so that the request the button posts ends up in requests_.
  RecordDiplomacy();
  Offer(_CKVEVT_EXEC_INVITE_ALLIANCE_, other_, self_);
  Offer(kEventMarriageProposal, other_, self_);
  ASSERT_EQ(player_->Popups().Count(), 2);
  // The strips one under the other, from the top of the column.
  DrawFrame();
  // After a frame with two strips the cursor stands two steps below the top of the column.
  EXPECT_EQ(player_->stripCursor.y, CPlayerCountry::kStripColumnY + 2 * CDiploPopup::kStripStep);
  auto* alliance = static_cast<CDiploPopup*>(*player_->Popups().begin());
  const CPoint at = StripPoint();
  EXPECT_EQ(player_->PopupStripAt(at.x, at.y), alliance);
  EXPECT_EQ(player_->PopupStripAt(at.x, at.y + CDiploPopup::kStripStep),
            static_cast<CDiploPopup*>(*player_->Popups().Last()));
  // The test point is 20 pixels into the column, so 30 to the left is 10 pixels outside it.
  EXPECT_EQ(player_->PopupStripAt(at.x - 30, at.y), nullptr);
  // The strip's rollover is the upper hover text.
  MoveMouse(at.x, at.y);
  player_->UpdateHoverTexts();
  EXPECT_EQ(player_->UpperHoverText(), alliance->GetRolloverText());
  EXPECT_TRUE(interface_test::WriteBackBuffer("popup_strips.bmp"));

  Click(at.x, at.y);
  EXPECT_FALSE(alliance->IsCollapsed());
  EXPECT_TRUE(g_Desktop->WindowLayer().Contains(alliance));
  // Moves the open window before the button is clicked. ClickButton reads the position at that
  // moment, so the click follows the window.
  alliance->SetPosition(240, 120);
  DrawFrame();
  EXPECT_TRUE(interface_test::WriteBackBuffer("popup_window.bmp"));
  // Accepting posts the request and removes the pop-up, so alliance must not be used after this
  // line.
  ClickButton(*alliance, alliance->AcceptButton());
  ASSERT_EQ(requests_.size(), 1u);
  // The reply names the player first and the proposer second, the reverse of the invitation.
  EXPECT_EQ(requests_[0].type, _CKVEVT_REQ_JOIN_ALLIANCE_);
  EXPECT_EQ(requests_[0].first, self_);
  EXPECT_EQ(requests_[0].second, other_);
  // The accepted offer has gone; the marriage proposal waits.
  ASSERT_EQ(player_->Popups().Count(), 1);
  EXPECT_EQ(OnlyPopup()->MessageType(), CMarriageInvitePopup::kMessageType);

  // Declined with Escape once open.
  CDiploPopup* marriage = OnlyPopup();
  // Opened directly this time, because the decline key is tested on an open window.
  marriage->Open();
  // Drops the accepted alliance, so that the count of one below refers to the refusal alone.
  requests_.clear();
  g_Desktop->DispatchInput(interface_test::KeyEvent(CDiploPopup::kDeclineKey).get());
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].type, kRequestRejectMarriage);
  EXPECT_EQ(player_->Popups().Count(), 0);
}

// A peace offer already names the player first, and the reply keeps that order. Section 2 must
// hold something, so the terms are shown.
TEST_F(DiploPopup, APeaceOfferCanBeAccepted) {
  RecordDiplomacy();
  g_MessageTypes[CPeaceOfferPopup::kMessageType].box() = 1;
  Offer(_CKVEVT_EXEC_OFFER_PEACE_, self_, other_);
  CDiploPopup* popup = OnlyPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_FALSE(popup->IsCollapsed());
  EXPECT_GT(popup->Section(2)->Count(), 0);
  ClickButton(*popup, popup->AcceptButton());
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].type, _CKVEVT_REQ_ACCEPT_PEACE_);
  EXPECT_EQ(requests_[0].first, self_);
  EXPECT_EQ(requests_[0].second, other_);
  EXPECT_EQ(player_->Popups().Count(), 0);
}

// Ticks only add to the pulse once the waiting date has passed: 400 periods before it leave the
// pulse at 0. After it, 3 * 100 = 300 still waits, and 21 more, 321 in all, decline the offer and
// remove the strip.
TEST_F(DiploPopup, AStripLeftAloneTwoMonthsPulsesAndDeclines) {
  RecordDiplomacy();
  Offer(_CKVEVT_EXEC_INVITE_ALLIANCE_, other_, self_);
  CDiploPopup* popup = OnlyPopup();
  ASSERT_NE(popup, nullptr);
  // Before the waiting date the ticks leave it at rest.
  Tick(200);
  Tick(200);
  EXPECT_EQ(popup->Pulse(), 0);
  CDate later = popup->WaitingDate();
  // One day beyond the waiting date, so the result does not depend on whether the date itself
  // still counts as waiting.
  later.AddDays(1);
  g_GameClock->SetDate(later);
  Tick(100);
  Tick(100);
  Tick(100);
  EXPECT_EQ(popup->Pulse(), 300);
  EXPECT_TRUE(requests_.empty());
  Tick(21);
  EXPECT_EQ(player_->Popups().Count(), 0);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].type, _CKVEVT_REQ_DECLINE_ALLIANCE_OFFER_);
  EXPECT_EQ(requests_[0].first, self_);
  EXPECT_EQ(requests_[0].second, other_);
}

// The level rises and falls with a period of 64: it is the remainder up to 32 and 64 minus the
// remainder above that, so 48 gives 16 and 96 gives 32. Only a pulse of exactly 0, a strip at
// rest, is different: it gives 31, where 64 and 320 give 0.
TEST_F(DiploPopup, TheIconBlendsUpAndDown) {
  const int cases[][2] = {{0, 31}, {1, 1}, {16, 16}, {31, 31}, {32, 32}, {33, 31},
                          {48, 16}, {63, 1}, {64, 0}, {65, 1}, {96, 32}, {320, 0}};
  for (const auto& c : cases) EXPECT_EQ(CDiploPopup::BlendLevel(c[0]), c[1]) << c[0];
}

TEST_F(DiploPopup, AProposerThatIsGoneDeclinesAtTheNextEvent) {
  RecordDiplomacy();
  Offer(kEventMarriageProposal, other_, self_);
  ASSERT_NE(OnlyPopup(), nullptr);
  // The proposer is only taken out of the table, not destroyed, so it can be put back afterwards.
  CCountry* proposer = g_Countries[other_];
  g_Countries[other_] = nullptr;
  // The rollover must still work without the country and shows an empty name in its place.
  EXPECT_EQ(OnlyPopup()->GetRolloverText(), FormatText(GetText("INV_D_ROLL"), {FormatArg::Str("")}));
  // One period is enough: the refusal comes from the missing country, not from the pulse or the
  // waiting date.
  Tick(1);
  // Put back before the ASSERT below, which could otherwise leave the test with the table still
  // changed.
  g_Countries[other_] = proposer;
  EXPECT_EQ(player_->Popups().Count(), 0);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].type, kRequestRejectMarriage);
}

// The full path without recorded requests: the invitation and the reply both travel through the
// scheduler to the host's service. The first DispatchDue delivers the invitation and the second
// carries out the acceptance, after which both countries must list each other as allies.
TEST_F(DiploPopup, TheHostsInvitationIsAcceptedInARunningGame) {
  // Another country invites the player through the host's diplomacy service.
  ASSERT_TRUE(g_Countries[other_]->CanAllyWith(self_));
  g_Countries[other_]->RequestInviteAlliance(self_);
  g_Scheduler.DispatchDue();
  CDiploPopup* popup = OnlyPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->IsCollapsed());
  DrawFrame();
  const CPoint at = StripPoint();
  Click(at.x, at.y);
  ASSERT_FALSE(popup->IsCollapsed());
  ClickButton(*popup, popup->AcceptButton());
  // The click only posts the request; the alliance does not exist until the scheduler has run.
  g_Scheduler.DispatchDue();
  EXPECT_EQ(player_->Popups().Count(), 0);
  EXPECT_TRUE(player_->IsAlliedWith(other_));
  EXPECT_TRUE(g_Countries[other_]->IsAlliedWith(self_));
}

}  // namespace
