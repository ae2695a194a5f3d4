// What a player or the system can throw at the game beyond ordinary play: "Start" pressed over
// and over, "End" while a cue sounds, no audio device or one lost mid-game, and no Japanese face.
//
// This program runs with a fontconfig setup that hides every Japanese face
// (without-japanese-faces.conf), as on a system that has none: every test here plays without it.
// It is chosen before main(), so before the application and its font database exist.

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AudioCueOutput.h"
#include "Bitmap.h"
#include "FontFaces.h"
#include "FormFixture.h"
#include "OutputStatusPrinting.h"

namespace tilemoor {
namespace {

using SteadyClock = std::chrono::steady_clock;

[[maybe_unused]] const bool kJapaneseFacesHidden = setenv("FONTCONFIG_FILE", TILEMOOR_FONTS_WITHOUT_JAPANESE, 1) == 0;

// Sets an environment variable until the end of the scope, then puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

using namespace tilemoor::testing;

// FormFixture's window; a test may make it again on a cue output of its own.
class EdgeInput : public FormFixture {
 protected:
  void TearDown() override {
    form.reset();  // before the output it plays on
    output_.reset();
    FormFixture::TearDown();
  }

  template <class Output>
  Output& UseOutput(std::unique_ptr<Output> output) {
    Output& ref = *output;
    form.reset();  // before the output it plays on
    output_ = std::move(output);
    MakeForm(ref);
    return ref;
  }

  bool Solved() {
    Puzzle probe = puzzle();  // leaves the game's own blank cell as the game left it
    return probe.IsSolved();
  }

  // Clicks the tile beside the blank in its row; returns whether the board changed.
  bool MoveATile() {
    const auto [bc, br] = BlankCell(puzzle().Board);
    const Grid before = puzzle().Board;
    ClickCell(bc == 1 ? 2 : bc - 1, br);
    return puzzle().Board != before;
  }

  // Start, a move, then a win from one slide short of row order.
  void PlayAGameToItsWin() {
    form->Button1->click();
    ASSERT_TRUE(GameRunning);
    EXPECT_TRUE(MoveATile());
    SetNearlySolved();
    ClickCell(4, 4);
    ExpectCompleted();
  }

  void ExpectCompleted() {
    EXPECT_EQ(puzzle().Board, RowOrder());
    EXPECT_FALSE(GameRunning);
    EXPECT_FALSE(image().Enabled());
    EXPECT_TRUE(HasInkOf(4, 4, kSolvedTextColor));  // the marker
    // The ring's first point lies in a gap; drawn, it is a shade of fuchsia (red and blue full).
    EXPECT_EQ(PixelAt(76, 198) & 0xFF00FF, 0xFF00FFu);
  }

  std::vector<std::string> CueNamesFrom(std::size_t first) {
    std::vector<std::string> names = CueNames();
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(first));
    return names;
  }

