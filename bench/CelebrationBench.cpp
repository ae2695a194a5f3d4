// The celebration drawn over a finished board: the congratulation, the time line and the ring.
// The closing cue goes to an output that returns at once, so only the drawing counts.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Bitmap.h"
#include "BoardLayout.h"
#include "BoardPainter.h"
#include "Celebration.h"
#include "Puzzle.h"
#include "RecordingCueOutput.h"

namespace tilemoor {
namespace {

void BM_Celebrate(benchmark::State& state, qreal pixelRatio) {
  bench::ShuffledPuzzle shuffled;
  Puzzle& puzzle = shuffled.puzzle;
  puzzle.Board = puzzle.GoalPatterns()[GoalRowOrder];
  TBitmap picture(kBoardPictureSide, kBoardPictureSide);
  picture.SetDevicePixelRatio(pixelRatio);
  BoardPainter painter(puzzle, CanvasOf(picture));
  RecordingCueOutput output;  // plays nothing; its record is emptied before every celebration
  CuePlayer sound(output);
  Celebration celebration(sound, [] { return kVisibleBoardSide; });
  // Fonts and glyphs are ready from here on, as after the opening redraw and an earlier game.
  painter.RedrawBoard();
  celebration.Celebrate(picture.Canvas(), kVisibleBoardSide, "0:01:23");

  for (auto _ : state) {
    state.PauseTiming();
    painter.RedrawBoard();  // each celebration comes over a freshly drawn board
    output.Clear();
    state.ResumeTiming();
    celebration.Celebrate(picture.Canvas(), kVisibleBoardSide, "0:01:23");
  }
}
BENCHMARK_CAPTURE(BM_Celebrate, dpr1, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Celebrate, dpr2, 2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tilemoor
