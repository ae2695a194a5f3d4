// The celebration drawn over a finished board: the congratulation, the time line and the ring.
// The closing cue goes to an output that returns at once, so only the drawing counts.
#include <benchmark/benchmark.h>

#include "Bitmap.h"
#include "BoardLayout.h"
#include "BoardPainter.h"
#include "Celebration.h"
#include "BenchSupport.h"
#include "Puzzle.h"

namespace tilemoor {
namespace {

class SilentCueOutput final : public CueOutput {
 public:
  void Play(const Cue&) override {}
  void WaitUntilDone() override {}
};

void BM_Celebrate(benchmark::State& state, qreal pixelRatio) {
  bench::ShuffledPuzzle shuffled;
  Puzzle& puzzle = shuffled.puzzle;
  puzzle.Board = puzzle.GoalPatterns()[GoalRowOrder];
  TBitmap picture(kBoardPictureSide, kBoardPictureSide);
  picture.SetDevicePixelRatio(pixelRatio);
  BoardPainter painter(puzzle, CanvasOf(picture));
  SilentCueOutput output;
  CuePlayer sound(output);
  Celebration celebration(sound, [] { return kVisibleBoardSide; });
  // Fonts and glyphs are ready from here on, as after the opening redraw and an earlier game.
  painter.RedrawBoard();
  celebration.Celebrate(picture.Canvas(), kVisibleBoardSide, "0:01:23");

  for (auto _ : state) {
    state.PauseTiming();
    painter.RedrawBoard();  // each celebration comes over a freshly drawn board
    state.ResumeTiming();
    celebration.Celebrate(picture.Canvas(), kVisibleBoardSide, "0:01:23");
  }
}
BENCHMARK_CAPTURE(BM_Celebrate, dpr1, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Celebrate, dpr2, 2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tilemoor