 private:
  std::unique_ptr<CueOutput> output_;
};

// Every press of "Start", however quick after the one before and however it comes, starts a
// fresh game: one m2wave, one clock reading, a shuffled board taking clicks.
TEST_F(EdgeInput, EveryStartPressStartsAFreshGame) {
  struct Press {
    const char* how;
    std::function<void()> press;
    int starts;
  };
  const QPoint onStart(38, 12);
  const std::vector<Press> presses = {
      {"a mouse click", [&] { QTest::mouseClick(form->Button1, Qt::LeftButton); }, 1},
      {"Space", [&] { QTest::keyClick(form->Button1, Qt::Key_Space); }, 1},
      {"Enter", [&] { QTest::keyClick(form->Button1, Qt::Key_Return); }, 1},
      // The second press of a double click presses the button again.
      {"a double click", [&] { DoubleClick(form->Button1, onStart); }, 2},
      {"a press released off the button",
       [&] {
         SendMouse(form->Button1, QEvent::MouseButtonPress, onStart);
         SendMouse(form->Button1, QEvent::MouseButtonRelease, QPoint(38, -200));
       },
       0},
  };
  for (int round = 0; round < 10; ++round) {
    for (const Press& press : presses) {
      SCOPED_TRACE(::testing::Message() << press.how << ", round " << round);
      const std::size_t cues = sound.Plays().size();
      const int readings = clock.readings;
      press.press();
      EXPECT_EQ(CueNamesFrom(cues), std::vector<std::string>(static_cast<std::size_t>(press.starts), "M2WAVE"));
      EXPECT_EQ(clock.readings - readings, press.starts);
      ASSERT_TRUE(GameRunning);
      ASSERT_TRUE(image().Enabled());
      ASSERT_FALSE(Solved());
    }
  }
  const std::size_t cues = sound.Plays().size();
  EXPECT_TRUE(MoveATile());
  EXPECT_EQ(CueNamesFrom(cues), std::vector<std::string>{"BLACKWAVE"});
}

// "End" while the opening cue still sounds: the opening cue stops where it stands, m0wave plays
// whole, and the window stays until it has.
TEST_F(EdgeInput, EndCutsOffTheSoundingCue) {
  auto& recorder = UseOutput(std::make_unique<RecordingCueOutput>(RecordingCueOutput::Timing::RealTime));
  bool visibleWhileM0Played = false;
  recorder.OnPlay([&](const RecordedCue& cue) { visibleWhileM0Played = cue.name == "M0WAVE" && form->isVisible(); });

  form->Button2->click();
  const auto returnedAt = SteadyClock::now();

  const auto& plays = recorder.Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].name, "WINWAVE");
  EXPECT_TRUE(plays[0].cutOff);
  EXPECT_EQ(plays[1].name, "M0WAVE");
  EXPECT_EQ(plays[1].mode, SND_SYNC);
  EXPECT_FALSE(plays[1].cutOff);
  EXPECT_GE(returnedAt - plays[1].playedAt, RecordingCueOutput::LengthOf(plays[1].samples));
  EXPECT_TRUE(visibleWhileM0Played);
  EXPECT_FALSE(form->isVisible());
}

