// Linked into every test program: whatever a test runs (the game binary above all) keeps the
// game's picture cache in the build tree, never in the developer's own ~/.cache. Set before
// main, so every child process inherits it.
#include <cstdlib>

namespace {

const bool kCacheFolderSet = [] {
  return ::setenv("XDG_CACHE_HOME", PO_TEST_BINARY_DIR "/test-cache", 1) == 0;
}();

}  // namespace
