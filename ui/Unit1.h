#pragma once

#include <cstdint>

#include "ActionList.h"
#include "BoardPainter.h"
#include "Button.h"
#include "Celebration.h"
#include "CuePlayer.h"
#include "Form.h"
#include "GameClock.h"
#include "Image.h"
#include "Narrator.h"
#include "Panel.h"
#include "Puzzle.h"

namespace tilemoor {

// The game's one window: the board picture, "Start", "End" and the maker-and-version panel.
// It owns the game's flow; the handlers below run one at a time, each to its end.
class TForm1 : public TForm {
 public:
  // The cues go to `sound`, games are timed by `clock` and shuffled with `random`, which the
  // window seeds from the clock when it is created. All three outlive the window.
  TForm1(CueOutput& sound, GameClock& clock, RandomSource& random);

  // Components, in the order they are made.
  TActionList ActionList1;
  TAction& Action1;
  TImage* Image1;
  TAction& Action2;
  TAction& Action3;
  TButton* Button1;
  TButton* Button2;
  TPanel* Panel1;
  TAction& Action4;

  // Event handlers.
  void FormCreate();
  void Image1MouseMove(int X, int Y);
  void Image1Click();
  void Action3Execute();
  void Action1Execute();
  void Button1Click();
  void Button2Click();
  void Action4Execute();

  // The puzzle behind the board, for a test fixture that sets up a position.
  Puzzle& PuzzleState() { return puzzle_; }

 private:
  bool RedrawBoard() { return board_.RedrawBoard(); }
  void PlaySoundResource(const char* name, int mode) { sound_.PlaySoundResource(name, mode); }
  void DisableBoardInput() { Image1->SetEnabled(false); }

  // Members are made in this order: the puzzle needs the random source, the painter and the
  // narrator the puzzle, and the celebration the cue player, so each comes after what it holds on to.
  CuePlayer sound_;
  GameClock& clock_;
  RandomSource& random_;
  Puzzle puzzle_;
  BoardPainter board_;
  Celebration celebration_;
  Narrator narrator_;  // what screen readers are told
};

// The program's window and game state, all zero when the program starts.
extern TForm1* Form1;
extern std::int32_t MouseX;  // where the pointer last moved over the board picture
extern std::int32_t MouseY;
extern bool GameRunning;       // a started game has not been completed yet
extern GameInstant StartTime;  // when "Start" had drawn the shuffled board
extern GameInstant EndTime;    // when the completed board had been drawn

}  // namespace tilemoor
