// What the manual page tells a player, against what the program does: the four goal boards it
// draws, the version it names, and the TILEMOOR_AUDIO values it lists (each taken, anything else
// refused with a line that names the same values).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PuzzleFixture.h"
#include "SystemAudio.h"
#include "Version.h"

namespace tilemoor {
namespace {

std::vector<std::string> PageLines() {
  std::ifstream in(TILEMOOR_MANUAL_PAGE);
  EXPECT_TRUE(in) << "cannot read " << TILEMOOR_MANUAL_PAGE;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of section NAME, up to the next section.
std::vector<std::string> Section(const std::string& name) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : PageLines()) {
    if (line.starts_with(".SH ")) inside = line == ".SH " + name;
    else if (inside) section.push_back(line);
  }
  return section;
}

// The goal boards as the page shows them: two side by side, names above, "*" for the blank.
std::vector<std::pair<std::string, Grid>> PageGoals() {
  std::vector<std::string> text;
  bool inside = false;
  for (const std::string& line : Section("GOALS")) {
    if (line == ".nf") inside = true;
    else if (line == ".fi") inside = false;
    else if (inside) text.push_back(line);
  }
  std::vector<std::pair<std::string, Grid>> goals;
  for (std::size_t top = 0; top + 4 < text.size() + 1; top += 6) {
    const std::string& names = text[top];
    const std::size_t second = names.find_first_not_of(' ', names.find("  "));
    goals.push_back({names.substr(0, names.find("  ")), Grid{}});
    goals.push_back({names.substr(second), Grid{}});
    for (int r = 1; r <= 4; ++r) {
      std::istringstream row(text.at(top + static_cast<std::size_t>(r)));
      for (int i = 0; i < 8; ++i) {
        std::string cell;
        row >> cell;
        goals[goals.size() - 2 + static_cast<std::size_t>(i / 4)].second(i % 4 + 1, r) =
            cell == "*" ? 16 : std::atoi(cell.c_str());
      }
    }
  }
  return goals;
}

TEST(ManualPage, ShowsTheFourGoalsTheGameAccepts) {
  testing::PuzzleFixture f;
  f.puzzle.LoadGoalPatterns();
  const auto& goals = f.puzzle.GoalPatterns();
  const std::vector<std::pair<std::string, Grid>> expected = {{"row order", goals[GoalRowOrder]},
                                                              {"spiral", goals[GoalSpiral]},
                                                              {"diagonals", goals[GoalDiagonal]},
                                                              {"reversed row order", goals[GoalReversed]}};
  auto rows = [](const std::vector<std::pair<std::string, Grid>>& named) {
    std::vector<std::string> text;
    for (const auto& [name, grid] : named) {
      std::string line = name + ":";
      for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) line += (c == 1 && r > 1 ? " / " : " ") + std::to_string(grid(c, r));
      text.push_back(line);
    }
    return text;
  };
  EXPECT_EQ(rows(PageGoals()), rows(expected));
}

TEST(ManualPage, NamesTheVersionThePanelShows) {
  const std::vector<std::string> lines = PageLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("\"Tilemoor " + std::string(kVersionText) + "\""), std::string::npos) << lines.front();
}

// The values listed under TILEMOOR_AUDIO, as a player types them ("file:PATH").
std::vector<std::string> PageAudioValues() {
  std::vector<std::string> values;
  bool inside = false, tag = false;
  for (const std::string& line : Section("ENVIRONMENT")) {
    if (line == ".B TILEMOOR_AUDIO") inside = true;
    else if (inside && line == ".RE") break;
    else if (inside && line == ".TP") tag = true;
    else if (tag) {
      // ".B none", or ".BI file: PATH" (bold, then italic): the value is the words run together.
      std::istringstream words(line);
      std::string macro, value, word;
      words >> macro;
      if (macro == ".B" || macro == ".BI")
        while (words >> word) value += word;
      if (!value.empty()) values.push_back(value);
      tag = false;
    }
  }
  return values;
}

// What TILEMOOR_AUDIO=VALUE does: "" where an output opened, else why not.
std::string AudioWith(const std::string& value) {
  setenv("TILEMOOR_AUDIO", value.c_str(), 1);
  setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);  // no server answers, at once
  std::string whyNot;
  const bool opened = SystemAudioBackend()->Open(whyNot) != nullptr;
  unsetenv("TILEMOOR_AUDIO");
  unsetenv("PULSE_SERVER");
  return opened ? "" : whyNot;
}

TEST(ManualPage, ListsTheAudioValuesTheGameTakes) {
  const std::vector<std::string> values = PageAudioValues();
  ASSERT_EQ(values, (std::vector<std::string>{"pulse", "alsa", "none", "file:PATH"}));
  const std::string path = ::testing::TempDir() + "tilemoor-manual-page.raw";
  for (std::string value : values) {
    if (value == "file:PATH") value = "file:" + path;
    EXPECT_EQ(AudioWith(value).find("names no audio output"), std::string::npos) << value << ": " << AudioWith(value);
  }
  std::remove(path.c_str());
  // Anything else is refused, with the page's values named for the player.
  std::string listed;
  for (std::size_t i = 0; i < values.size(); ++i)
    listed += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + values[i];
  EXPECT_EQ(AudioWith("bogus"), "TILEMOOR_AUDIO=bogus names no audio output; set it to " + listed + ", or unset it");
}

}  // namespace
}  // namespace tilemoor
