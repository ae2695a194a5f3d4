#include "Unit1.h"

#include <QStringList>
#include <utility>

#include "BoardLayout.h"
#include "Version.h"

namespace tilemoor {

TForm1* Form1 = nullptr;
std::int32_t MouseX = 0;
std::int32_t MouseY = 0;
bool GameRunning = false;
GameInstant StartTime;
GameInstant EndTime;

namespace {

// The window's layout: geometry in pixels at 96 dpi.
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 25;
constexpr int kEndLeft = 320;
constexpr const char* kFormFace = "ＭＳ Ｐゴシック";
constexpr int kFormFontHeight = -12;

// Where the blank is, as a column and a row.
QPoint BlankCell(const Grid& board) {
  for (int row = 1; row <= kBoardSide; ++row)
    for (int col = 1; col <= kBoardSide; ++col)
      if (board(col, row) == kBlank) return {col, row};
  return {kBoardSide, kBoardSide};
}

}  // namespace

TForm1::TForm1(CueOutput& sound, GameClock& clock, RandomSource& random)
    : TForm(QStringLiteral("Tilemoor")),
      Action1(ActionList1.Add(QStringLiteral("Action1"))),
      Image1(new TImage(this, 0, 0, kBoardPictureSide, kBoardPictureSide)),
      Action2(ActionList1.Add(QStringLiteral("Action2"))),
      Action3(ActionList1.Add(QStringLiteral("Action3"))),
      Button1(new TButton(this, QStringLiteral("Start"), 0, kVisibleBoardSide, kButtonWidth, kButtonHeight)),
      Button2(new TButton(this, QStringLiteral("End"), kEndLeft, kVisibleBoardSide, kButtonWidth, kButtonHeight)),
      Panel1(new TPanel(this, QStringLiteral("Tilemoor Ver %1").arg(QLatin1String(kVersionText)),
                        kButtonWidth, kVisibleBoardSide, kEndLeft - kButtonWidth + 1, kButtonHeight)),
      Action4(ActionList1.Add(QStringLiteral("Action4"))),
      sound_(sound),
      clock_(clock),
      random_(random),
      puzzle_(random_, [this] { DisableBoardInput(); }),
      board_(puzzle_, [this]() -> TCanvas& { return Image1->Canvas(); }),
      celebration_(sound_, [this] { return ClientWidth(); }) {
  SetFont(QString::fromUtf8(kFormFace), kFormFontHeight);
  SetTabOrder({Button1, Image1, Button2});  // the board takes the focus only for assistive technology

  OnCreate = [this] { FormCreate(); };
  Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
  Image1->OnClick = [this] { Image1Click(); };
  Button1->OnClick = [this] { Button1Click(); };
  Button2->OnClick = [this] { Button2Click(); };
  Action1.OnExecute = [this] { Action1Execute(); };
  Action3.OnExecute = [this] { Action3Execute(); };
  Action4.OnExecute = [this] { Action4Execute(); };

  DescribeAsAccessibleGrid(Image1, BoardForScreenReaders());
  DescribeAccessibleStatus(this, [this] { return GameStatus(); });
}

void TForm1::FormCreate() {
  SetClientWidth(kVisibleBoardSide);
  SetClientHeight(Button1->height() + kVisibleBoardSide);
  random_.SeedFromClock();
  puzzle_.ResetBoard();
  Action1.Execute();  // the goals are not loaded yet: the opening board shows in colour
  GameRunning = false;
  PlaySoundResource("winwave", SND_ASYNC);
  Action4.Execute();
}

void TForm1::Image1MouseMove(int X, int Y) {
  MouseX = X;
  MouseY = Y;
}

void TForm1::Image1Click() {
  if (puzzle_.IsSolved()) return;
  const std::int32_t col = MouseX / kCellPitch + 1;
  const std::int32_t row = MouseY / kCellPitch + 1;
  if (!IsOnBoard(col, row)) return;
  if (!puzzle_.CanSlide(col, row)) return;
  news_ = SlideNews(col, row);
  puzzle_.SlideTiles(col, row, puzzle_.BlankCol(), puzzle_.BlankRow());
  Action1.Execute();
  PlaySoundResource("Blackwave", SND_ASYNC);
}

void TForm1::Action3Execute() { puzzle_.Shuffle(); }

void TForm1::Action1Execute() {
  markerShown_ = RedrawBoard();
  if (markerShown_ && GameRunning) {
    EndTime = clock_.Now();
    Celebrate(Image1->Canvas(), kVisibleBoardSide);
    GameRunning = false;
    news_ += QLatin1Char(' ') + GameStatus();
  }
  AnnounceAccessibleGridChanges(Image1);
  AnnounceToScreenReaders(this, std::exchange(news_, QString()).trimmed());
}

void TForm1::Button1Click() {
  PlaySoundResource("m2wave", SND_ASYNC);
  puzzle_.ResetBoard();
  GameRunning = true;
  puzzle_.IsSolved();  // puts the blank's cell on the reset board's blank
  Action3.Execute();
  Image1->SetEnabled(true);  // a shuffle slide through a goal has disabled it
  news_ = ShuffledNews();
  Action1.Execute();
  StartTime = clock_.Now();
}

void TForm1::Button2Click() {
  PlaySoundResource("m0wave", SND_SYNC);
  Close();
}

void TForm1::Action4Execute() { puzzle_.LoadGoalPatterns(); }

void TForm1::Celebrate(TCanvas& canvas, int size) {
  celebratedTime_ = FormatElapsed(ElapsedBetween(StartTime, EndTime));
  celebration_.Celebrate(canvas, size, celebratedTime_);
}

// The board for a screen reader: a 4 x 4 table whose cells sit on the squares of the picture.
// Pressing a cell is the pointer moving to its centre and a click, so it goes through
// Image1MouseMove and Image1Click like the mouse, and a disabled board ignores it.
AccessibleGrid TForm1::BoardForScreenReaders() {
  return {
      .name = QStringLiteral("Board"),
      .columns = kBoardSide,
      .rows = kBoardSide,
      .cellName = [this](int col, int row) { return SpokenCell(col, row); },
      .cellRect = [](int col, int row) { return QRect(SquareLeft(col), SquareTop(row), kSquareSide, kSquareSide); },
      .description = [this] { return SpokenGameState(); },
      .cursorStart = [this] { return BlankCell(puzzle_.Board); },
  };
}

// What the cell shows, where: "7, row 2, column 3"; the blank is "blank", or "*" once a redraw
// has marked it on a solved board.
QString TForm1::SpokenCell(int col, int row) const {
  const TileNumber value = puzzle_.Board(col, row);
  const QString shown = value != kBlank ? QString::number(value)
                        : markerShown_  ? QStringLiteral("*")
                                        : QStringLiteral("blank");
  return QStringLiteral("%1, row %2, column %3").arg(shown).arg(row).arg(col);
}

QString TForm1::SpokenGameState() const {
  if (GameRunning) return GameStatus() + QStringLiteral(": press a tile in the blank's row or column to slide it.");
  if (celebratedTime_.empty()) return GameStatus() + QStringLiteral(": press Start to shuffle the board.");
  return GameStatus();
}

// The game's state in a few words, for a screen reader's status command: "Playing",
// "Completed. Time: 0:01:23" with the celebration's time, or "Not started".
QString TForm1::GameStatus() const {
  if (GameRunning) return QStringLiteral("Playing");
  if (celebratedTime_.empty()) return QStringLiteral("Not started");
  return QStringLiteral("Completed. ") + TimeLine(celebratedTime_);
}

QString TForm1::ShuffledNews() const {
  const QPoint blank = BlankCell(puzzle_.Board);
  return QStringLiteral("Shuffled. The blank is at row %1, column %2.").arg(blank.y()).arg(blank.x());
}

// Which tiles the press on (col, row) is about to slide, nearest the blank first, and which
// way: "7 and 8 slid left."
QString TForm1::SlideNews(int col, int row) const {
  const QPoint blank = BlankCell(puzzle_.Board);
  const int dc = col > blank.x() ? 1 : col < blank.x() ? -1 : 0;
  const int dr = row > blank.y() ? 1 : row < blank.y() ? -1 : 0;
  QStringList tiles;
  for (int c = blank.x() + dc, r = blank.y() + dr;; c += dc, r += dr) {
    tiles << QString::number(puzzle_.Board(c, r));
    if (c == col && r == row) break;
  }
  const QString way = dc > 0 ? QStringLiteral("left") : dc < 0 ? QStringLiteral("right")
                    : dr > 0 ? QStringLiteral("up") : QStringLiteral("down");
  const QString last = tiles.takeLast();
  const QString moved = tiles.isEmpty() ? last : tiles.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  return QStringLiteral("%1 slid %2.").arg(moved, way);
}

}  // namespace tilemoor
