// The country information of a set-up screen: the historical information or the strategy
// of the selected nation, its picture and its four ratings drawn as dots.
#pragma once
#include <memory>
#include <string>

class CImageButton;
class CKVEvent;
class CPicture;
class CScrollList;
struct ScenarioInfo;

class CCountryInfoPanel {
 public:
  static constexpr int kButtonX = 310;
  static constexpr int kButtonY = 304;

  // The nation at the index of the header's list; the screen's back-to-information and
  // strategy buttons (not owned) are placed.
  CCountryInfoPanel(ScenarioInfo* header, int index, CImageButton* back, CImageButton* strategy);
  virtual ~CCountryInfoPanel();
  CCountryInfoPanel(const CCountryInfoPanel&) = delete;
  CCountryInfoPanel& operator=(const CCountryInfoPanel&) = delete;

  // The shown button switches between the two pages (its answer); otherwise the shown list
  // takes the event and the answer is 0.
  virtual int HandleEvent(CKVEvent* event);
  virtual int Draw(int parameter);

  // A rating clamped to the dots shown: 1 to 5.
  static int ShownRating(int rating);
  bool ShowsStrategy() const;
  int CountryId() const { return countryId_; }
  CScrollList* InformationList() const { return information_.get(); }
  CScrollList* StrategyList() const { return strategy_.get(); }
  // The text of the rating's key, as the row shows it ("FE_STAT" and 1 .. 5).
  static std::string RatingText(const char* prefix, int rating);

 private:
  std::unique_ptr<CScrollList> information_;
  std::unique_ptr<CScrollList> unusedSecond_;
  std::unique_ptr<CScrollList> strategy_;
  std::unique_ptr<CScrollList> unusedFourth_;
  std::unique_ptr<CPicture> picture_;
  std::unique_ptr<CPicture> dots_;
  CImageButton* back_;
  CImageButton* strategyButton_;
  ScenarioInfo* header_;
  int index_;
  int countryId_ = 0;
  int ratings_[4] = {0, 0, 0, 0};
  bool strategyShown_ = false;
};
