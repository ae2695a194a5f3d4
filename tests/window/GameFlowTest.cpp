// The game's flow on the real window: opening, "Start", moves, the winning click, "End".
#include <QFontInfo>
#include <QTest>

#include "BoardPainter.h"
#include "Celebration.h"
#include "FormFixture.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

class GameFlow : public FormFixture {};

TEST_F(GameFlow, OpensOnColouredRowOrder) {
  EXPECT_EQ(form->ClientWidth(), 396);
  EXPECT_EQ(form->ClientHeight(), 421);
  EXPECT_EQ(puzzle().Board, RowOrder());
  EXPECT_FALSE(GameRunning);
  EXPECT_TRUE(image().Enabled());
  EXPECT_EQ(image().cursor().shape(), Qt::PointingHandCursor);
  // Drawn before the goals were loaded: numbers in colour, no marker on the blank.
  EXPECT_TRUE(HasInkOf(1, 1, clLime));
  EXPECT_TRUE(HasInkOf(3, 4, clFuchsia));
  EXPECT_FALSE(HasInk(4, 4));
  ASSERT_EQ(CueNames(), std::vector<std::string>{"WINWAVE"});
  EXPECT_EQ(sound.Plays()[0].mode, SND_ASYNC);
}

// The goals are loaded once the opening board is drawn: its row order counts as solved, and
// every click is ignored, without sound.
TEST_F(GameFlow, IgnoresClicksBeforeStart) {
  for (auto [c, r] : {std::pair{4, 3}, {3, 4}, {1, 4}, {4, 4}}) ClickCell(c, r);
  EXPECT_EQ(puzzle().Board, RowOrder());
  EXPECT_EQ(CueNames().size(), 1u);
}

TEST_F(GameFlow, StartRunsItsStepsInOrder) {
  // A completed game before: the board disabled and showing its goal.
  SetNearlySolved();
  GameRunning = true;
  ClickCell(4, 4);
  ASSERT_FALSE(image().Enabled());
  sound.Clear();

  bool boardUntouchedWhenCueStarted = false;
  sound.OnPlay([&](const RecordedCue& cue) {
    if (cue.name == "M2WAVE") boardUntouchedWhenCueStarted = puzzle().Board == RowOrder() && !GameRunning;
  });
  bool shuffledBoardDrawnAtStartTime = false;
  clock.onRead = [&] {
    const int bc = puzzle().BlankCol(), br = puzzle().BlankRow();
    shuffledBoardDrawnAtStartTime = image().Enabled() && !HasInk(bc, br) && puzzle().Board(bc, br) == kBlank;
  };
  clock.Queue(std::chrono::milliseconds(1000));

  form->Button1->click();

  EXPECT_TRUE(boardUntouchedWhenCueStarted);
  EXPECT_TRUE(shuffledBoardDrawnAtStartTime);
  EXPECT_EQ(StartTime, GameInstant(std::chrono::milliseconds(1000)));
  EXPECT_TRUE(GameRunning);
  EXPECT_TRUE(image().Enabled());
  EXPECT_EQ(image().cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(puzzle().IsSolved());
  ASSERT_EQ(CueNames(), std::vector<std::string>{"M2WAVE"});
  EXPECT_EQ(sound.Plays()[0].mode, SND_ASYNC);
}

// "Start" shuffles from the reset board's blank, wherever the last game left the blank: the
// board it leaves is the one the same draws make of a fresh row order.
TEST_F(GameFlow, StartShufflesFromTheResetBlank) {
  form->Button1->click();
  puzzle().Board = GridFromRows({{{16, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 1}}});
  puzzle().IsSolved();  // the blank at (1, 1)

  constexpr std::uint32_t kSeed = 99;
  seeded.Seed(kSeed);
  form->Button1->click();

  ClockSeededRandom same;
  same.Seed(kSeed);
  Puzzle fresh(same, [] {});
  fresh.LoadGoalPatterns();
  fresh.ResetBoard();
  fresh.IsSolved();
  fresh.Shuffle();
  EXPECT_EQ(puzzle().Board, fresh.Board);
}

// A shuffle that passes through a goal disables the board on the way; "Start" enables it once
// the shuffle is over. Draws 2 2 3 3 walk the blank round the bottom-right 2 x 2 block from
// (4, 4); three rounds give the row order back.
TEST_F(GameFlow, StartEnablesTheBoardAfterTheShuffle) {
  random.Script({2, 2, 3, 3, 2, 2, 3, 3, 2, 2, 3, 3});
  form->Button1->click();
  ASSERT_TRUE(random.UsedUp());
  ASSERT_FALSE(puzzle().IsSolved());

  EXPECT_TRUE(image().Enabled());
  const Grid before = puzzle().Board;
  const int col = puzzle().BlankCol() == 1 ? 2 : 1;
  ClickCell(col, puzzle().BlankRow());
  EXPECT_NE(puzzle().Board, before);
}

// Sets up a running game on a known board with the blank at (2, 2).
class RunningGame : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    StartKnownGame();
  }
};

