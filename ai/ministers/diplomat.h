// The computer player's foreign policy: the diplomat, a standing agent that picks a country
// to attack from time to time, and the relation agents, one per country id, that speak for
// the King towards that country (war proposals, answers to alliance and peace offers).
#pragma once

#include <vector>

#include "ai/ministers/military_minister.h"

class CAIKing;

class CAIDiplomat : public CAICompositeAgent {
 public:
  // At most this many declare-war plans at a time.
  static constexpr int kMostPlans = 3;

  explicit CAIDiplomat(CAIKing* king);

  // Hears the military ministers' unit bids and schedules its first wake-up.
  void Start() override;
  void Stop() override;
  // Reschedules itself first; a great power at war with none of its neighbours that is not
  // the largest one then picks a country to attack (a traditional enemy it is not yet at
  // war with first).
  void WakeUp(int value) override;
  // A plan whose root scores above 0.001 is adopted and started while fewer than three run;
  // anything else is deleted.
  void ProposeChild(CAIAgent* child) override;
  // A unit of another country inside one of our areas: sometimes a war on that country,
  // more likely the worse we think of it. Draws once from the game's generator.
  void OnUnitBid(CCountry* bidder, CCountry* owner, CProvince* province, float score) override;

 private:
  void ScheduleNextWakeUp();
  // At war with a country that owns land next to ours. Wars across the sea (most begin with
  // a fleet seen at sea) do not keep the country from looking for a war at home.
  bool IsAtWarOnItsBorders() const;
  // The candidate targets of a wake-up, in id order; empty when there is none.
  std::vector<int> NeighbourCandidates(int ownProvinces) const;
  int NearestCoastalCountry(int ownProvinces) const;
  void ProposeWarOn(int countryId);
};

// The King's view of one other country id (1 to 65, existing or not).
class CAIRelationAgent : public CAIAgent {
 public:
  CAIRelationAgent(CAIKing* king, int target);
  CAIKing* GetKing() override { return king_; }
  // Whether the country of the target id's alliance invitation is taken; draws once from
  // the game's generator when the country exists.
  virtual bool AcceptsAlliance();
  // Whether the target's peace offer is taken: an even chance; false when there is no such
  // country.
  virtual bool AcceptsPeace();
  // Makes a declare-war plan on the target and proposes it to the diplomat (the parent),
  // unless we are at war with the target already or the no-war switch is on.
  void ProposeWar();

  const int target;

 private:
  CAIKing* king_;
};
