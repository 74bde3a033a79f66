// The standing agents below the King, and the military ministers' common base: a minister
// watches one area, holds one unstarted prototype plan of each kind it runs, scores
// candidate provinces with them, queues the plans that score 0 or more by score, starts
// queued plans while fewer than its limit run (replacing the weakest running plan when a
// better one waits) and hands free units to the nearest running plan.
#pragma once
#include <array>

#include "ai/agents/agent.h"

class CArea;
class CAIProvincePlan;

// An agent that owns agents of its own.
class CAICompositeAgent : public CAIAgent {
 public:
  CAICompositeAgent(CCountry* owner, CAIKing* king) : CAIAgent(owner), king_(king) {}
  CAIKing* GetKing() override { return king_; }
  CAICompositeAgent* AsCompositeAgent() override { return this; }
  bool IsCompositeAgent() const override { return true; }
  virtual bool IsGeneral() const { return false; }
  virtual bool IsAdmiral() const { return false; }

 private:
  CAIKing* king_;
};

class CAIMilitaryMinister : public CAICompositeAgent {
 public:
  // Prototype slots: the General's land attack, conquest, defence and invasion, the
  // Admiral's naval attack, blockade breaking and blockade.
  static constexpr int kLandAttackSlot = 0;
  static constexpr int kConquerSlot = 1;
  static constexpr int kDefendSlot = 2;
  static constexpr int kInvasionSlot = 3;
  static constexpr int kNavalAttackSlot = 4;
  static constexpr int kBreakBlockadeSlot = 5;
  static constexpr int kBlockadeSlot = 6;
  static constexpr int kPrototypeSlots = 7;
  static constexpr int kQueueSize = 10;
  static constexpr int kStartedPlanLimit = 4;

  CAIMilitaryMinister(CCountry* owner, CAIKing* king) : CAICompositeAgent(owner, king) {}
  // Deletes the prototypes and the queued plans; the agent base deletes the children.
  ~CAIMilitaryMinister() override;

  // The common start: area, plan limit, home, active, the first periodic wake-up and the
  // peace, war and owner-change subscriptions.
  virtual void StartMinister(CArea* target);
  virtual float ThreatScore(CProvince* province) = 0;
  virtual bool PlanAttacks() = 0;
  virtual bool TryAttack(CProvince* province) = 0;
  virtual bool PlanCampaigns() = 0;
  virtual bool TryCampaign(CProvince* province) = 0;
  virtual void OnPeaceMade() = 0;
  virtual void OnWarStarted() = 0;
  virtual void ChooseHome() = 0;
  virtual void OnPlanFinished(int planType, CProvince* target) = 0;
  virtual void OnPlanCancelled(int planType, CProvince* target) = 0;
  // A unit seen in the area: an own one merges; another in a threatened province is bid for
  // (notification kind 20) and, when its country is at war with ours, attacked.
  virtual void OnUnitSeen(CUnit* unit);
  // The class's start; the King calls it once after SetParent.
  virtual void StartInArea(CArea* target) = 0;

  // Considers one province with prototype `index`; true when a plan was queued.
  bool TryPlan(int index, CProvince* province);
  // Considers every province of the list; a neighbour of `near` gains 5, `near` itself is
  // skipped (except by the invasion prototype, which has its own rules).
  bool ConsiderTargets(int index, const CProvinceList& provinces, CProvince* near);
  // Considers the provinces of this area where the units stand.
  bool ConsiderUnitLocations(int index, const CList<CUnit*>& units);
  // The running province plan (not a defence) or queued province plan aiming at the
  // province; null when none.
  CAIPlan* FindPlanFor(const CProvince* province) const;
  // Puts the plan into the queue by its root score; false when it would rank beyond the
  // queue (nothing changes). A plan pushed out of a full queue is deleted.
  bool EnqueuePlan(CAIPlan* plan);
  // Starts queued plans up to the limit, replaces the weakest running plan by a better
  // one, and deletes what is left in the queue.
  void StartQueuedPlans();
  // Offers the unit to the running plans, nearest target first; true at the first taker.
  bool OfferToNearestPlan(CUnit* unit);
  // A periodic wake-up (value not 0) is posted at once; a queue wake-up (value 0) only when
  // none is pending.
  void ScheduleMinisterWakeUp(int days, int value);
  // The first child plan of the defence type; null when none.
  CAIPlan* FindDefendPlan() const;

  void WakeUp(int value) override;
  void Stop() override;
  void OnChildFinished(CAIAgent* child) override;
  void OnChildCancelled(CAIAgent* child) override;
  void OnProvinceChangedHands(CCountry* oldOwner, CProvince* province) override;
  void OnPeace(CCountry* first, CCountry* second) override;
  void OnWarDeclared(CCountry* declaring, CCountry* declaredUpon) override;

  // Puts a prototype into its slot (deleting the one there), parented by this minister.
  void SetPrototype(int index, CAIProvincePlan* plan);
  int QueueLength() const { return queueLength; }
  CAIPlan* QueueEntry(int index) const { return queue[static_cast<std::size_t>(index)]; }

  int planLimit = 0;
  CProvince* home = nullptr;
  CArea* area = nullptr;
  std::array<CAIProvincePlan*, kPrototypeSlots> prototypes{};
  bool wakeUpPending = false;

 private:
  // Queues the prototype of the slot and puts a fresh clone in its place.
  bool EnqueuePrototype(int index);

  // The queue and, behind it, the slot of the plan a full queue pushes out.
  std::array<CAIPlan*, kQueueSize + 1> queue{};
  int queueLength = 0;
};
