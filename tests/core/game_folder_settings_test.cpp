// SPDX-License-Identifier: GPL-3.0-or-later
// The game folder reads a settings text as batch mode reads a settings file:
// every shared settings case, applied to a folder and read back through the
// folder's own listing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_folder.h"
#include "container/object_file.h"
#include "container/state.h"
#include "support/settings_cases.h"
#include "support/synth_obj.h"

namespace dozor {
namespace {

namespace fs = std::filesystem;

// The value of a key in a listed file: "Count" and the options come from the
// listing, a ship line's class from the file itself.
std::int32_t ListedValue(const TGameFile& listed, const std::string& key) {
  if (key.front() == '$') {
    TState st;
    EXPECT_TRUE(LoadObjectFile(st, listed.Path));
    return test::SettingValue(st, key);
  }
  for (const TOptionValue& o : listed.Options) {
    if (o.Key == key) return o.Value;
  }
  ADD_FAILURE() << key << " is not listed";
  return -1;
}

TEST(GameFolderSettings, EverySharedSettingsCase) {
  test::TempDir tmp;
  const fs::path game = tmp / "game";
  const fs::path file = game / "tarvstory.obj";
  const auto original = test::MakeKnownFile(0);
  for (const test::SettingsCase& c : test::SettingsCases()) {
    SCOPED_TRACE(c.what);
    fs::remove_all(game);
    fs::create_directories(game);
    test::WriteBytes(file, original);
    const std::vector<TFileResult> results = ApplyToGameFiles(FindGameFiles(game), c.text, "dozor.ini");
    ASSERT_EQ(results.size(), 1u);
    if (c.refused || c.saveRefused) {
      EXPECT_EQ(results[0].Outcome, TOutcome::Failed);
      EXPECT_EQ(test::ReadBytes(file), original);
      EXPECT_FALSE(fs::exists(BackupPathOf(file))) << "a backup of a file that was not changed";
      continue;
    }
    EXPECT_NE(results[0].Outcome, TOutcome::Failed) << results[0].Error();
    const std::vector<TGameFile> listed = FindGameFiles(game);
    ASSERT_EQ(listed.size(), 1u);
    for (const auto& [key, value] : c.gives) EXPECT_EQ(ListedValue(listed[0], key), value) << key;
  }
}

}  // namespace
}  // namespace dozor
