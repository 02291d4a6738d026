/*
 * Checks that each head in the catalogue has a picture and a death effect of its own, and that
 * both work. The picture test loads the sprites through Assets on a headless renderer and counts
 * the pixels each one paints. The effect test plays each template in a fresh world up to
 * kDeathEffectSeconds and watches its particles appear and die out. Both gather what they see in
 * sets, which end up smaller than the catalogue if two entries are alike.
 */
#include "scenes/HeadCatalogue.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Assets.h"
#include "engine/HeadlessBackend.h"
#include "engine/ParticleSystem.h"
#include "scenes/SceneKit.h"

namespace {

// Read in binary, so files are compared byte for byte. A file that cannot be opened gives an empty
// string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The root's own systems come first, then each child's subtree in order, so the colour lists built
// from this are comparable between effects.
std::vector<engine::ParticleSystem*> particle_systems(const engine::Object& root) {
  std::vector<engine::ParticleSystem*> out = root.get_all<engine::ParticleSystem>();
  for (const engine::Object* child : root.children()) {
    for (auto* p : particle_systems(*child)) out.push_back(p);
  }
  return out;
}

std::size_t live_particles(const engine::Object& root) {
  std::size_t n = 0;
  for (const auto* p : particle_systems(root)) n += p->particles().size();
  return n;
}

TEST(HeadCatalogue, EveryHeadHasItsOwnPictureThatFillsItsBoxAtGameSize) {
  std::string error;
  auto backend = engine::HeadlessBackend::create(&error);
  ASSERT_TRUE(backend) << error;
  // Declared before the assets, whose callback holds a reference to it, so it outlives them.
  std::vector<std::string> log;
  const std::filesystem::path root = std::filesystem::path(PO_SOURCE_DIR) / "assets";
  engine::Assets assets(backend->renderer(), root.string(),
                        [&log](std::string_view line) { log.emplace_back(line); });

  const std::vector<std::string> sprites = po::scenes::head_sprites();
  ASSERT_EQ(sprites.size(), static_cast<std::size_t>(po::scenes::kHeadCount));
  std::set<std::string> contents;
  // About the size a head is drawn on the orbit.
  constexpr int kSide = 65;
  for (const std::string& path : sprites) {
    SCOPED_TRACE(path);
    contents.insert(read_file(root / path));
    const engine::Assets::Texture t = assets.sprite(path, kSide, kSide);
    ASSERT_FALSE(t.placeholder);

    // The SVG renderer drops what it cannot draw without a word, so a broken head shows up only
    // as pixels missing: each head must cover about as much of its box as the pumpkin does.
    SDL_Renderer* r = backend->renderer();
    // Magenta stands for "not painted". Clearing for each head also wipes the one before, which
    // would otherwise count as paint.
    SDL_SetRenderDrawColor(r, 255, 0, 255, 255);
    SDL_RenderClear(r);
    const SDL_Rect box{0, 0, kSide, kSide};
    SDL_RenderCopy(r, t.texture, nullptr, &box);
    int covered = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) covered += backend->pixel(x, y) != engine::Color{255, 0, 255};
    }
    // The box has 65 * 65 = 4225 pixels, so a head passes with 2113 to 3591 painted. A picture
    // that filled its whole box would fail too.
    const double share = static_cast<double>(covered) / (kSide * kSide);
    EXPECT_GT(share, 0.5);
    EXPECT_LT(share, 0.85);
  }
  EXPECT_EQ(contents.size(), sprites.size()) << "two heads share one picture";
  // The message is evaluated only when the check fails, and then the log has a first line to show.
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST(HeadCatalogue, EveryDeathEffectBurstsOverThePlayInItsOwnColoursAndIsGoneInTime) {
  const std::vector<engine::Template> templates = po::scenes::death_effect_templates();
  ASSERT_EQ(templates.size(), static_cast<std::size_t>(po::scenes::kHeadCount));
  std::set<std::string> names;
  std::set<std::vector<std::tuple<int, int, int>>> palettes;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    SCOPED_TRACE("death effect " + std::to_string(i));
    // A new world for each effect, so its clock starts with the effect.
    engine::World world;
    engine::Object& effect = world.instantiate(templates[i]);
    ASSERT_NE(effect.get<engine::ParticleSystem>(), nullptr);
    names.insert(effect.name());

    std::vector<std::tuple<int, int, int>> colours;
    for (const auto* p : particle_systems(effect)) {
      EXPECT_GT(p->sorting_layer, po::scenes::kPlay);
      // A looping system would keep emitting and not die out by the deadline.
      EXPECT_FALSE(p->def.looping);
      colours.emplace_back(p->def.start_color.r, p->def.start_color.g, p->def.start_color.b);
    }
    palettes.insert(colours);

    // One step must already show the burst: it may not build up slowly.
    world.step();
    EXPECT_GT(live_particles(effect), 30u);
    // The game removes the effect after this long; a particle still alive then would vanish
    // mid-flight.
    while (world.time() < po::scenes::kDeathEffectSeconds - 1e-6) world.step();
    // The 1e-6 in the loop keeps rounding in the summed time from adding a step, which could hide
    // a particle that lives too long.
    EXPECT_EQ(live_particles(effect), 0u);
    EXPECT_FALSE(effect.get<engine::ParticleSystem>()->playing());
  }
  EXPECT_EQ(names.size(), templates.size());
  EXPECT_EQ(palettes.size(), templates.size()) << "two heads break into the same colours";
}

}  // namespace
