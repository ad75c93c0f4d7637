// A level designer's typo stops the program with one line naming the file and the place,
// exit status 2, and the player's save stays as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/program_run.h"

namespace {

namespace fs = std::filesystem;

struct BadScene {
  const char* name;
  const char* text;
  // Empty for text that is not JSON at all: the line must then only begin with the file's path, a
  // colon and a space.
  const char* pointer;  // the JSON pointer the line must name
};

void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }

class BadSceneTest : public testing::TestWithParam<BadScene> {};

const std::string kGoodScene = SF_SOURCE_DIR "/tests/game/production/production_line.json";

TEST_P(BadSceneTest, StopsWithOneLineAndLeavesTheSaveAlone) {
  // The process id and the case name keep cases that run at the same time out of each other's
  // folders.
  const fs::path dir =
      fs::temp_directory_path() / ("sf_bad_scene_" + std::to_string(getpid()) + GetParam().name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path scene = dir / "level.json";
  // The unnamed stream closes at the end of this statement, so the whole text is on disk before
  // the program reads it.
  std::ofstream(scene) << GetParam().text;
  const fs::path save = dir / "save" / "save.db";
  // A run on a good scene makes the save first, folder included, so that the failing run has
  // something it could spoil.
  ASSERT_EQ(
      e2e::Program({"--headless", "--scene", kGoodScene, "--save", save.string(), "--seconds", "1"},
                   dir)
          .wait(),
      0);
  const std::string saved = e2e::readFile(save);
  ASSERT_FALSE(saved.empty());

  e2e::Program program(
      {"--headless", "--scene", scene.string(), "--save", save.string(), "--seconds", "1"}, dir);
  EXPECT_EQ(program.wait(), 2);
  const auto lines = e2e::linesOf(program.err());
  ASSERT_EQ(lines.size(), 1u) << program.err();
  // Searching backwards from position 0 can only match at the start, so this asks for a prefix,
  // such as the scene's path followed by ": /objects/0/components/0".
  EXPECT_EQ(lines[0].rfind(scene.string() + ": " + GetParam().pointer, 0), 0u) << lines[0];
  EXPECT_EQ(e2e::readFile(save), saved);
  // A bad scene must not make the program take the save for a broken one and set it aside.
  EXPECT_FALSE(fs::exists(save.string() + ".broken-1"));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Typos, BadSceneTest,
    testing::Values(
        BadScene{"NotJson", "{ \"objects\": [ { \"name\": \"A\" }, ] ", ""},
        BadScene{
            "UnknownComponent",
            R"({ "objects": [ { "name": "A", "components": [ { "type": "NoSuchThing" } ] } ] })",
            "/objects/0/components/0"},
        BadScene{"UnknownTopLevelKey", R"({ "objekts": [] })", "/objekts"},
        BadScene{"MissingPrefab", R"({ "objects": [ { "prefab": "Nope" } ] })", "/objects/0"}),
    [](const testing::TestParamInfo<BadScene>& param) { return std::string(param.param.name); });

}  // namespace
