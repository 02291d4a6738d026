#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/Animator.h"
#include "engine/Input.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiSystem.h"
#include "shell/GridViewController.h"
#include "shell/PageView.h"
#include "shell/SetAnimSt.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

using Direction = GridViewController::DraggedDirection;
using Pages = std::vector<int>;

// A three-page panel: an animator whose every write of "st" is recorded, the arrow component
// on the same object, and a drag surface (any UI element; here an invisible button) carrying
// the drag component.
class Paging : public ::testing::Test {
 protected:
  Paging() {
    game.world.add_system(ui);
    engine::Object& panel = game.world.create_object("panel");
    animator = &panel.add<engine::Animator>();
    animator->on_set.push_back([this](std::string_view name) {
      if (name == "st")
        written.push_back(animator->get_integer("st"));
    });
    arrows = &panel.add<SetAnimSt>();

    engine::Object& surface = game.world.create_object("surface");
    surface.add<engine::UiButton>().rect = {270, 480, 400, 600};
    grid = &surface.add<GridViewController>();
    grid->animator = animator;
    game.world.step();
  }

  // Down at `from` in one frame, a move half way in the next, up at `to` in the one after.
  void drag(engine::Vec2 from, engine::Vec2 to) {
    engine::Input& input = game.world.input();
    input.begin_frame();
    input.pointer_down(from);
    game.world.step();
    input.begin_frame();
    input.pointer_move(from + (to - from) * 0.5f);
    game.world.step();
    input.begin_frame();
    input.pointer_up(to);
    game.world.step();
  }

  engine::UiSystem ui;
  GameWorld game;
  engine::Animator* animator = nullptr;
  SetAnimSt* arrows = nullptr;
  GridViewController* grid = nullptr;
  Pages written;
};

TEST_F(Paging, TheArrowsStepThroughThreePagesAndStopAtTheEnds) {
  arrows->right();
  arrows->right();
  arrows->right();
  EXPECT_EQ(written, (Pages{1, 2, 2}));
  arrows->left();
  arrows->left();
  arrows->left();
  EXPECT_EQ(written, (Pages{1, 2, 2, 1, 0, 0}));
}

TEST_F(Paging, TheLeftArrowOnAFreshPanelWritesTheFirstPage) {
  arrows->left();
  EXPECT_EQ(written, Pages{0});
}

// Screen points are logical pixels with y pointing down, so a finger moving toward the top of
// the screen makes y smaller: that is Up. (On a y-up screen the same drags read mirrored.)
struct DirectionCase {
  engine::Vec2 from;
  engine::Vec2 to;
  Direction expected;
};

