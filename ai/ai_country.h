// The country of a computer player. It exists only on the host; on every other machine the
// same country is a plain CCountry.
#pragma once
#include <string>
#include <vector>

#include "world/country/country.h"

class CAIKing;

class CAICountry : public CCountry {
 public:
  // Makes the King (inactive) with an id of the local series.
  explicit CAICountry(int countryId);
  // Deletes the King when there still is one.
  ~CAICountry() override;

  bool IsComputerPlayer() const override { return true; }
  // Beaten and annexed: the King is cancelled (and so killed) and let go; the units lose
  // their agent.
  void OnBeaten() override;
  // Starts the King.
  void OnStart() override;
  // A game torn down: the King is deleted and every unit loses its agent and watchers.
  void ReleaseComputerPlayer() override;
  // The King hears of the country's land areas first.
  void AddArea(CArea* area) override;
  void RemoveArea(CArea* area) override;
  // Nothing for a change of 0.0; otherwise the treasury changes, and so does the active
  // King's money.
  void AddToTreasury(float amount, bool flag) override;

  // The answers to offers, through the country's requests.
  int OnExecOfferPeace(CKVEvent* event) override;
  int OnExecInviteAlliance(CKVEvent* event) override;
  int OnMarriageProposal(CKVEvent* event) override;

  // Whether the computer player has its King.
  bool HasKing() const { return king_ != nullptr; }
  CAIKing* GetKing() const { return king_; }
  // Deletes the King and puts another in its place (tests give a country a recording King).
  void ReplaceKing(CAIKing* king);

 private:
  // The active King's relation agent for the country that sent the offer; null when there
  // is none (then no answer is posted).
  class CAIRelationAgent* AnsweringAgent(int offerer) const;

  CAIKing* king_ = nullptr;
};

// Lets CreateCountry make computer players on the host, gives every country its
// preferences and puts the computer players into the world's notice tables. Called once at
// start-up.
void RegisterComputerPlayers();
// The King's lines of the console's country report: its money, the money holders and
// requests, the Generals and their plans. Empty when the country has no King.
std::vector<std::string> KingReportLines(int countryId);
// Undoes RegisterComputerPlayers: countries made afterwards are plain, nothing is told.
void UnregisterComputerPlayers();
