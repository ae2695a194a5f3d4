#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "CuePlayer.h"

namespace tilemoor {

// The celebration drawn over a completed board: the tilted vertical congratulation, the time
// line and the five-petalled ring, then the closing cue played to its end.
class Celebration {
 public:
  // `clientWidth` gives the window's client width, which places the congratulation.
  Celebration(CuePlayer& sound, std::function<int()> clientWidth);

  // Draws everything over the picture behind `canvas` (without clearing it) and returns once
  // "whitewave" has played to its end. `size` is the side of the picture's visible part;
  // `elapsed` the game's length as shown after "Time: ".
  //
  // Leaves the canvas with a 4-pixel pen in the ring's last colour ($FF05FF), a clear brush and
  // the font's own face, unturned, at height 30 in fuchsia.
  void Celebrate(TCanvas& canvas, int size, const std::string& elapsed);

  // The two columns "よくでき" (right) and "ました！" (left) in `color`, in the vertical form of
  // the canvas font's face, turned 20 degrees clockwise from straight down. Leaves the font with
  // its face restored, unturned, at the congratulation's height and in `color`.
  void DrawWellDone(TCanvas& canvas, TColor color);

  // Gives `font` an escapement of `angle` degrees (counterclockwise) times 10, truncated toward
  // zero; nothing else about the font changes. A later change of face or height drops it again.
  static void SetFontAngle(TFont& font, float angle);

 private:
  CuePlayer& sound_;
  std::function<int()> clientWidth_;
};

// Where the congratulation goes for a client width: the font height (cw / 6, rounded) and the
// reference points of the two columns, each the top of the column's right-hand edge.
struct WellDoneLayout {
  int fontHeight = 0;
  QPoint first;   // "よくでき": (cw * 8 / 10 rounded, cw / 4 truncated)
  QPoint second;  // "ました！": (cw / 2 * 1.1 rounded, cw / 4 truncated)
};
WellDoneLayout WellDoneLayoutFor(int clientWidth);

// The celebration's time line for a game of `elapsed`: "Time: 0:01:23".
QString TimeLine(const std::string& elapsed);

// One point of the ring and the pen colour of the segment that ends on it.
struct RingPoint {
  int x = 0;
  int y = 0;
  TColor color = 0;
};

// The ring around the centre of a `size` square picture for a pen `penWidth` wide, starting from
// `startColor`: 451 points, 0.8 degrees apart, the first and the last on the same spot left of
// the centre, running down from there. Radius and green byte rise and fall together in five
// petals of two tips each; the green byte moves by 5 per point.
std::vector<RingPoint> RingPoints(int size, int penWidth, TColor startColor);

// A real to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value);

}  // namespace tilemoor
