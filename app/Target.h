#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/WindowBackend.h"
#include "platform/DebugLog.h"
#include "platform/Notifications.h"
#include "platform/UtcTime.h"

namespace po {

// What the game does its own way on each kind of device it is built for. CMake's PO_TARGET
// picks one: app/desktop/Target.cpp (a Linux desktop) or app/mobile/Target.cpp (a phone, through
// SDL's Android and iOS ports), and the build compiles that one alone. Everything else is the
// same code on both.

// The folder the system gives the game for all of its files, when it gives one: on a phone
// SDL's folder for the app. Empty on the desktop, whose files follow the XDG rules; see
// CommandLineEnvironment::app_folder.
std::filesystem::path system_app_folder();

// Where rasterised sprites are kept between launches; empty keeps none.
std::filesystem::path picture_cache_folder();

// Settles what the window is and how its events are read, before it is made (the phone's
// window is the whole screen, upright, read by touch, and its back key is the game's back).
void prepare_window(engine::WindowBackend::Def& def);

// The reminders of a launch in a window (a headless launch keeps its own in memory, on the
// scripted clock). `reminders_file` is kRemindersFile in the data folder, `asset_root` the
// folder of the game's assets (the desktop's reminders show its icon).
std::unique_ptr<Notifications> open_window_reminders(const std::filesystem::path& reminders_file,
                                                     const std::string& asset_root, DebugLog& log,
                                                     const UtcClock& utc_now);

// Ends the launch with `exit_code`, once the game has closed everything it opened. The desktop
// leaves the process at once: all the C library would still do is run the shared libraries' own
// clean-up, which reads a page or more of code of each of some 70 libraries back in only to end
// (about 0.8 MB, the top of a headless run's memory). A build with the leak checker ends the usual
// way, for its report. A phone hands the status back to SDL, which ends the app its own way.
int end_launch(int exit_code);

}  // namespace po
