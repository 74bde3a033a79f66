// The four estate ratings of a country and the rules that turn a rating into the offsets
// of the economic figures.
#pragma once

// Ratings lie within 0 to 10; a new country starts at 5 in each.
inline constexpr float kMinEstateRating = 0.0f;
inline constexpr float kMaxEstateRating = 10.0f;
inline constexpr float kInitialEstateRating = 5.0f;

class CEstateRatings {
 public:
  CEstateRatings(float noble, float priest, float burger, float peasant);
  virtual ~CEstateRatings() = default;

  float GetNoble() const { return noble_; }
  float GetPriest() const { return priest_; }
  float GetBurger() const { return burger_; }
  float GetPeasant() const { return peasant_; }

  // Every change of a rating goes through these: anything not at or above 0 becomes 0,
  // anything above 10 becomes 10.
  void SetNoble(float x) { noble_ = Clamp(x); }
  void SetPriest(float x) { priest_ = Clamp(x); }
  void SetBurger(float x) { burger_ = Clamp(x); }
  void SetPeasant(float x) { peasant_ = Clamp(x); }

  static float Clamp(float x);

 private:
  float noble_;
  float priest_;
  float burger_;
  float peasant_;
};

// The offset a rating gives an economic figure (used as 1 + modifier): below 2 -0.1,
// below 4 -0.05, below 6 0, below 8 0.02, otherwise 0.05.
float GetRatingModifier(float rating);
// The band of a rating for display: below 2 4, below 4 3, below 6 2, below 8 1, otherwise 0.
int GetRatingClass(float rating);
