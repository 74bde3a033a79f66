/*
 * Keeps four ratings within their limits and sorts a rating into five bands, each with an economic
 * offset and a display class.
 */
#include "world/country/estate_ratings.h"

CEstateRatings::CEstateRatings(float noble, float priest, float burger, float peasant)
    : noble_(Clamp(noble)),
      priest_(Clamp(priest)),
      burger_(Clamp(burger)),
      peasant_(Clamp(peasant)) {}

float CEstateRatings::Clamp(float x) {
  if (!(x >= kMinEstateRating)) return kMinEstateRating;  // NaN too
  if (x > kMaxEstateRating) return kMaxEstateRating;
  return x;
}

// Upper bounds are exclusive: 2.0 already gives -0.05, and a figure of 100 at rating 8 becomes
// 105.
float GetRatingModifier(float rating) {
  if (rating < 2.0f) return -0.1f;
  if (rating < 4.0f) return -0.05f;
  if (rating < 6.0f) return 0.0f;
  if (rating < 8.0f) return 0.02f;
  return 0.05f;
}

int GetRatingClass(float rating) {
  if (rating < 2.0f) return 4;
  if (rating < 4.0f) return 3;
  if (rating < 6.0f) return 2;
  if (rating < 8.0f) return 1;
  return 0;
}
