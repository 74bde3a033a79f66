// The mouse wheel means the same in every widget that scrolls: the input layer gives -1 for
// a notch rolled forward (away from the player), which scrolls up, towards the first line;
// +1 for a notch back, which scrolls down; 0 scrolls nothing.
#include <functional>
#include <memory>
#include <string>

#include "core/draw_list.h"
#include "tests/widgets/widgets_test_support.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"
#include "widgets/text_view.h"

namespace {

using widgets_test::InputEvent;

class FixedItem : public Drawable {
 public:
  int GetHeight() const override { return 20; }
  int GetWidth() const override { return 100; }
  int Draw(int) override { return 0; }
};

// One scrolling widget as the table sees it: where the wheel is inside and outside it, and
// the index of its first shown line.
struct Scroller {
  std::function<int(int x, int y, int steps)> wheel;
  std::function<int()> first;
  int insideX, insideY, outsideX, outsideY;
  int last;  // the largest first line
};

class WheelTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    g_DrawList = new CDrawList;
  }
  void TearDown() override {
    list_.reset();
    view_.reset();
    delete g_DrawList;
    g_DrawList = nullptr;
    WidgetTest::TearDown();
  }

  // Ten 20-pixel items in a 100 x 40 list at (100, 100), scrolled to the fourth item.
  Scroller List() {
    list_ = std::make_unique<CScrollList>(100, 40, 0);
    list_->SetPosition(100, 100);
    for (int i = 0; i < 10; ++i) list_->Append(new FixedItem);
    list_->ScrollToTop();
    for (int i = 0; i < 3; ++i) list_->ScrollDown();
    return {[this](int x, int y, int steps) {
              return list_->HandleEvent(
                  InputEvent(widget_input::kMouseWheelEvent, x, y, 0, steps).get());
            },
            [this] {
              int index = 0;
              for (Drawable* item : *list_) {
                if (item == list_->FirstVisibleItem()) return index;
                ++index;
              }
              return -1;
            },
            110, 110, 300, 110, 8};
  }

  // Ten lines in a view of five at (100, 100), 200 wide, scrolled to the fourth line.
  Scroller View() {
    view_ = std::make_unique<CTextView>(100, 100, 200, 5, "Title", Font(), Font(),
                                        "gfx\\interface\\menu\\scrollbar_bottom.bmp",
                                        "gfx\\interface\\menu\\scrollbar_top.bmp");
    for (int i = 0; i < 10; ++i) view_->AddLine(("line " + std::to_string(i)).c_str(), i, true, g_NullId);
    auto wheel = [this](int x, int y, int steps) {
      return view_->HandleEvent(InputEvent(widget_input::kMouseWheelEvent, x, y, 0, steps).get());
    };
    wheel(150, 130, -2);
    return {wheel, [this] { return view_->FirstShownLine(); }, 150, 130, 150, 20, 5};
  }

  std::unique_ptr<CScrollList> list_;
  std::unique_ptr<CTextView> view_;
};

TEST_F(WheelTest, ForwardScrollsUpBackwardDownInEveryWidget) {
  struct Case {
    const char* name;
    int steps;
    bool inside;
    int answer;
    int listFirst;  // first line afterwards, from the fourth (3)
    int viewFirst;
  };
  const Case cases[] = {
      {"forward", -1, true, 3, 2, 2},
      {"backward", 1, true, 3, 4, 4},
      {"no steps", 0, true, 3, 3, 3},
      {"forward outside", -1, false, 0, 3, 3},
      {"backward outside", 1, false, 0, 3, 3},
      // The list moves one item a notch group, the view one line a step, up to its ends.
      {"far forward", -10, true, 3, 2, 0},
      {"far backward", 10, true, 3, 4, 5},
  };
  for (const Case& c : cases) {
    for (int widget = 0; widget < 2; ++widget) {
      const Scroller s = widget == 0 ? List() : View();
      const char* name = widget == 0 ? "scroll list" : "text view";
      ASSERT_EQ(s.first(), 3) << name;
      const int x = c.inside ? s.insideX : s.outsideX;
      const int y = c.inside ? s.insideY : s.outsideY;
      EXPECT_EQ(s.wheel(x, y, c.steps), c.answer) << name << ": " << c.name;
      EXPECT_EQ(s.first(), widget == 0 ? c.listFirst : c.viewFirst) << name << ": " << c.name;
    }
  }
}

TEST_F(WheelTest, RollingStopsAtBothEnds) {
  for (int widget = 0; widget < 2; ++widget) {
    const Scroller s = widget == 0 ? List() : View();
    for (int i = 0; i < 12; ++i) s.wheel(s.insideX, s.insideY, 1);
    EXPECT_EQ(s.first(), s.last) << widget;
    for (int i = 0; i < 12; ++i) s.wheel(s.insideX, s.insideY, -1);
    EXPECT_EQ(s.first(), 0) << widget;
  }
}

}  // namespace
