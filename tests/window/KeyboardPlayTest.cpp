// The board played from the keyboard while a screen reader runs: its place in the tab chain, the
// cell cursor, pressing, the focus frame and what screen readers are told; and the board left
// alone while the accessibility bus is merely on.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <functional>
#include <vector>

#include "AssistiveTechnology.h"
#include "FormFixture.h"

namespace tilemoor {
namespace {

using testing::FormFixture;

// What screen readers were told, as they would read it at that moment.
struct Told {
  QAccessible::Event type;
  QAccessible::Role role;
  QString name;
};
std::vector<Told>* told = nullptr;

void RecordTold(QAccessibleEvent* event) {
  QAccessibleInterface* target = event->accessibleInterface();
  if (told && target) told->push_back({event->type(), target->role(), target->text(QAccessible::Name)});
}

// The window in front, with the focus on "Start" as the game opens.
void ActivateWithFocusOnStart(TForm1* form) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  ASSERT_EQ(QApplication::focusWidget(), form->Button1);
}

class KeyboardPlay : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    told = &heard;
    QAccessible::installUpdateHandler(RecordTold);
    testing::SetScreenReaderRunning(true);
    ActivateWithFocusOnStart(form.get());
  }
  void TearDown() override {
    testing::SetAssistiveTechnologyRunning(false);
    QAccessible::installUpdateHandler(nullptr);
    told = nullptr;
    FormFixture::TearDown();
  }

  // Keys go where the player's keyboard would send them: to the control with the focus.
  void Type(std::initializer_list<Qt::Key> keys) {
    for (Qt::Key key : keys) {
      QTest::keyClick(QApplication::focusWidget(), key);
      QCoreApplication::processEvents();  // screen readers hear of the cursor's cell just after
    }
  }
  // Tab from "Start" to the board, with what screen readers were told so far forgotten.
  void FocusBoardFromStart() {
    form->Button1->setFocus(Qt::TabFocusReason);
    Type({Qt::Key_Tab});
    ASSERT_EQ(QApplication::focusWidget(), &image());
  }

  // The names of the objects screen readers were told took the focus, and the news they were given.
  QStringList FocusedNames() const { return NamesOf(QAccessible::Focus, QAccessible::Cell); }
  QStringList News() const { return NamesOf(QAccessible::ObjectShow, QAccessible::Notification); }
  QStringList NamesOf(QAccessible::Event type, QAccessible::Role role) const {
    QStringList names;
    for (const Told& t : heard)
      if (t.type == type && t.role == role) names << t.name;
    return names;
  }
  QString Status() {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    for (int i = 0; i < window->childCount(); ++i)
      if (window->child(i)->role() == QAccessible::StatusBar) return window->child(i)->text(QAccessible::Name);
    return "(no status line)";
  }

  static QRect Square(int c, int r) { return {SquareLeft(c), SquareTop(r), kSquareSide, kSquareSide}; }

  std::vector<Told> heard;
};

TEST_F(KeyboardPlay, BoardIsATabStopBetweenStartAndEnd) {
  Type({Qt::Key_Tab});
  EXPECT_EQ(QApplication::focusWidget(), &image());
  Type({Qt::Key_Tab});
  EXPECT_EQ(QApplication::focusWidget(), form->Button2);
  Type({Qt::Key_Backtab});
  EXPECT_EQ(QApplication::focusWidget(), &image());
  Type({Qt::Key_Backtab});
  EXPECT_EQ(QApplication::focusWidget(), form->Button1);
  // Each time the board took the focus, the cursor was on the blank.
  EXPECT_EQ(FocusedNames(), (QStringList{"blank, row 4, column 4", "blank, row 4, column 4"}));
}

