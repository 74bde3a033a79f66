// Victory points: the account a country keeps them in, and the seven base values that
// record where part of them came from.
#pragma once

class CBlockNode;
class CParseContext;

// What base victory points are added to: the country, whose victory points change only
// through its AddVictoryPoints (answers the new total).
class IVictoryPointAccount {
 public:
  virtual float AddVictoryPoints(float x) = 0;

 protected:
  ~IVictoryPointAccount() = default;
};

class CBaseVictoryPoints {
 public:
  static constexpr int kValueCount = 7;
  // The value that collects the points lost with sieges.
  static constexpr int kSiegeLosses = 2;

  CBaseVictoryPoints() = default;
  virtual ~CBaseVictoryPoints() = default;

  void SetOwner(IVictoryPointAccount* owner) { owner_ = owner; }
  IVictoryPointAccount* GetOwner() const { return owner_; }

  // Only while the base victory points option is on (the default, also without a settings
  // record): values[index] += x and the owner gains x. An index outside 0..6 changes
  // nothing.
  void Add(int index, float x);

  float GetValue(int index) const;
  float values[kValueCount] = {};

  // Reads the content of the basevp block after its "{": up to seven numbers separated by
  // blanks or commas. Reports "Too many values for basevp" or "basevp: Unexpected field"
  // and stops where it stands. Answers 0.
  int Read(CParseContext& context);
  // A block of the seven values, as Read takes it.
  CBlockNode* Write() const;

 private:
  IVictoryPointAccount* owner_ = nullptr;
};
