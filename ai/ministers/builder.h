// The builder: the standing agent that improves the country's provinces. At peace, while it
// has no improvement under way, it rates every building kind in every owned province without
// a building under construction and starts one build-improvement plan for the best; at war
// it gives that plan up and plans nothing until the country is at peace with everybody again.
#pragma once
#include "ai/ministers/military_minister.h"

class CAIBuilder : public CAICompositeAgent {
 public:
  using CAICompositeAgent::CAICompositeAgent;

  // Subscribes to peace and war declarations; the first planning comes a day later.
  void Start() override;
  void Stop() override;
  void WakeUp(int value) override;
  // The plan is removed and the next planned at once, without the plan's province.
  void OnChildFinished(CAIAgent* child) override;
  // The plan is removed; with no wake-up pending, one is scheduled in 15 to 44 days.
  void OnChildCancelled(CAIAgent* child) override;
  void OnPeace(CCountry* first, CCountry* second) override;
  void OnWarDeclared(CCountry* declaring, CCountry* declaredUpon) override;

  // Nothing while a plan is under way; at war only a wake-up in 15 to 44 days when none is
  // pending. At peace starts a plan for the best building (when one scores at least 1) and
  // schedules the next planning in 15 to 44 days (without a plan, only when none is pending).
  // Provinces with a building under way are left out, and so is the province whose building
  // was ordered just now (ordered), which the world has not marked yet.
  void PlanImprovement(const CProvince* ordered = nullptr);
  int PendingWakeUps() const { return pendingWakeUps_; }

 private:
  void ScheduleNextPlanning(int days);

  int pendingWakeUps_ = 0;
};