TEST_F(KeyboardPlay, ArrowsMoveTheCursorUpToTheEdges) {
  StartKnownGame();  // the blank at (2, 2)
  struct Case {
    std::initializer_list<Qt::Key> keys;
    int c, r;
    QStringList said;  // the cells screen readers hear of after the blank's
  };
  const Case cases[] = {
      {{Qt::Key_Left}, 1, 2, {"5, row 2, column 1"}},
      {{Qt::Key_Left, Qt::Key_Left}, 1, 2, {"5, row 2, column 1"}},
      {{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, 2, 1, {"2, row 1, column 2"}},
      {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, 4, 2, {"7, row 2, column 3", "8, row 2, column 4"}},
      {{Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down},
       3,
       4,
       {"10, row 3, column 2", "11, row 3, column 3", "15, row 4, column 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "to " << c.c << ", " << c.r);
    FocusBoardFromStart();
    heard.clear();
    Type(c.keys);
    EXPECT_EQ(FocusedNames(), c.said);
    EXPECT_EQ(image().FocusFrame(), Square(c.c, c.r));
  }
  EXPECT_EQ(puzzle().Board(2, 2), kBlank);  // moving the cursor moves no tile
  EXPECT_TRUE(CueNames().empty());
}

TEST_F(KeyboardPlay, EnterAndSpacePressTheCursorCellLikeAClick) {
  const std::pair<Qt::Key, const char*> presses[] = {
      {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Space, "Space"}};
  for (const auto& [press, keyName] : presses) {
    SCOPED_TRACE(keyName);
    StartKnownGame();
    FocusBoardFromStart();
    Type({Qt::Key_Right, Qt::Key_Right, press});  // two cells right of the blank: 7 and 8 slide left
    EXPECT_EQ(MouseX, SquareLeft(4) + 48);
    EXPECT_EQ(MouseY, SquareTop(2) + 48);
    EXPECT_EQ(puzzle().Board(2, 2), 7);
    EXPECT_EQ(puzzle().Board(3, 2), 8);
    EXPECT_EQ(puzzle().Board(4, 2), kBlank);
    EXPECT_FALSE(HasInk(4, 2));  // redrawn
    EXPECT_EQ(CueNames(), std::vector<std::string>{"BLACKWAVE"});
    EXPECT_EQ(QApplication::focusWidget(), &image());
    EXPECT_EQ(image().FocusFrame(), Square(4, 2));  // the cursor stays, now on the blank
  }
}

TEST_F(KeyboardPlay, IgnoredPressesChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::initializer_list<Qt::Key> keys;  // from the blank, to the cell pressed
  };
  const Case cases[] = {
      {"before Start", [] {}, {Qt::Key_Up}},
      {"on the blank", [this] { StartKnownGame(); }, {}},
      {"off the blank's row and column", [this] { StartKnownGame(); }, {Qt::Key_Right, Qt::Key_Down}},
      {"on a disabled board mid-game",
       [this] {
         StartKnownGame();
         image().SetEnabled(false);
       },
       {Qt::Key_Right}},
      {"on a completed board",
       [this] {
         StartKnownGame();
         SetNearlySolved();
         ClickCell(4, 4);
         ASSERT_FALSE(image().Enabled());
       },
       {Qt::Key_Up}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeForm(sound);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    c.setUp();
    sound.Clear();
    const Grid before = puzzle().Board;
    FocusBoardFromStart();
    Type(c.keys);
    heard.clear();
    Type({Qt::Key_Return});
    EXPECT_EQ(puzzle().Board, before);
    EXPECT_TRUE(CueNames().empty());
    EXPECT_TRUE(News().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), &image());
  }
}

TEST_F(KeyboardPlay, EveryChangeIsNews) {
  form->Button1->click();
  const Cell blank = BlankCell(puzzle().Board);
  EXPECT_EQ(News(),
            QStringList{QStringLiteral("Shuffled. The blank is at row %1, column %2.").arg(blank.row).arg(blank.col)});
  EXPECT_EQ(Status(), "Playing");

  // From the known board, the blank at (2, 2): one tile, two and three, each way.
  clock.Queue(std::chrono::milliseconds(10'000));
  StartKnownGame();
  heard.clear();
  const std::pair<QPoint, QString> presses[] = {
      {{1, 2}, "5 slid right."},          // the blank goes to (1, 2)
      {{4, 2}, "5, 7 and 8 slid left."},  // to (4, 2)
      {{4, 4}, "12 and 6 slid up."},      // to (4, 4)
      {{4, 3}, "6 slid down."},           // to (4, 3)
  };
  QStringList expected;
  for (const auto& [cell, news] : presses) {
    ClickCell(cell.x(), cell.y());
    expected << news;
  }
  EXPECT_EQ(News(), expected);
  EXPECT_EQ(Status(), "Playing");

  // The winning move, 83.4 s after Start, says the time as the celebration shows it.
  SetNearlySolved();  // the blank at (4, 3), 12 below it
  heard.clear();
  clock.Queue(std::chrono::milliseconds(93'400));
  FocusBoardFromStart();
  Type({Qt::Key_Down, Qt::Key_Return});
  EXPECT_EQ(News(), QStringList{"12 slid up. Completed. Time: 0:01:23"});
  EXPECT_EQ(Status(), "Completed. Time: 0:01:23");
  EXPECT_EQ(QApplication::focusWidget(), &image());  // the finished board keeps the focus
}

TEST_F(KeyboardPlay, FocusFrameIsDrawnOverThePictureOnlyWhileTheBoardHasFocus) {
  StartKnownGame();
  auto shown = [this] { return image().grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const QImage board = picture().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown(), board);

  FocusBoardFromStart();
  Type({Qt::Key_Right});  // the cursor on 7, at (3, 2)
  const QImage framed = shown();
  const QRect square = Square(3, 2);
  bool white = false, black = false;
  for (int y = 0; y < board.height(); ++y) {
    for (int x = 0; x < board.width(); ++x) {
      if (!square.contains(x, y)) {
        ASSERT_EQ(framed.pixel(x, y), board.pixel(x, y)) << x << ", " << y;
        continue;
      }
      white |= framed.pixel(x, y) == qRgb(255, 255, 255);
      black |= x > square.left() + 2 && framed.pixel(x, y) == qRgb(0, 0, 0) && board.pixel(x, y) != qRgb(0, 0, 0);
    }
  }
  EXPECT_TRUE(white);
  EXPECT_NE(framed.pixel(square.topLeft()), board.pixel(square.topLeft()));
  EXPECT_NE(framed.pixel(square.bottomRight()), board.pixel(square.bottomRight()));
  EXPECT_EQ(picture().convertToFormat(QImage::Format_RGB32), board);  // drawn over the picture, not in it

  Type({Qt::Key_Tab});
  EXPECT_EQ(shown(), board);
}

TEST_F(KeyboardPlay, BoardLeavesTheTabChainWhenTheScreenReaderStops) {
  const std::pair<const char*, std::function<void()>> stops[] = {
      {"the bus switched off", [] { testing::SetAssistiveTechnologyRunning(false); }},
      {"the screen reader gone, the bus still on", [] { testing::SetRegisteredEvents(testing::kNameReaderEvents); }},
  };
  for (const auto& [what, stop] : stops) {
    SCOPED_TRACE(what);
    testing::SetScreenReaderRunning(true);
    FocusBoardFromStart();
    stop();
    EXPECT_EQ(QApplication::focusWidget(), form->Button2);
    EXPECT_EQ(image().focusPolicy(), Qt::NoFocus);
    Type({Qt::Key_Tab});
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    Type({Qt::Key_Tab});
    EXPECT_EQ(QApplication::focusWidget(), form->Button2);
  }
}

TEST_F(KeyboardPlay, BoardJoinsTheTabChainWhenAScreenReaderStartsLater) {
  testing::SetRegisteredEvents({});
  form->Button1->setFocus(Qt::TabFocusReason);
  Type({Qt::Key_Tab});
  ASSERT_EQ(QApplication::focusWidget(), form->Button2);
  testing::SetRegisteredEvents(testing::kOrcaEvents);
  Type({Qt::Key_Backtab});
  EXPECT_EQ(QApplication::focusWidget(), &image());
}

// The accessibility bus switched on without a screen reader (another program asked for it): the
// game is the one a player without a screen reader knows, key for key and pixel for pixel.
class BusWithoutScreenReader : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    testing::SetAssistiveTechnologyRunning(true);
    ActivateWithFocusOnStart(form.get());
  }
  void TearDown() override {
    testing::SetAssistiveTechnologyRunning(false);
    FormFixture::TearDown();
  }
  QImage Shown() { return image().grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(BusWithoutScreenReader, TabGoesFromStartToEndAndTheBoardStaysAsDrawn) {
  const std::pair<const char*, QStringList> listeners[] = {
      {"nobody listens", {}},
      {"a program reads names", testing::kNameReaderEvents},
  };
  StartKnownGame();
  for (const auto& [who, events] : listeners) {
    SCOPED_TRACE(who);
    testing::SetRegisteredEvents(events);
    form->Button1->setFocus(Qt::TabFocusReason);
    const QImage before = Shown();
    const Grid board = puzzle().Board;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Button2);
    EXPECT_EQ(image().focusPolicy(), Qt::NoFocus);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(&image(), key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(puzzle().Board, board);
  }
}

}  // namespace
}  // namespace tilemoor
