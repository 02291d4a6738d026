#include "engine/WindowBackend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>

namespace engine {

namespace {

// The window opens at this share of the usable display height, in the screen's 9:16.
constexpr double kShareOfDisplay = 0.85;
// Below this the buttons are too small to hit.
constexpr int kMinimumWidth = 180;
constexpr int kMinimumHeight = 320;

SDL_Point initial_window_size() {
  SDL_Point size{static_cast<int>(Letterbox::kLogicalWidth),
                 static_cast<int>(Letterbox::kLogicalHeight)};
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    return size;
  const double aspect = Letterbox::kLogicalWidth / Letterbox::kLogicalHeight;
  double height = usable.h * kShareOfDisplay;
  // A display in portrait may be the narrow side: never open wider than it.
  height = std::min(height, usable.w * kShareOfDisplay / aspect);
  size.y = std::max(kMinimumHeight, static_cast<int>(std::lround(height)));
  size.x = std::max(kMinimumWidth, static_cast<int>(std::lround(size.y * aspect)));
  return size;
}

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::create(const Def& def, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<WindowBackend> {
    if (error != nullptr)
      *error = what + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  };
  SDL_SetHint(SDL_HINT_APP_NAME, def.title.c_str());
  // A windowed game has no business switching the desktop compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error != nullptr)
      *error = SDL_GetError();
    return nullptr;
  }
  // With no X11 or Wayland display SDL falls back to drivers that show nothing; a window no
  // one can see is no window, unless someone asked for that driver by name (tests do).
  const std::string driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if ((driver == "offscreen" || driver == "dummy") &&
      (asked == nullptr || std::string_view(asked).find(driver) == std::string_view::npos)) {
    if (error != nullptr)
      *error = "SDL found only its invisible \"" + driver + "\" video driver";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }

  const SDL_Point size = initial_window_size();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= def.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (def.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (window == nullptr)
    return fail("cannot create a window: ");
  SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);

  // No vsync: the frame pacer sets the rate, so the game runs the same on any refresh rate.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer == nullptr) {
    if (def.log) {
      def.log(std::string("window: no accelerated renderer (") + SDL_GetError() +
              "); drawing in software");
    }
    // Without this the software renderer's frames go through a second, hidden renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    return fail("cannot create a renderer: ");
  }
  // Some drivers turn vsync on by themselves; the frame pacer alone sets the rate.
  SDL_RenderSetVSync(renderer, 0);
  // The game reads no text; without this some desktops pop up an input method over the game.
  SDL_StopTextInput();

  std::unique_ptr<WindowBackend> backend(new WindowBackend(window, renderer, def.log, def.input));
  backend->set_icon(def.icon_path);
  return backend;
}

WindowBackend::WindowBackend(SDL_Window* window, SDL_Renderer* renderer, LogSink log,
                             const EventTranslator::Def& input)
    : log_(std::move(log)), window_(window), renderer_(renderer), gamepads_(log_), events_(input) {}

WindowBackend::~WindowBackend() {
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::poll(Input& input) {
  events_.begin_frame();
  ScreenMapping screen = screen_mapping();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    gamepads_.handle_event(event);
    // Events after a resize in the same poll must land where the player now sees things.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      screen = screen_mapping();
    }
    events_.translate(event, input, screen);
  }
  if (events_.fullscreen_toggle_requested())
    set_fullscreen(!fullscreen());
}

void WindowBackend::present() {
  SDL_RenderPresent(renderer_);
}

SDL_Point WindowBackend::output_size() const {
  SDL_Point size{0, 0};
  SDL_GetRendererOutputSize(renderer_, &size.x, &size.y);
  return size;
}

Letterbox WindowBackend::letterbox() const {
  const SDL_Point size = output_size();
  return Letterbox::fit(size.x, size.y);
}

ScreenMapping WindowBackend::screen_mapping() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const SDL_Point output = output_size();
  return ScreenMapping::of(width, height, output.x, output.y);
}

bool WindowBackend::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowBackend::set_fullscreen(bool fullscreen) {
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0 &&
      log_) {
    log_(std::string("window: cannot ") + (fullscreen ? "enter" : "leave") + " fullscreen (" +
         SDL_GetError() + "); staying as it is");
  }
}

void WindowBackend::set_icon(const std::string& icon_path) {
  if (icon_path.empty())
    return;
  const std::filesystem::path path = icon_path;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return;
  SDL_Surface* icon = IMG_Load(path.c_str());
  if (icon == nullptr) {
    if (log_) {
      log_("window: cannot read the icon " + path.string() + " (" + IMG_GetError() +
           "); keeping the default one");
    }
    return;
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

}  // namespace engine
