// Where the tests find the source tree and the programs they run. Forced into every test file by
// the build; the values live in one generated file, so the test objects themselves name no
// checkout and compile once for every clone of it.
#pragma once

namespace lt::build_paths {
extern const char* const source_dir;
extern const char* const headless_bin;
extern const char* const test_helper_bin;
extern const char* const desktop_bin;
extern const char* const balance_bin;
// laptown-headless with the tests' sample components beside the game's.
extern const char* const fixture_headless_bin;
}  // namespace lt::build_paths

#define LT_SOURCE_DIR (::lt::build_paths::source_dir)
#define LT_HEADLESS_BIN (::lt::build_paths::headless_bin)
#define LT_TEST_HELPER_BIN (::lt::build_paths::test_helper_bin)
#define LT_DESKTOP_BIN (::lt::build_paths::desktop_bin)
#define LT_BALANCE_BIN (::lt::build_paths::balance_bin)
#define LT_FIXTURE_HEADLESS_BIN (::lt::build_paths::fixture_headless_bin)
