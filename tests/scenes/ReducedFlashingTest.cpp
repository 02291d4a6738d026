// Reduced flashing: the blasts' bright bursts come out dimmer and swell less; what tells the
// event (embers, smoke, fragments) stays as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/World.h"
#include "platform/SettingsFile.h"
#include "scenes/HeadCatalogue.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/TrailKit.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

struct Burst {
  engine::ParticleSystem::Def flash;
  std::vector<engine::ParticleSystem::Def> others;
};

// The parts of one copy of `recipe`, made with reduced flashing on or off; the flash is the part
// named `flash_name`.
Burst parts_of(const engine::Template& recipe, bool reduced, const std::string& flash_name) {
  GameWorld game;
  SettingsFile settings({}, game.log);
  settings.change({.reduced_flashing = reduced});
  game.world.services().provide(settings);
  engine::Object& root = game.world.instantiate(recipe);
  // A recipe's first part goes on the root itself, the others on children named after them or
  // (a bomb's blast) on the root too, after it: the flash is the child of its name, or the root's
  // first part when the recipe begins with it.
  std::vector<engine::Object*> parts = {&root};
  for (engine::Object* child : root.children()) parts.push_back(child);
  bool flash_is_a_child = false;
  for (engine::Object* child : root.children()) flash_is_a_child |= child->name() == flash_name;
  const auto* first = root.get<engine::ParticleSystem>();
  Burst out;
  for (engine::Object* part : parts) {
    for (const auto* system : part->get_all<engine::ParticleSystem>()) {
      const bool flash = flash_is_a_child ? part->name() == flash_name : system == first;
      if (flash)
        out.flash = system->def;
      else
        out.others.push_back(system->def);
    }
  }
  game.world.clear();
  return out;
}

TEST(ReducedFlashing, TheBombTheCircleAndEveryHeadsDeathFlashDimWhileTheirOtherPartsStay) {
  struct Recipe {
    std::string name;
    engine::Template recipe;
    std::string flash;
  };
  std::vector<Recipe> recipes = {{"bomb blast", scenes::explosion_template(), "Flash"},
                                 {"full circle", scenes::circle_efect(), "Glow"}};
  const std::vector<engine::Template> deaths = scenes::death_effect_templates();
  for (std::size_t i = 0; i < deaths.size(); ++i)
    recipes.push_back({"death " + std::to_string(i), deaths[i], "Flash"});
  for (const auto& [name, recipe, flash] : recipes) {
    SCOPED_TRACE(name);
    const Burst full = parts_of(recipe, false, flash);
    const Burst calm = parts_of(recipe, true, flash);
    ASSERT_GT(full.flash.start_color.a, 0) << "the recipe has a flash";
    EXPECT_LE(calm.flash.start_color.a, full.flash.start_color.a * kReducedFlash + 1);
    EXPECT_LE(calm.flash.end_size, full.flash.end_size);
    ASSERT_FALSE(full.others.empty()) << "the recipe has parts besides its flash";
    ASSERT_EQ(calm.others.size(), full.others.size());
    for (std::size_t p = 0; p < full.others.size(); ++p) {
      EXPECT_EQ(calm.others[p].start_color, full.others[p].start_color) << "part " << p;
      EXPECT_EQ(calm.others[p].burst, full.others[p].burst) << "part " << p;
    }
  }
}

}  // namespace
}  // namespace po
