#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/Target.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // The game's helper threads (picture cache reads, fonts, the stores' checkpoints, reminders,
  // sound) allocate little and seldom: one malloc arena for them all keeps each from holding
  // pages of an arena of its own, about 0.5 MB in a window.
  mallopt(M_ARENA_MAX, 1);
  // Pictures (a software renderer's textures, a full-screen one 2 MB) are made and let go as
  // scenes and panels come and go. glibc would raise its mmap threshold to the largest block
  // freed so far and carve later pictures out of the heap, where what they leave behind stays
  // resident; a fixed threshold keeps each picture of 128 KiB and more in pages of its own,
  // given back whole when it goes, so memory stays flat over a long session.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  SDL_SetMainReady();
  auto parsed = po::parse_command_line(argc, argv);
  if (!parsed) {
    std::fprintf(stderr, "%s\n", parsed.error().c_str());
    return po::kUsageExitCode;
  }
  const po::CommandLine& command_line = parsed.value();
  if (command_line.help) {
    std::fputs(po::help_text().c_str(), stdout);
    return 0;
  }
  if (command_line.version) {
    std::fputs(po::version_answer().c_str(), stdout);
    return 0;
  }
  return po::end_launch(po::run_game(command_line));
}
