// Long play on the real window: random pointer movements, clicks anywhere (on tiles, in the gaps,
// off the picture, double clicks, presses released elsewhere, and straight handler calls with wild
// coordinates), "Start" at random moments, and games won from a board set one slide short of a
// goal. After every event the board, the board input, GameRunning, the clock readings and the
// cues must agree with the game's rules.
//
// TILEMOOR_SOAK_EVENTS sets how many events are played (default below), TILEMOOR_SOAK_SEED the
// seed: a number, or "random" for a fresh one. Unset, the seed is a fixed one, so that CI plays
// the same game every run. The seed drives both the event mix and the game's shuffles, so it
// replays a run whole; the run prints it, and a failure names it.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BuiltInCues.h"
#include "FormFixture.h"

namespace tilemoor {
namespace {

constexpr int kDefaultEvents = 10000;
constexpr std::uint32_t kDefaultSeed = 1;

enum class GameState { Opening, Playing, Completed };

const char* NameOf(GameState state) {
  switch (state) {
    case GameState::Opening: return "opening";
    case GameState::Playing: return "playing";
    case GameState::Completed: return "completed";
  }
  return "?";
}

enum class Event {
  PointerMove,        // a movement reported over the picture, possibly outside it
  Click,              // move there, press and release
  ClickWithoutMove,   // press and release where no movement was reported
  DoubleClick,        // press, release, press, double click, release at one place
  PressReleasedAway,  // pressed on the board, released somewhere else
  HandlerCall,        // Image1MouseMove with any coordinates at all, then Image1Click
  Start,              // "Start" by mouse, Space or Enter
  WonGame,            // the fixture sets a board one slide from a goal; the player clicks the win
};

const char* NameOf(Event event) {
  constexpr const char* kNames[] = {
      "pointer move", "click",   "click without a move", "double click", "press released away", "handler call",
      "Start",        "won game"};
  return kNames[static_cast<int>(event)];
}

// How often each event comes, out of the sum.
constexpr std::array<std::pair<Event, int>, 8> kEventWeights = {{
    {Event::PointerMove, 25},
    {Event::Click, 40},
    {Event::ClickWithoutMove, 5},
    {Event::DoubleClick, 5},
    {Event::PressReleasedAway, 5},
    {Event::HandlerCall, 8},
    {Event::Start, 8},
    {Event::WonGame, 4},
}};

// The mode each cue is played in: the game waits for WHITEWAVE (the win) and M0WAVE ("End").
std::optional<int> ModeOfCue(const std::string& name) {
  static const std::map<std::string, int> kModes = {{"WINWAVE", SND_ASYNC},
                                                    {"M2WAVE", SND_ASYNC},
                                                    {"BLACKWAVE", SND_ASYNC},
                                                    {"WHITEWAVE", SND_SYNC},
                                                    {"M0WAVE", SND_SYNC}};
  const auto found = kModes.find(name);
  if (found == kModes.end()) return std::nullopt;
  return found->second;
}

int SettingFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

std::uint32_t SeedFromEnvironment() {
  const char* text = std::getenv("TILEMOOR_SOAK_SEED");
  if (text == nullptr || *text == '\0') return kDefaultSeed;
  if (std::string_view(text) == "random") return std::random_device{}();
  return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

// What the test knows before an event, to judge what the event did.
struct Before {
  Grid board;
  GameState state;
  std::int32_t mouseX;
  std::int32_t mouseY;
  std::size_t cues;
  int readings;
};

class Soak : public testing::FormFixture {
 protected:
  Soak() : seed_(SeedFromEnvironment()), rng_(seed_) {}

  void SetUp() override {
    FormFixture::SetUp();
    seeded.Seed(seed_);  // the game's shuffles replay with the seed too
  }

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool OneIn(int n) { return Uniform(1, n) == 1; }

  Event NextEvent() {
    int total = 0;
    for (const auto& [event, weight] : kEventWeights) total += weight;
    int pick = Uniform(0, total - 1);
    for (const auto& [event, weight] : kEventWeights) {
      if (pick < weight) return event;
      pick -= weight;
    }
    return Event::Click;
  }

  // Anywhere a pointer can be over the picture and around it: inside squares, in the gaps
  // (x or y 96..99 past a pitch), in the hidden strip under the buttons, or well outside.
  QPoint NextPoint() {
    const int cell = Uniform(0, 3) * kCellPitch;
    switch (Uniform(0, 5)) {
      case 0:
      case 1: return {Uniform(0, 3) * kCellPitch + Uniform(0, kSquareSide - 1), cell + Uniform(0, kSquareSide - 1)};
      case 2: return {Uniform(0, 3) * kCellPitch + Uniform(kSquareSide, kCellPitch - 1), cell + Uniform(0, 99)};
      case 3: return {Uniform(0, 399), cell + Uniform(kSquareSide, kCellPitch - 1)};
      default: return {Uniform(-60, 459), Uniform(-60, 459)};
    }
  }

  // Coordinates no platform would report over the picture, mixed with ordinary ones.
  std::int32_t WildCoordinate() {
    constexpr std::array<std::int32_t, 9> kWild = {INT_MIN, -100000, -101, -1, 400, 401, 1000, 100000, INT_MAX};
    return OneIn(3) ? Uniform(0, 399) : kWild[static_cast<std::size_t>(Uniform(0, static_cast<int>(kWild.size()) - 1))];
  }

  void PressStart() {
    started_ = true;
    clock.Queue(NextReading());
    switch (Uniform(0, 2)) {
      case 0: QTest::mouseClick(form->Button1, Qt::LeftButton); break;
      case 1: QTest::keyClick(form->Button1, Qt::Key_Space); break;
      default: QTest::keyClick(form->Button1, Qt::Key_Return); break;
    }
  }

  // A reading no earlier one had, so that a time noted can be told by its value.
  std::chrono::milliseconds NextReading() {
    const std::chrono::milliseconds reading(++readingsQueued_);
    lastQueued_ = GameInstant(reading);
    return reading;
  }

  // Puts the running game one slide (of one to three tiles) from a random goal; returns the cell
  // whose click wins, the goal's blank.
  QPoint SetOneSlideFromAGoal(const Grid& goal) {
    const auto [goalCol, goalRow] = BlankCell(goal);
    int col = goalCol, row = goalRow;
    while (col == goalCol && row == goalRow) {
      if (OneIn(2)) col = Uniform(1, 4);
      else row = Uniform(1, 4);
    }
    puzzle().Board = goal;
    puzzle().SlideTiles(col, row, goalCol, goalRow);
    puzzle().IsSolved();
    form->Action1Execute();
    return CellCentre(goalCol, goalRow);
  }

  GameState StateOf() {
    if (GameRunning) return GameState::Playing;
    return image().Enabled() ? GameState::Opening : GameState::Completed;
  }

  Before Snapshot() { return {puzzle().Board, StateOf(), MouseX, MouseY, sound.Plays().size(), clock.readings}; }

  // What the rules say about the game at rest, whatever happened; empty when all is well.
  std::string BrokenRule() {
    std::array<int, 17> seen{};
    for (int c = 1; c <= 4; ++c)
      for (int r = 1; r <= 4; ++r) {
        const TileNumber v = puzzle().Board(c, r);
        if (v < 1 || v > 16 || seen[static_cast<std::size_t>(v)]++ != 0) return "the board is no permutation of 1..16";
      }
    // Every event ends in a solved test, so the game's own blank cell is up to date at rest.
    if (Cell{puzzle().BlankCol(), puzzle().BlankRow()} != BlankCell(puzzle().Board))
      return "BlankCol/BlankRow miss the blank";
    Puzzle probe = puzzle();  // the solved test on a copy, so that the check changes nothing
    const bool solved = probe.IsSolved();

    const GameState state = StateOf();
    if (state == GameState::Playing && (!image().Enabled() || solved)) return "playing, yet disabled or solved";
    if (state == GameState::Opening && puzzle().Board != puzzle().GoalPatterns()[GoalRowOrder])
      return "not running and enabled, yet not the opening row order";
    if (state == GameState::Opening && started_) return "back in the opening state after a Start";
    if (state == GameState::Completed && !solved) return "completed, yet no goal";
    const Qt::CursorShape cursor = image().Enabled() ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (image().cursor().shape() != cursor) return "the pointer does not match the board input";
    if (!form->isVisible()) return "the window has gone";
    return BrokenCueRule();
  }

  std::string BrokenCueRule() {
    for (std::size_t i = checkedCues_; i < sound.Plays().size(); ++i) {
      const RecordedCue& cue = sound.Plays()[i];
      const auto mode = ModeOfCue(cue.name);
      if (!mode) return "an unknown cue " + cue.name;
      if (cue.mode != *mode) return cue.name + " played in the wrong mode";
      const auto builtIn = FindBuiltInCue(cue.name);
      if (!builtIn || builtIn->samples.data() != cue.samples.data() || builtIn->samples.size() != cue.samples.size())
        return cue.name + " did not play its own built-in samples";
    }
    checkedCues_ = sound.Plays().size();
    return {};
  }

  std::vector<std::string> CuesSince(const Before& before) {
    std::vector<std::string> names;
    for (std::size_t i = before.cues; i < sound.Plays().size(); ++i) names.push_back(sound.Plays()[i].name);
    return names;
  }

  // What an event on the board picture must have done, judged by how the board changed.
  std::string BrokenBoardEventRule(const Before& before) {
    const std::vector<std::string> cues = CuesSince(before);
    const int readings = clock.readings - before.readings;
    if (puzzle().Board == before.board) {
      if (!cues.empty() || readings != 0) return "a click that moved nothing played a cue or read the clock";
      if (StateOf() != before.state) return std::string("a click that moved nothing left ") + NameOf(before.state);
      return {};
    }
    if (before.state != GameState::Playing) {
      return std::string("the board moved in the ") + NameOf(before.state) + " state";
    }
    if (StateOf() == GameState::Completed) {
      if (cues != std::vector<std::string>{"WHITEWAVE", "BLACKWAVE"}) return "a win without whitewave, then Blackwave";
      if (readings != 1) return "a win did not read the clock once";
      return {};
    }
    if (cues != std::vector<std::string>{"BLACKWAVE"}) return "a move without exactly one Blackwave";
    if (readings != 0) return "a move read the clock";
    return {};
  }

  std::string BrokenStartRule(const Before& before) {
    if (StateOf() != GameState::Playing) return "Start did not lead to playing";
    if (CuesSince(before) != std::vector<std::string>{"M2WAVE"}) return "Start without exactly one m2wave";
    if (clock.readings - before.readings != 1 || StartTime != lastQueued_) return "Start did not note its time once";
    return {};
  }

  // Plays one event; returns the first rule it broke.
  std::string Play(Event event) {
    const Before before = Snapshot();
    switch (event) {
      case Event::PointerMove: {
        const QPoint at = NextPoint();
        MovePointer(at);
        const bool delivered = before.state != GameState::Completed;
        const QPoint expected = delivered ? at : QPoint(before.mouseX, before.mouseY);
        if (MouseX != expected.x() || MouseY != expected.y()) return "the remembered position is wrong";
        return BrokenBoardEventRule(before);
      }
      case Event::Click: ClickBoardAt(NextPoint()); return BrokenBoardEventRule(before);
      case Event::ClickWithoutMove:
        QTest::mouseClick(&image(), Qt::LeftButton, Qt::NoModifier, NextPoint());
        return BrokenBoardEventRule(before);
      case Event::DoubleClick: {
        const QPoint at = NextPoint();
        MovePointer(at);
        testing::DoubleClick(&image(), at);
        return BrokenBoardEventRule(before);
      }
      case Event::PressReleasedAway: {
        const QPoint at = NextPoint();
        MovePointer(at);
        QTest::mousePress(&image(), Qt::LeftButton, Qt::NoModifier, at);
        const QPoint away(Uniform(0, 1) == 0 ? Uniform(-200, -1) : Uniform(400, 600), Uniform(-200, 600));
        QTest::mouseRelease(&image(), Qt::LeftButton, Qt::NoModifier, away);
        if (puzzle().Board != before.board) return "a press released off the board moved tiles";
        return BrokenBoardEventRule(before);
      }
      case Event::HandlerCall: {
        const std::int32_t x = WildCoordinate(), y = WildCoordinate();
        form->Image1MouseMove(x, y);
        form->Image1Click();
        if (MouseX != x || MouseY != y) return "Image1MouseMove did not remember its position";
        // The cell is x div 100 + 1, the division truncating toward zero: -99..-1 still count for
        // the first column (or row). Anything further off names no cell.
        const bool namesACell = x > -kCellPitch && x < 400 && y > -kCellPitch && y < 400;
        if (!namesACell && puzzle().Board != before.board) return "a position off the board moved tiles";
        return BrokenBoardEventRule(before);
      }
      case Event::Start: PressStart(); return BrokenStartRule(before);
      case Event::WonGame: return PlayWonGame();
    }
    return {};
  }

  std::string PlayWonGame() {
    if (StateOf() != GameState::Playing) {
      const Before beforeStart = Snapshot();
      PressStart();
      if (std::string broken = BrokenStartRule(beforeStart); !broken.empty()) return broken;
      ++played_[Event::Start];
    }
    const Grid& goal = puzzle().GoalPatterns()[static_cast<std::size_t>(Uniform(0, GoalCount - 1))];
    const QPoint winning = SetOneSlideFromAGoal(goal);
    if (std::string broken = BrokenRule(); !broken.empty()) return "after setting up a near win: " + broken;
    const Before before = Snapshot();
    clock.Queue(NextReading());
    ClickBoardAt(winning);
    if (puzzle().Board != goal || StateOf() != GameState::Completed) {
      return "the winning click did not complete the game";
    }
    if (EndTime != lastQueued_) return "the win did not note its time";
    return BrokenBoardEventRule(before);
  }

  const std::uint32_t seed_;
  std::mt19937 rng_;
  std::size_t checkedCues_ = 0;
  bool started_ = false;
  int readingsQueued_ = 0;
  GameInstant lastQueued_;
  std::map<Event, int> played_;
};

TEST_F(Soak, EveryEventKeepsTheRules) {
  const int events = SettingFromEnvironment("TILEMOOR_SOAK_EVENTS", kDefaultEvents);
  std::cout << "Soak: TILEMOOR_SOAK_SEED=" << seed_ << std::endl;
  ASSERT_EQ(BrokenRule(), "") << "at the opening";
  for (int i = 0; i < events; ++i) {
    const Event event = NextEvent();
    const std::string broken = Play(event);
    ASSERT_EQ(broken, "") << "event " << i << " (" << NameOf(event) << "), TILEMOOR_SOAK_SEED=" << seed_;
    ASSERT_EQ(BrokenRule(), "") << "after event " << i << " (" << NameOf(event) << "), TILEMOOR_SOAK_SEED=" << seed_;
    ++played_[event];
  }

  // The last word: "End" plays m0wave to its end and closes the window.
  const Before before = Snapshot();
  form->Button2->click();
  EXPECT_EQ(CuesSince(before), std::vector<std::string>{"M0WAVE"});
  EXPECT_EQ(sound.Plays().back().mode, SND_SYNC);
  EXPECT_FALSE(form->isVisible());

  std::ostringstream summary;
  summary << "Soak: " << events << " events (seed " << seed_ << "):";
  for (const auto& [event, count] : played_) summary << " " << NameOf(event) << " " << count << ";";
  summary << " " << sound.Plays().size() << " cues";
  std::cout << summary.str() << std::endl;
  // Every kind of event came up, so the mix did what it is for.
  if (events >= 1000) {
    EXPECT_EQ(played_.size(), kEventWeights.size()) << summary.str();
  }
}

}  // namespace
}  // namespace tilemoor
