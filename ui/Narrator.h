#pragma once

#include <optional>
#include <string>

#include <QString>

#include "Accessibility.h"
#include "Grid.h"

namespace tilemoor {

class TForm;
class TImage;

// What screen readers are told of the game: the board as a table of cells, the game's state as
// the window's status line, and the news after each change, spoken as a notification. It reads
// the board and whether a game runs, and changes neither; the window tells it what happened.
class Narrator {
 public:
  // `board` and `running` are the game's own, read as they are whenever a screen reader asks;
  // `picture` shows the board and `window` holds it. All four outlive the narrator.
  Narrator(const Grid& board, const bool& running, TImage* picture, TForm* window);

  // Makes screen readers see the picture as the board and the window's status line.
  void Describe();

  // The press on (col, row) is about to slide tiles: the news says which, nearest the blank
  // first, and which way ("7 and 8 slid left.").
  void SlideComing(int col, int row);
  // The board has been shuffled: the news says where the blank is.
  void Shuffled();
  // The board has been redrawn: `blankMarked` says whether the redraw found it solved and marked
  // its blank; `completedIn` is the time the celebration showed when the redraw completed a game.
  // Tells screen readers what changed and speaks the news.
  void Redrawn(bool blankMarked, const std::optional<std::string>& completedIn);

 private:
  AccessibleGrid BoardTable();
  QString SpokenCell(int col, int row) const;
  QString SpokenGameState() const;
  QString GameStatus() const;

  const Grid& board_;
  const bool& running_;
  TImage* picture_;
  TForm* window_;
  bool markerShown_ = false;    // the last redraw found the board solved and marked its blank
  std::string celebratedTime_;  // the time the last celebration showed; empty before the first
  QString news_;                // what screen readers are told after the next redraw
};

}  // namespace tilemoor
