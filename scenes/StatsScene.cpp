#include "scenes/StatsScene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "platform/Localisation.h"
#include "platform/RunHistory.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "shell/CloseSceneESC.h"
#include "shell/GoSelectScenes.h"
#include "shell/RunStatistics.h"

namespace po::scenes {

namespace {

// The charts' colours on the night-violet cards: pumpkin columns, the best run and its line in
// gold, the deaths in a bruised red, the waves in the cold blue of the lanterns' flames.
constexpr engine::Color kRunColumn{255, 138, 30, 255};
constexpr engine::Color kBestGold = kScoreGold;
constexpr engine::Color kDeathBar{214, 64, 72, 255};
constexpr engine::Color kWaveBar{104, 176, 255, 255};
constexpr engine::Color kAxis = kCardLine;

// Every chart's card spans the screen less a margin; the plots keep clear of its rim.
constexpr float kCardWidth = 504;
constexpr float kPlotLeft = 78;
constexpr float kPlotRight = 502;
constexpr float kPlotWidth = kPlotRight - kPlotLeft;

// The hazard kinds with their pictures, and how wide each picture is for its height.
struct KindArt {
  std::string_view kind;
  std::string_view sprite;
  float aspect;
};
constexpr std::array kKindArt = {
    KindArt{"Tombstone", "sprites/hazards/tombstone.svg", 100.0f / 120},
    KindArt{"Lantern", "sprites/hazards/lantern.svg", 100.0f / 125},
    KindArt{"Skull", "sprites/hazards/skull.svg", 1},
    KindArt{"Broom", "sprites/hazards/broom.svg", 48.0f / 170},
    KindArt{"Cauldron", "sprites/hazards/cauldron.svg", 120.0f / 100},
    KindArt{"Pitchfork", "sprites/hazards/pitchfork.svg", 50.0f / 150},
    KindArt{"Sword", "sprites/hazards/sword.svg", 44.0f / 170},
    KindArt{"Bow", "sprites/hazards/bow.svg", 160.0f / 80},
    KindArt{"Staff", "sprites/hazards/staff.svg", 50.0f / 170},
};

const KindArt* art_of(std::string_view kind) {
  const auto* found = std::find_if(kKindArt.begin(), kKindArt.end(),
                                   [kind](const KindArt& art) { return art.kind == kind; });
  return found == kKindArt.end() ? nullptr : found;
}

// A flat rectangle of the chart: a column, a bar, an axis or a line.
void make_rect(engine::World& world, engine::Object& parent, std::string name, engine::UiRect rect,
               engine::Color color, int order) {
  auto& panel = world.create_object(std::move(name), &parent).add<engine::UiPanel>();
  panel.rect = rect;
  panel.color = color;
  panel.corner_radius = std::min(2.0f, std::min(rect.width, rect.height) * 0.5f);
  panel.order = order;
}

// A small label of the charts that shrinks rather than run over its place.
engine::UiText& make_label(engine::World& world, engine::Object& parent, std::string name,
                           std::string text, engine::UiRect rect, float size,
                           engine::Color color = kCream) {
  engine::UiText& label = make_ui_text(world, &parent, std::move(name),
                                       {.text = std::move(text),
                                        .rect = rect,
                                        .font_size = size,
                                        .color = color,
                                        .bold = true,
                                        .order = 4,
                                        .shadow = false});
  label.fit_width = true;
  return label;
}

// The card of one chart with its title; returns the card.
engine::Object& make_chart_card(engine::World& world, std::string name, float top, float height,
                                std::string_view title) {
  engine::Object& card = make_card(world, nullptr, std::move(name),
                                   {.rect = {270, top + height * 0.5f, kCardWidth, height},
                                    .opacity = 235,
                                    .corner_radius = 24});
  make_label(world, card, card.name() + "Title", localised(world, title),
             {270, top + 22, kCardWidth - 40, 30}, 24, kTitleGold);
  return card;
}

// The top of a chart's scale: `value` rounded up to a number that reads well on an axis.
std::int64_t scale_top(std::int64_t value) {
  for (const std::int64_t step : {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000}) {
    if (value <= step * 10)
      return std::max<std::int64_t>(step, (value + step - 1) / step * step);
  }
  return value;
}

// Seconds as the bars' labels show them: whole seconds below ten minutes, then minutes.
std::string duration_text(engine::World& world, std::int64_t seconds) {
  if (seconds < 600)
    return filled_in(localised(world, "{0} s"), {std::to_string(seconds)});
  return filled_in(localised(world, "{0} min"), {std::to_string(seconds / 60)});
}

// Survival seconds of the latest runs as columns, the best time as a line across them, and a
// scale on the left.
void make_survival_chart(engine::World& world, const RunStatistics& stats) {
  constexpr float kTop = 176;
  constexpr float kPlotTop = kTop + 58;
  constexpr float kPlotBottom = kTop + 190;
  constexpr float kPlotHeight = kPlotBottom - kPlotTop;
  engine::Object& card =
      make_chart_card(world, "SurvivalChart", kTop, 232, text_key("Survival time per run"));
  const std::int64_t top = scale_top(stats.best);
  const auto y_of = [&](std::int64_t seconds) {
    return kPlotBottom - kPlotHeight * static_cast<float>(seconds) / static_cast<float>(top);
  };
  make_rect(world, card, "SurvivalAxisY",
            {kPlotLeft, (kPlotTop + kPlotBottom) * 0.5f, 2, kPlotHeight + 2}, kAxis, 2);
  make_rect(world, card, "SurvivalAxisX",
            {(kPlotLeft + kPlotRight) * 0.5f, kPlotBottom, kPlotWidth, 2}, kAxis, 2);
  for (const std::int64_t tick : {top, top / 2, std::int64_t{0}}) {
    engine::UiText& label =
        make_label(world, card, "SurvivalTick" + std::to_string(tick), duration_text(world, tick),
                   {kPlotLeft - 30, y_of(tick), 52, 18}, 14);
    label.align = engine::UiText::Align::Right;
    if (tick != 0)
      make_rect(world, card, "SurvivalGrid" + std::to_string(tick),
                {(kPlotLeft + kPlotRight) * 0.5f, y_of(tick), kPlotWidth, 1},
                with_alpha(kAxis, 110), 1);
  }
  // A few runs stand as wide as ten would, not as one wide block.
  const float slot =
      kPlotWidth / static_cast<float>(std::max<std::size_t>(stats.recent.size(), 10));
  for (std::size_t i = 0; i < stats.recent.size(); ++i) {
    const int seconds = stats.recent[i];
    const float height = std::max(2.0f, kPlotBottom - y_of(seconds));
    make_rect(world, card, "Run" + std::to_string(i),
              {kPlotLeft + slot * (static_cast<float>(i) + 0.5f), kPlotBottom - height * 0.5f,
               std::max(2.0f, slot * 0.7f), height},
              seconds == stats.best ? kBestGold : kRunColumn, 3);
  }
  make_rect(world, card, "BestLine",
            {(kPlotLeft + kPlotRight) * 0.5f, y_of(stats.best), kPlotWidth, 2.5f}, kBestGold, 5);
  engine::UiText& best =
      make_label(world, card, "BestLabel",
                 filled_in(localised(world, "Best {0} s"), {std::to_string(stats.best)}),
                 {kPlotRight - 90, y_of(stats.best) - 12, 176, 20}, 16, kBestGold);
  best.align = engine::UiText::Align::Right;
  best.order = 6;
  make_label(world, card, "SurvivalAxisLabel", localised(world, "Latest runs, oldest first"),
             {(kPlotLeft + kPlotRight) * 0.5f, kPlotBottom + 18, kPlotWidth, 20}, 15);
}

// One bar of a bar chart: its object's name, its value, and the words above it.
struct Bar {
  std::string name;
  std::int64_t value = 0;
  std::string label;
};
struct BarsDef {
  float bottom = 0;       // the axis the bars stand on
  float height = 0;       // the tallest bar's
  float width = 0;        // of the row of slots, centred on the card
  std::size_t slots = 0;  // at least this many slots, so that a few bars stay slim
  float share = 0.6f;     // how much of its slot a bar fills
  float label_size = 16;
  engine::Color color;
};

// An axis and bars on it in proportion to the largest value, the row centred on the card; a bar
// of no value draws nothing. Returns each bar's centre across, and its slot's width in `slot`.
std::vector<float> make_bars(engine::World& world, engine::Object& card, const BarsDef& def,
                             const std::vector<Bar>& bars, float& slot) {
  make_rect(world, card, card.name() + "Axis", {270, def.bottom, def.width, 2}, kAxis, 2);
  std::int64_t most = 1;
  for (const Bar& bar : bars) most = std::max(most, bar.value);
  slot = def.width / static_cast<float>(std::max(bars.size(), def.slots));
  const float first = 270 - slot * static_cast<float>(bars.size()) * 0.5f;
  std::vector<float> centres;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    const float x = first + slot * (static_cast<float>(i) + 0.5f);
    centres.push_back(x);
    if (bar.value <= 0)
      continue;
    const float height =
        std::max(2.0f, def.height * static_cast<float>(bar.value) / static_cast<float>(most));
    make_rect(world, card, bar.name, {x, def.bottom - height * 0.5f, slot * def.share, height},
              def.color, 3);
    make_label(world, card, bar.name + "Label", bar.label,
               {x, def.bottom - height - 12, slot - 2, 20}, def.label_size, kWhite);
  }
  return centres;
}

// One bar for each hazard kind that ended a run, with its picture under it and its count
// above.
void make_deaths_chart(engine::World& world, const RunStatistics& stats) {
  constexpr float kTop = 416;
  engine::Object& card =
      make_chart_card(world, "DeathsChart", kTop, 214, text_key("Deaths by hazard"));
  std::vector<Bar> bars;
  for (const RunStatistics::Deaths& d : stats.deaths) {
    bars.push_back({"Deaths" + (d.kind.empty() ? std::string("Unknown") : d.kind), d.runs,
                    std::to_string(d.runs)});
  }
  const BarsDef def{.bottom = kTop + 160,
                    .height = 92,
                    .width = kCardWidth - 56,
                    .slots = 6,
                    .share = 0.56f,
                    .color = kDeathBar};
  float slot = 0;
  const std::vector<float> centres = make_bars(world, card, def, bars, slot);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const std::string& kind = stats.deaths[i].kind;
    const engine::UiRect under{centres[i], def.bottom + 22, slot, 18};
    if (const KindArt* art = art_of(kind)) {
      constexpr float kPicture = 34;
      const float width = kPicture * std::min(art->aspect, 1.4f);
      make_ui_image(world, &card, bars[i].name + "Picture",
                    {.sprite = std::string(art->sprite),
                     .rect = {under.x, under.y, width, std::min(kPicture, width / art->aspect)},
                     .order = 4});
    } else {
      // A kind the game no longer drops, or one the history could not name.
      make_label(world, card, bars[i].name + "Name", kind.empty() ? "?" : kind, under, 13);
    }
  }
}