class DragDirection : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DragDirection, IsThatOfTheLongerComponent) {
  const DirectionCase& c = GetParam();
  EXPECT_EQ(GridViewController::GetDragDirection(c.from, c.to), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragDirection,
                         ::testing::Values(DirectionCase{{100, 100}, {40, 90}, Direction::Left},
                                           DirectionCase{{100, 100}, {160, 110}, Direction::Right},
                                           // Mostly down the screen, then mostly up it.
                                           DirectionCase{{100, 100}, {110, 160}, Direction::Down},
                                           DirectionCase{{100, 100}, {110, 40}, Direction::Up},
                                           // Equal components count as vertical.
                                           DirectionCase{{100, 100}, {130, 130}, Direction::Down},
                                           DirectionCase{{100, 100}, {70, 70}, Direction::Up},
                                           // A drag that ends where it began.
                                           DirectionCase{{100, 100}, {100, 100}, Direction::Down},
                                           // Tiny drags count: there is no threshold.
                                           DirectionCase{{100, 100}, {99, 100}, Direction::Left}));

TEST_F(Paging, ADragToTheLeftShowsTheNextPage) {
  drag({100, 300}, {40, 290});
  EXPECT_EQ(written, Pages{1});
  drag({300, 300}, {100, 300});
  drag({300, 300}, {100, 300});
  EXPECT_EQ(written, (Pages{1, 2, 2}));
  drag({100, 300}, {300, 300});
  EXPECT_EQ(written, (Pages{1, 2, 2, 1}));
}

TEST_F(Paging, ADragToTheRightOnAFreshPanelWritesTheFirstPage) {
  drag({100, 300}, {300, 320});
  EXPECT_EQ(written, Pages{0});
}

TEST_F(Paging, VerticalDragsAndTapsChangeNothing) {
  drag({100, 300}, {110, 360});  // down
  drag({100, 300}, {110, 240});  // up
  drag({100, 300}, {130, 330});  // diagonal: vertical
  drag({100, 300}, {100, 300});  // a tap
  EXPECT_TRUE(written.empty());
}

TEST_F(Paging, ADragCountsWhereverItEnds) {
  // From the surface to far outside it: the press decides, not the release.
  drag({100, 300}, {-150, 250});
  EXPECT_EQ(written, Pages{1});
  // From outside the surface: nothing.
  drag({20, 20}, {-200, 20});
  EXPECT_EQ(written, Pages{1});
}

TEST_F(Paging, ArrowsAndDragsStepFromThePageTheAnimatorHolds) {
  arrows->right();
  arrows->right();
  drag({100, 300}, {300, 300});  // back one page from the last, not from the first
  arrows->left();
  drag({300, 300}, {100, 300});
  // Set from outside (the panel reopened on a page): both step from there.
  animator->set_integer("st", 2);
  arrows->right();
  drag({300, 300}, {100, 300});
  EXPECT_EQ(written, (Pages{1, 2, 1, 0, 1, 2, 2, 2}));
}

TEST_F(Paging, AStrayPageValueIsClampedBeforeTheStep) {
  animator->set_integer("st", 7);
  arrows->left();
  animator->set_integer("st", -3);
  drag({300, 300}, {100, 300});
  EXPECT_EQ(written, (Pages{7, 1, -3, 1}));
}

TEST_F(Paging, ADragWithoutAnAnimatorWritesNothing) {
  grid->animator = nullptr;
  drag({300, 300}, {100, 300});
  EXPECT_TRUE(written.empty());
  grid->animator = animator;
  drag({300, 300}, {100, 300});
  EXPECT_EQ(written, Pages{1}) << "the page shown was still the first";
}

// PageView on a panel of three pages with a dot each.
class PageViewTest : public ::testing::Test {
 protected:
  PageViewTest() {
    root = &game.world.create_object("panel");
    animator = &root->add<engine::Animator>();
    view = &root->add<PageView>();
    for (int i = 0; i < 3; ++i) {
      view->pages.push_back(&game.world.create_object("page", root));
      engine::Object& dot = game.world.create_object("dot", root);
      dot.add<engine::UiImage>();
      view->dots.push_back(&dot);
    }
    game.world.step();
  }

  std::vector<bool> shown() const {
    std::vector<bool> out;
    for (auto* p : view->pages) out.push_back(p->active_self());
    return out;
  }
  std::vector<bool> lit() const {
    std::vector<bool> out;
    for (auto* d : view->dots) out.push_back(d->get<engine::UiImage>()->tint == view->dot_lit);
    return out;
  }

  GameWorld game;
  engine::Object* root = nullptr;
  engine::Animator* animator = nullptr;
  PageView* view = nullptr;
};

TEST_F(PageViewTest, ShowsThePageAndDotOfTheParameter) {
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false})) << "page 0 from the start";
  EXPECT_EQ(lit(), (std::vector<bool>{true, false, false}));
  animator->set_integer("st", 2);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(lit(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(view->dots[0]->get<engine::UiImage>()->tint, view->dot_dim);
  animator->set_integer("st", 1);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
}

TEST_F(PageViewTest, KeepsAPageOnForValuesOutsideThePages) {
  animator->set_integer("st", 7);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  animator->set_integer("st", -1);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(PageViewTest, IgnoresOtherParameters) {
  animator->set_integer("st", 1);
  animator->set_integer("page", 2);
  animator->set_bool("st", true);
  EXPECT_EQ(view->page(), 1);
}

}  // namespace
}  // namespace po
