// What a screen reader finds in the real window, and what pressing a cell through it does.
#include <QAccessible>
#include <functional>
#include <map>

#include "Bitmap.h"
#include "FormFixture.h"
#include "Version.h"

namespace tilemoor {
namespace {

using testing::FormFixture;

class ScreenReader : public FormFixture {
 protected:
  QAccessibleInterface* Window() { return QAccessible::queryAccessibleInterface(form.get()); }
  QAccessibleInterface* Board() { return QAccessible::queryAccessibleInterface(&image()); }
  QAccessibleInterface* Cell(int c, int r) { return Board()->tableInterface()->cellAt(r - 1, c - 1); }
  QString NameOf(int c, int r) { return Cell(c, r)->text(QAccessible::Name); }
  QString Description() { return Board()->text(QAccessible::Description); }
  void Press(int c, int r) { Cell(c, r)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); }

  // What the cells of the board say, as the puzzle holds it: "7, row 2, column 3".
  QString Expected(int c, int r, const char* blank = "blank") {
    const TileNumber v = puzzle().Board(c, r);
    const QString shown = v == kBlank ? QString::fromLatin1(blank) : QString::number(v);
    return QStringLiteral("%1, row %2, column %3").arg(shown).arg(r).arg(c);
  }
  void ExpectCellsNameTheBoard(const char* blank = "blank") {
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 4; ++c) EXPECT_EQ(NameOf(c, r), Expected(c, r, blank)) << c << ", " << r;
  }

  // Counts the drawing operations on the board picture from now on.
  int& CountPictureChanges() {
    auto& bitmap = const_cast<TBitmap&>(*image().Picture());
    bitmap.OnChange = [this, show = bitmap.OnChange] {
      ++pictureChanges;
      show();
    };
    return pictureChanges;
  }
  int pictureChanges = 0;
};

TEST_F(ScreenReader, WindowIsAFrameWithBoardTable) {
  QAccessibleInterface* window = Window();
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Tilemoor");

  std::map<QAccessible::Role, QStringList> children;
  for (int i = 0; i < window->childCount(); ++i)
    children[window->child(i)->role()] << window->child(i)->text(QAccessible::Name);
  EXPECT_EQ(children[QAccessible::PushButton], (QStringList{"Start", "End"}));
  EXPECT_EQ(children[QAccessible::StaticText], QStringList{QStringLiteral("Tilemoor Ver ") + kVersionText});
  EXPECT_EQ(children[QAccessible::Table], QStringList{"Board"});
  // The state for a screen reader's status command, which draws nothing, and the news line.
  EXPECT_EQ(children[QAccessible::StatusBar], QStringList{"Not started"});
  EXPECT_EQ(children[QAccessible::Notification], QStringList{""});

  QAccessibleInterface* board = Board();
  EXPECT_EQ(board->parent(), window);
  ASSERT_NE(board->tableInterface(), nullptr);
  EXPECT_EQ(board->tableInterface()->rowCount(), 4);
  EXPECT_EQ(board->tableInterface()->columnCount(), 4);
  ASSERT_EQ(board->childCount(), 16);
  // The visible part of the picture: four squares and three gaps each way.
  EXPECT_EQ(board->rect(), QRect(image().mapToGlobal(QPoint(0, 0)), QSize(396, 396)));
}

TEST_F(ScreenReader, CellsSitOnTheirSquares) {
  QAccessibleInterface* board = Board();
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) {
      SCOPED_TRACE(::testing::Message() << "cell " << c << ", " << r);
      QAccessibleInterface* cell = Cell(c, r);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->role(), QAccessible::Cell);
      EXPECT_EQ(board->child((r - 1) * 4 + c - 1), cell);
      EXPECT_EQ(board->indexOfChild(cell), (r - 1) * 4 + c - 1);
      EXPECT_EQ(cell->parent(), board);
      EXPECT_EQ(cell->tableCellInterface()->rowIndex(), r - 1);
      EXPECT_EQ(cell->tableCellInterface()->columnIndex(), c - 1);
      const QRect square(image().mapToGlobal(QPoint(SquareLeft(c), SquareTop(r))), QSize(96, 96));
      EXPECT_EQ(cell->rect(), square);
      EXPECT_EQ(board->childAt(square.center().x(), square.center().y()), cell);
      EXPECT_EQ(cell->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
      EXPECT_TRUE(cell->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()).isEmpty());
    }
  }
  // A gap belongs to no cell.
  const QPoint gap = image().mapToGlobal(QPoint(98, 50));
  EXPECT_EQ(board->childAt(gap.x(), gap.y()), nullptr);
}