// The seconds survived in each 20-second band of the waves, over every run.
void make_waves_chart(engine::World& world, const RunStatistics& stats) {
  constexpr float kTop = 638;
  engine::Object& card =
      make_chart_card(world, "WavesChart", kTop, 228, text_key("Time survived per wave band"));
  std::vector<Bar> bars;
  for (std::size_t band = 0; band < RunStatistics::kBands; ++band) {
    const std::int64_t seconds = stats.band_seconds[band];
    bars.push_back({"Band" + std::to_string(band), seconds, duration_text(world, seconds)});
  }
  const BarsDef def{.bottom = kTop + 176,
                    .height = 100,
                    .width = kCardWidth - 40,
                    .slots = RunStatistics::kBands,
                    .share = 0.62f,
                    .label_size = 13,
                    .color = kWaveBar};
  float slot = 0;
  const std::vector<float> centres = make_bars(world, card, def, bars, slot);
  for (std::size_t band = 0; band < RunStatistics::kBands; ++band) {
    const int from = static_cast<int>(band) * RunStatistics::kBandSeconds;
    const bool last = band + 1 == RunStatistics::kBands;
    make_label(
        world, card, bars[band].name + "Range",
        last ? std::to_string(from) + "+"
             : std::to_string(from) + "–" + std::to_string(from + RunStatistics::kBandSeconds),
        {centres[band], def.bottom + 16, slot - 2, 18}, 10.5f);
  }
  make_label(world, card, "WavesAxisLabel", localised(world, "seconds into the run"),
             {270, def.bottom + 36, kCardWidth - 40, 18}, 14);
}