// "End" pressed while the winning click holds the window for whitewave: it waits its turn, and the
// completed game is whole before m0wave plays and the window closes.
TEST_F(EdgeInput, EndDuringTheWinWaitsItsTurn) {
  auto& recorder = UseOutput(std::make_unique<RecordingCueOutput>(RecordingCueOutput::Timing::RealTime));
  form->Button1->click();
  SetNearlySolved();
  recorder.Clear();

  bool completedWhenM0Played = false;
  const QPoint onEnd(38, 12);
  recorder.OnPlay([&](const RecordedCue& cue) {
    if (cue.name == "WHITEWAVE") {
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const bool down = type == QEvent::MouseButtonPress;
        QCoreApplication::postEvent(form->Button2,
                                    new QMouseEvent(type, onEnd, form->Button2->mapToGlobal(onEnd), Qt::LeftButton,
                                                    down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
      }
    } else if (cue.name == "M0WAVE") {
      completedWhenM0Played = puzzle().Board == RowOrder() && !GameRunning && !image().Enabled();
    }
  });

  ClickCell(4, 4);
  EXPECT_TRUE(form->isVisible());  // the press waits in the queue
  QCoreApplication::sendPostedEvents();

  const auto& plays = recorder.Plays();
  std::vector<std::string> names;
  for (const RecordedCue& cue : plays) names.push_back(cue.name);
  ASSERT_EQ(names, (std::vector<std::string>{"WHITEWAVE", "BLACKWAVE", "M0WAVE"}));
  EXPECT_EQ(plays[0].mode, SND_SYNC);
  EXPECT_FALSE(plays[0].cutOff);
  EXPECT_EQ(plays[1].mode, SND_ASYNC);
  EXPECT_EQ(plays[2].mode, SND_SYNC);
  EXPECT_TRUE(completedWhenM0Played);
  EXPECT_FALSE(form->isVisible());
}

// No audio device at all: the real sound output stays silent and the game plays on to its end.
TEST_F(EdgeInput, PlaysSilentlyWithoutAudioDevice) {
  const ScopedEnvironment backend("TILEMOOR_AUDIO", "nonexistent");
  const auto& output = UseOutput(std::make_unique<AudioCueOutput>());

  PlayAGameToItsWin();
  form->Button1->click();
  EXPECT_TRUE(GameRunning);
  EXPECT_TRUE(MoveATile());
  form->Button2->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(output.State(), (AudioCueOutput::Status{AudioCueOutput::Device::Closed, AudioCueOutput::CueEnd::Silent}));
}

// The device goes away mid-game: a capture into /dev/full loses its device as soon as the first
// sample is due. The game plays on to its end. (How long the cues played to their end hold the
// window then is for the benchmarks to measure.)
TEST_F(EdgeInput, PlaysOnAfterLosingTheAudioDevice) {
  const ScopedEnvironment backend("TILEMOOR_AUDIO", "file:/dev/full");
  UseOutput(std::make_unique<AudioCueOutput>());
  form->Button1->click();
  EXPECT_TRUE(MoveATile());
  QTest::qWait(1000);  // the device is lost meanwhile

  EXPECT_TRUE(MoveATile());
  SetNearlySolved();
  ClickCell(4, 4);
  ExpectCompleted();

  form->Button1->click();
  EXPECT_TRUE(MoveATile());
  form->Button2->click();
  EXPECT_FALSE(form->isVisible());
}

// Without a Japanese face another face stands in for every name the game uses, and for a name no
// system has: a height of 70 still measures 70, and the numbers still draw inside their cell.
TEST_F(EdgeInput, NumbersDrawWithoutJapaneseFace) {
  ASSERT_TRUE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) << "a Japanese face is visible";
  EXPECT_NE(DefaultFaceName(), QStringLiteral("IPAPGothic"));

  const char* const faces[] = {"ＭＳ Ｐゴシック", "MS PGothic", "@ＭＳ Ｐゴシック", "No Such Face"};
  for (const char* face : faces) {
    SCOPED_TRACE(face);
    TBitmap picture(200, 100);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush.SetColor(clBlack);
    canvas.Pen.Color = clBlack;
    canvas.Rectangle(0, 0, 200, 100);
    canvas.Font.SetName(QString::fromUtf8(face));
    canvas.Font.SetHeight(kTileFontHeight);
    canvas.Font.SetColor(clLime);
    canvas.Brush.SetStyle(TBrushStyle::Clear);
    const QString digits = QStringLiteral("15");
    EXPECT_EQ(canvas.TextHeight(digits), kTileFontHeight);
    const int width = canvas.TextWidth(digits);
    EXPECT_GT(width, 0);
    canvas.TextOut(10, 10, digits);
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        if (canvas.Pixels(x, y) == clBlack) continue;
        const bool inCell = x >= 10 && x < 10 + width && y >= 10 && y < 10 + kTileFontHeight;
        ++(inCell ? inside : outside);
      }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  }
}

// ... and the board draws every number in its colour inside its square, and a won game still
// ends in the marker and the celebration.
TEST_F(EdgeInput, GameIsWonWithoutJapaneseFace) {
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 4; ++r) {
      SCOPED_TRACE(::testing::Message() << "cell (" << c << ", " << r << ")");
      const TileNumber tile = puzzle().Board(c, r);
      if (tile == kBlank) {
        EXPECT_FALSE(HasInk(c, r));
      } else {
        EXPECT_TRUE(HasInkOf(c, r, TileGroupColor(tile)));
      }
    }
  // The numbers stay inside their squares: the gaps and the border keep the board's grey.
  for (int i = 0; i < 400; ++i)
    for (int gap : {96, 196, 296, 396}) {
      ASSERT_EQ(PixelAt(gap, i), kBoardBackgroundColor) << "x " << gap << ", y " << i;
      ASSERT_EQ(PixelAt(i, gap), kBoardBackgroundColor) << "x " << i << ", y " << gap;
    }

  PlayAGameToItsWin();
}

}  // namespace
}  // namespace tilemoor