TEST_F(RunningGame, ClickSlidesTilesTowardTheBlank) {
  ClickCell(4, 2);  // two cells right of the blank: 7 and 8 slide left
  EXPECT_EQ(puzzle().Board(1, 2), 5);
  EXPECT_EQ(puzzle().Board(2, 2), 7);
  EXPECT_EQ(puzzle().Board(3, 2), 8);
  EXPECT_EQ(puzzle().Board(4, 2), kBlank);
  EXPECT_FALSE(HasInk(4, 2));
  EXPECT_TRUE(HasInkOf(2, 2, clAqua));
  ASSERT_EQ(CueNames(), std::vector<std::string>{"BLACKWAVE"});
  EXPECT_EQ(sound.Plays()[0].mode, SND_ASYNC);
}

TEST_F(RunningGame, NonMovesChangeNothing) {
  const Grid before = puzzle().Board;
  const QImage pictureBefore = picture().copy();
  for (auto [c, r] : {std::pair{2, 2}, {1, 1}, {3, 3}, {4, 4}, {1, 3}}) ClickCell(c, r);
  EXPECT_EQ(puzzle().Board, before);
  EXPECT_EQ(picture(), pictureBefore);
  EXPECT_TRUE(sound.Plays().empty());
}

TEST_F(RunningGame, GapsBelongToTheCellLeftAndAbove) {
  // x 96..99 belongs to column 1, y 196..199 to row 2: the gap right of (1, 2) moves tile 5.
  ClickBoardAt({98, 198});
  EXPECT_EQ(puzzle().Board(1, 2), kBlank);
  EXPECT_EQ(puzzle().Board(2, 2), 5);
  // The gap below (1, 1), x 50, y 99: column 1, row 1 moves tile 1 down.
  ClickBoardAt({50, 99});
  EXPECT_EQ(puzzle().Board(1, 1), kBlank);
  EXPECT_EQ(puzzle().Board(1, 2), 1);
  EXPECT_EQ(CueNames(), (std::vector<std::string>{"BLACKWAVE", "BLACKWAVE"}));
}

TEST_F(RunningGame, UnmovedPointerClicksTopLeftCell) {
  // No movement reported yet: the remembered position is (0, 0), which is cell (1, 1).
  ASSERT_EQ(MouseX, 0);
  ASSERT_EQ(MouseY, 0);
  puzzle().SlideTiles(2, 1, 2, 2);  // the blank to (2, 1), in cell (1, 1)'s row
  form->Image1Click();
  EXPECT_EQ(puzzle().Board(1, 1), kBlank);
  EXPECT_EQ(puzzle().Board(2, 1), 1);
}

TEST_F(RunningGame, OffBoardPositionsAreIgnored) {
  const Grid before = puzzle().Board;
  for (auto [x, y] : {std::pair{-150, 150}, {150, -150}, {450, 150}, {150, 401}}) {
    form->Image1MouseMove(x, y);
    form->Image1Click();
  }
  EXPECT_EQ(puzzle().Board, before);
  EXPECT_TRUE(sound.Plays().empty());
}

TEST_F(RunningGame, DoubleClickIsOneClick) {
  int clicks = 0;
  image().OnClick = [&, handler = image().OnClick] {
    ++clicks;
    handler();
  };
  const QPoint at = CellCentre(2, 4);
  MovePointer(at);
  DoubleClick(&image(), at);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(puzzle().Board(2, 2), 10);
  EXPECT_EQ(puzzle().Board(2, 3), 14);
  EXPECT_EQ(puzzle().Board(2, 4), kBlank);
  EXPECT_EQ(CueNames(), std::vector<std::string>{"BLACKWAVE"});
}

TEST_F(RunningGame, PressReleasedAwayIsNoClick) {
  const Grid before = puzzle().Board;
  MovePointer(CellCentre(2, 4));
  QTest::mousePress(&image(), Qt::LeftButton, Qt::NoModifier, CellCentre(2, 4));
  QTest::mouseRelease(&image(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 450));
  EXPECT_EQ(puzzle().Board, before);
  EXPECT_TRUE(sound.Plays().empty());
}