// Fewer runs than the charts need: a card that says so.
void make_too_few_note(engine::World& world, const RunStatistics& stats) {
  engine::Object& card = make_card(
      world, nullptr, "TooFewRuns",
      {.rect = {270, 470, 460, 300}, .opacity = 235, .corner_radius = 28, .inner_line_inset = 10});
  make_label(world, card, "TooFewTitle", localised(world, "Not enough runs yet"),
             {270, 380, 400, 44}, 32, kTitleGold);
  make_ui_text(world, &card, "TooFewText",
               {.text = localised(world, "Finish three runs and your charts appear here."),
                .rect = {270, 470, 390, 110},
                .font_size = 24,
                .color = kCream,
                .order = 4,
                .wrap = true,
                .shadow = false});
  make_label(world, card, "TooFewCount",
             filled_in(localised(world, "Runs so far: {0}"), {std::to_string(stats.runs)}),
             {270, 566, 400, 34}, 26, kAmber);
}

}  // namespace

void build_stats_scene(engine::World& world) {
  make_camera(world);
  make_backdrop(world);
  world.create_object("BackKey").add<CloseSceneESC>(kStartScene);

  make_title_plate(world, localised(world, "Statistics"), {270, 92, 380, 159}, 44);

  const auto* history = world.services().find<RunHistory>();
  const RunStatistics stats = run_statistics(history ? history->runs() : std::vector<RunRecord>{});
  if (stats.enough()) {
    make_survival_chart(world, stats);
    make_deaths_chart(world, stats);
    make_waves_chart(world, stats);
  } else {
    make_too_few_note(world, stats);
  }

  engine::Object& back = make_back_button(world, nullptr, {270, 912}, {220, 68});
  world.create_object("MenuFocus").add<engine::UiFocusRules>().default_focus =
      back.get<engine::UiButton>();
}

void make_stats_button(engine::World& world) {
  engine::Object& button =
      make_button(world, nullptr, "StatsButton",
                  {.sprite = "sprites/ui/stats_icon.svg", .centre = {300, 36}, .size = {52, 52}});
  auto& go = button.add<GoSelectScenes>();
  go.sceneId = kStatsScene;
  on_click_with_sound(button, [&go] { go.Go(); });
}

}  // namespace po::scenes
