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

}  // namespace po
