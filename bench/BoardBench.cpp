// A full board redraw, as every accepted click and "Start" asks for one.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Bitmap.h"
#include "BoardLayout.h"
#include "BoardPainter.h"

namespace tilemoor {
namespace {

// The scrambled board "Start" might leave, and a finished one (spiral, "*" included).
enum class Board { Unsolved, Solved };

void BM_RedrawBoard(benchmark::State& state, Board board, qreal pixelRatio) {
  bench::ShuffledPuzzle shuffled;
  Puzzle& puzzle = shuffled.puzzle;
  if (board == Board::Solved) puzzle.Board = puzzle.GoalPatterns()[GoalSpiral];
  TBitmap picture(kBoardPictureSide, kBoardPictureSide);
  picture.SetDevicePixelRatio(pixelRatio);
  BoardPainter painter(puzzle, CanvasOf(picture));
  painter.RedrawBoard();  // fonts and glyphs are ready from here on, as after the opening redraw

  for (auto _ : state) benchmark::DoNotOptimize(painter.RedrawBoard());
}
BENCHMARK_CAPTURE(BM_RedrawBoard, unsolved_dpr1, Board::Unsolved, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RedrawBoard, solved_dpr1, Board::Solved, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RedrawBoard, unsolved_dpr2, Board::Unsolved, 2.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RedrawBoard, solved_dpr2, Board::Solved, 2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tilemoor