TEST_F(ScreenReader, CellsFollowTheGame) {
  // Opening: the ordered board, drawn without the marker.
  ExpectCellsNameTheBoard();
  EXPECT_EQ(NameOf(4, 4), "blank, row 4, column 4");
  EXPECT_EQ(Description(), "Not started: press Start to shuffle the board.");

  clock.Queue(std::chrono::milliseconds(10'000));
  form->Button1->click();
  ExpectCellsNameTheBoard();
  EXPECT_EQ(Description(), "Playing: press a tile in the blank's row or column to slide it.");

  // The winning move, 83.4 s after Start: the marker on the blank, the celebration's time.
  SetNearlySolved();
  clock.Queue(std::chrono::milliseconds(93'400));
  Press(4, 4);
  ASSERT_FALSE(GameRunning);
  ExpectCellsNameTheBoard("*");
  EXPECT_EQ(NameOf(4, 4), "*, row 4, column 4");
  EXPECT_EQ(Description(), "Completed. Time: 0:01:23");
  EXPECT_TRUE(Cell(1, 1)->state().disabled);
  EXPECT_TRUE(Board()->state().disabled);

  // A new game drops the marker and the time.
  form->Button1->click();
  ExpectCellsNameTheBoard();
  EXPECT_FALSE(Cell(1, 1)->state().disabled);
  EXPECT_FALSE(Board()->state().disabled);
  EXPECT_TRUE(Description().startsWith("Playing"));
}

TEST_F(ScreenReader, PressingACellClicksIt) {
  StartKnownGame();
  // The pointer was last reported over (2, 1), itself a movable cell: had the click come before
  // the move, tile 2 would slide instead.
  MovePointer(CellCentre(2, 1));
  Press(4, 2);  // two cells right of the blank: 7 and 8 slide left
  EXPECT_EQ(MouseX, SquareLeft(4) + 48);
  EXPECT_EQ(MouseY, SquareTop(2) + 48);
  EXPECT_EQ(puzzle().Board(2, 1), 2);
  EXPECT_EQ(puzzle().Board(2, 2), 7);
  EXPECT_EQ(puzzle().Board(3, 2), 8);
  EXPECT_EQ(puzzle().Board(4, 2), kBlank);
  EXPECT_FALSE(HasInk(4, 2));  // redrawn
  EXPECT_EQ(CueNames(), std::vector<std::string>{"BLACKWAVE"});
  ExpectCellsNameTheBoard();
}

TEST_F(ScreenReader, IgnoredPressesChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    int c, r;
    bool pointerMoves;  // a disabled board does not even see the movement
  };
  const Case cases[] = {
      {"before Start", [] {}, 4, 3, true},
      {"on the blank", [this] { StartKnownGame(); }, 2, 2, true},
      {"off the blank's row and column", [this] { StartKnownGame(); }, 3, 3, true},
      {"on a disabled board mid-game",
       [this] {
         StartKnownGame();
         image().SetEnabled(false);
       },
       2, 1, false},
      {"after a win",
       [this] {
         form->Button1->click();
         SetNearlySolved();
         Press(4, 4);
         sound.Clear();
       },
       4, 3, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MakeForm(sound);
    sound.Clear();
    k.setUp();
    MovePointer({5, 5});
    const Grid before = puzzle().Board;
    const QImage pictureBefore = picture().copy();
    const QString descriptionBefore = Description();
    Press(k.c, k.r);
    EXPECT_EQ(puzzle().Board, before);
    EXPECT_EQ(picture(), pictureBefore);
    EXPECT_EQ(Description(), descriptionBefore);
    EXPECT_TRUE(sound.Plays().empty());
    EXPECT_EQ(MouseX == SquareLeft(k.c) + 48 && MouseY == SquareTop(k.r) + 48, k.pointerMoves);
  }
}

TEST_F(ScreenReader, ReadingDrawsNothing) {
  StartKnownGame();
  int& changes = CountPictureChanges();
  Press(4, 2);
  const int oneMove = changes;
  ASSERT_GT(oneMove, 0);
  // The move drew exactly what a redraw draws, no more.
  changes = 0;
  form->Action1Execute();
  EXPECT_EQ(changes, oneMove);

  // Reading everything a screen reader reads, and announcing a changed board, draws nothing.
  const qint64 pictureKey = picture().cacheKey();
  changes = 0;
  std::swap(puzzle().Board(1, 1), puzzle().Board(1, 2));
  AnnounceAccessibleGridChanges(&image());
  for (int i = 0; i < Board()->childCount(); ++i) {
    Board()->child(i)->text(QAccessible::Name);
    Board()->child(i)->rect();
  }
  Board()->text(QAccessible::Description);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(picture().cacheKey(), pictureKey);
}

}  // namespace
}  // namespace tilemoor