TEST_F(GameFlow, WinningClickCompletesInOrder) {
  clock.Queue(std::chrono::milliseconds(10'000));
  form->Button1->click();
  SetNearlySolved();
  sound.Clear();
  clock.Queue(std::chrono::milliseconds(93'000));

  struct AtWhitewave {
    bool seen = false, boardDisabled = false, markerGrey = false, ringDrawn = false, stillRunning = false;
    GameInstant endTime;
  } atWhitewave;
  bool blackwaveAfterWhitewaveEnded = false;
  sound.OnPlay([&](const RecordedCue& cue) {
    if (cue.name == "WHITEWAVE") {
      // The ring's first point lies in a gap; drawn, it is a shade of fuchsia (red and blue full).
      atWhitewave = {true,
                     !image().Enabled(),
                     HasInkOf(4, 4, kSolvedTextColor),
                     (PixelAt(76, 198) & 0xFF00FF) == 0xFF00FF,
                     GameRunning,
                     EndTime};
    } else if (cue.name == "BLACKWAVE") {
      blackwaveAfterWhitewaveEnded = sound.Plays().size() == 2 && sound.Plays()[0].mode == SND_SYNC && !GameRunning;
    }
  });

  ClickCell(4, 4);

  EXPECT_EQ(puzzle().Board, RowOrder());
  ASSERT_TRUE(atWhitewave.seen);
  EXPECT_TRUE(atWhitewave.boardDisabled);
  EXPECT_TRUE(atWhitewave.markerGrey);
  EXPECT_TRUE(atWhitewave.ringDrawn);
  EXPECT_TRUE(atWhitewave.stillRunning);
  EXPECT_EQ(atWhitewave.endTime, GameInstant(std::chrono::milliseconds(93'000)));
  EXPECT_TRUE(blackwaveAfterWhitewaveEnded);
  EXPECT_EQ(CueNames(), (std::vector<std::string>{"WHITEWAVE", "BLACKWAVE"}));
  EXPECT_FALSE(GameRunning);
  EXPECT_EQ(ElapsedBetween(StartTime, EndTime), std::chrono::seconds(83));
}

// The time shown is the game's, from "Start" to the winning click. Read from the picture: where
// the celebrations of two times differ, the window shows the one of its game's time.
TEST_F(GameFlow, CelebrationShowsTheGamesTime) {
  clock.Queue(std::chrono::milliseconds(10'000));
  form->Button1->click();
  SetNearlySolved();
  clock.Queue(std::chrono::milliseconds(93'000));
  ClickCell(4, 4);
  ASSERT_EQ(puzzle().Board, RowOrder());

  const auto celebrated = [](const std::string& time) {
    PuzzleFixture won;
    won.puzzle.LoadGoalPatterns();
    won.puzzle.Board = RowOrder();
    TBitmap drawn(kBoardPictureSide, kBoardPictureSide);
    BoardPainter(won.puzzle, CanvasOf(drawn)).RedrawBoard();
    RecordingCueOutput silent;
    CuePlayer player(silent);
    Celebration(player, [] { return kVisibleBoardSide; }).Celebrate(drawn.Canvas(), kVisibleBoardSide, time);
    return drawn.Image().copy();
  };
  const QImage right = celebrated("0:01:23"), wrong = celebrated("0:00:00");
  int telling = 0, shown = 0;
  for (int y = 0; y < kBoardPictureSide; ++y)
    for (int x = 0; x < kBoardPictureSide; ++x) {
      if (right.pixel(x, y) == wrong.pixel(x, y)) continue;
      ++telling;
      shown += picture().pixel(x, y) == right.pixel(x, y);
    }
  // A shown time of 0:00:00 would match at almost none of them. A handful of edge pixels, where
  // the time line crosses the antialiased congratulation, may differ by a shade.
  ASSERT_GT(telling, 100);
  EXPECT_GT(shown, telling * 9 / 10) << shown << " of " << telling << " pixels show the game's time";
}

// Once won, the board takes no clicks and no movements, and shows the arrow.
class CompletedGame : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    form->Button1->click();
    SetNearlySolved();
    ClickCell(4, 4);
    ASSERT_FALSE(image().Enabled());
    sound.Clear();
  }
};

TEST_F(CompletedGame, TakesNoClicks) {
  EXPECT_EQ(image().cursor().shape(), Qt::ArrowCursor);
  const QImage celebrated = picture().copy();

  MouseX = MouseY = 0;
  MovePointer(CellCentre(4, 3));
  ClickCell(4, 3);
  EXPECT_EQ(MouseX, 0);  // movements are not delivered either
  EXPECT_EQ(puzzle().Board, RowOrder());
  EXPECT_EQ(picture(), celebrated);
  EXPECT_TRUE(sound.Plays().empty());
}

TEST_F(CompletedGame, StartMakesItPlayable) {
  form->Button1->click();
  EXPECT_TRUE(image().Enabled());
  EXPECT_EQ(image().cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(GameRunning);
  // The redraw wiped the celebration: the ring's first point, in a gap, is background again.
  EXPECT_EQ(PixelAt(76, 198), kBoardBackgroundColor);
}

TEST_F(GameFlow, StartDuringAGameStartsAfresh) {
  clock.Queue(std::chrono::milliseconds(1000));
  clock.Queue(std::chrono::milliseconds(9000));
  form->Button1->click();
  const Grid first = puzzle().Board;
  form->Button1->click();
  EXPECT_EQ(StartTime, GameInstant(std::chrono::milliseconds(9000)));
  EXPECT_TRUE(GameRunning);
  EXPECT_FALSE(puzzle().IsSolved());
  EXPECT_NE(puzzle().Board, first);  // the random source carries on: a different shuffle
  EXPECT_EQ(CueNames(), (std::vector<std::string>{"WINWAVE", "M2WAVE", "M2WAVE"}));
}

TEST_F(GameFlow, EndPlaysItsCueThenCloses) {
  bool visibleWhileCuePlayed = false;
  sound.OnPlay([&](const RecordedCue&) { visibleWhileCuePlayed = form->isVisible(); });
  sound.Clear();
  form->Button2->click();
  ASSERT_EQ(CueNames(), std::vector<std::string>{"M0WAVE"});
  EXPECT_EQ(sound.Plays()[0].mode, SND_SYNC);
  EXPECT_TRUE(visibleWhileCuePlayed);
  EXPECT_FALSE(form->isVisible());
}

// Focus starts on "Start", Tab and Shift+Tab move it, Enter and Space press; the board takes none.
TEST_F(GameFlow, KeyboardWorksTheButtonsOnly) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), form->Button1);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->Button2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the panel and board take no focus
  EXPECT_EQ(QApplication::focusWidget(), form->Button1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form->Button2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form->Button1);

  sound.Clear();
  QTest::keyClick(form->Button1, Qt::Key_Return);
  EXPECT_TRUE(GameRunning);
  QTest::keyClick(form->Button1, Qt::Key_Space);
  QTest::keyClick(form->Button1, Qt::Key_Enter);
  EXPECT_EQ(CueNames(), (std::vector<std::string>{"M2WAVE", "M2WAVE", "M2WAVE"}));

  // Arrow keys and Enter never reach the board.
  const Grid before = puzzle().Board;
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
    QTest::keyClick(QApplication::focusWidget(), key);
  EXPECT_EQ(puzzle().Board, before);
  EXPECT_EQ(image().focusPolicy(), Qt::NoFocus);
}

TEST_F(GameFlow, WindowLayout) {
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_EQ(form->windowTitle(), "Tilemoor");
  EXPECT_EQ(image().geometry(), QRect(0, 0, 400, 400));
  EXPECT_EQ(form->Button1->geometry(), QRect(0, 396, 76, 25));
  EXPECT_EQ(form->Button2->geometry(), QRect(320, 396, 76, 25));
  EXPECT_EQ(form->Panel1->geometry(), QRect(76, 396, 245, 25));
  EXPECT_EQ(form->Button1->text(), "Start");
  EXPECT_EQ(form->Button2->text(), "End");
  EXPECT_TRUE(form->Panel1->Caption().contains("2.5.0"));
  // The buttons and the panel lie over the picture's hidden strip.
  EXPECT_EQ(form->childAt(50, 398), form->Button1);
  EXPECT_EQ(form->childAt(200, 398), form->Panel1);
  // The window's Japanese Gothic face, 12 pixels high, resolves to IPA P Gothic; the controls take it.
  EXPECT_EQ(QFontInfo(form->font()).family(), "IPAPGothic");
  EXPECT_EQ(QFontInfo(form->font()).pixelSize(), 12);
  EXPECT_EQ(form->Button1->font(), form->font());
  EXPECT_EQ(form->Panel1->font(), form->font());
}

}  // namespace
}  // namespace tilemoor
