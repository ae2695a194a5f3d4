#include "Narrator.h"

#include <QStringList>
#include <utility>

#include "BoardLayout.h"
#include "Celebration.h"

namespace tilemoor {

Narrator::Narrator(const Grid& board, const bool& running, TImage* picture, TForm* window)
    : board_(board), running_(running), picture_(picture), window_(window) {}

void Narrator::Describe() {
  DescribeAsAccessibleGrid(picture_, BoardTable());
  DescribeAccessibleStatus(window_, [this] { return GameStatus(); });
}

void Narrator::SlideComing(int col, int row) {
  const Cell blank = BlankCell(board_);
  const int dc = col > blank.col ? 1 : col < blank.col ? -1 : 0;
  const int dr = row > blank.row ? 1 : row < blank.row ? -1 : 0;
  QStringList tiles;
  for (int c = blank.col + dc, r = blank.row + dr;; c += dc, r += dr) {
    tiles << QString::number(board_(c, r));
    if (c == col && r == row) break;
  }
  const QString way = dc > 0   ? QStringLiteral("left")
                      : dc < 0 ? QStringLiteral("right")
                      : dr > 0 ? QStringLiteral("up")
                               : QStringLiteral("down");
  const QString last = tiles.takeLast();
  const QString moved = tiles.isEmpty() ? last : tiles.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  news_ = QStringLiteral("%1 slid %2.").arg(moved, way);
}

void Narrator::Shuffled() {
  const Cell blank = BlankCell(board_);
  news_ = QStringLiteral("Shuffled. The blank is at row %1, column %2.").arg(blank.row).arg(blank.col);
}

void Narrator::Redrawn(bool blankMarked, const std::optional<std::string>& completedIn) {
  markerShown_ = blankMarked;
  if (completedIn) {
    celebratedTime_ = *completedIn;
    news_ += QLatin1Char(' ') + GameStatus();
  }
  AnnounceAccessibleGridChanges(picture_);
  AnnounceToScreenReaders(window_, std::exchange(news_, QString()).trimmed());
}

// The board for a screen reader: a 4 x 4 table whose cells sit on the squares of the picture.
// Pressing a cell is the pointer moving to its centre and a click, so it goes through the
// picture's mouse handling like the mouse, and a disabled board ignores it.
AccessibleGrid Narrator::BoardTable() {
  return {
      .name = QStringLiteral("Board"),
      .columns = kBoardSide,
      .rows = kBoardSide,
      .cellName = [this](int col, int row) { return SpokenCell(col, row); },
      .cellRect = [](int col, int row) { return QRect(SquareLeft(col), SquareTop(row), kSquareSide, kSquareSide); },
      .description = [this] { return SpokenGameState(); },
      .cursorStart =
          [this] {
            const Cell blank = BlankCell(board_);
            return QPoint(blank.col, blank.row);
          },
  };
}

// What the cell shows, where: "7, row 2, column 3"; the blank is "blank", or "*" once a redraw
// has marked it on a solved board.
QString Narrator::SpokenCell(int col, int row) const {
  const TileNumber value = board_(col, row);
  const QString shown = value != kBlank ? QString::number(value)
                        : markerShown_  ? QStringLiteral("*")
                                        : QStringLiteral("blank");
  return QStringLiteral("%1, row %2, column %3").arg(shown).arg(row).arg(col);
}

QString Narrator::SpokenGameState() const {
  if (running_) return GameStatus() + QStringLiteral(": press a tile in the blank's row or column to slide it.");
  if (celebratedTime_.empty()) return GameStatus() + QStringLiteral(": press Start to shuffle the board.");
  return GameStatus();
}

// The game's state in a few words, for a screen reader's status command: "Playing",
// "Completed. Time: 0:01:23" with the celebration's time, or "Not started".
QString Narrator::GameStatus() const {
  if (running_) return QStringLiteral("Playing");
  if (celebratedTime_.empty()) return QStringLiteral("Not started");
  return QStringLiteral("Completed. ") + TimeLine(celebratedTime_);
}

}  // namespace tilemoor
