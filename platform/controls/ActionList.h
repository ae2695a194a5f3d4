#pragma once

#include <QString>
#include <deque>
#include <functional>

namespace tilemoor {

// A named operation with an optional handler. Nothing is bound to it: the game calls Execute().
class TAction {
 public:
  explicit TAction(QString caption) : caption_(std::move(caption)) {}

  std::function<void()> OnExecute;

  const QString& Caption() const { return caption_; }
  // Runs the handler; an action without one does nothing.
  void Execute() const {
    if (OnExecute) OnExecute();
  }

 private:
  QString caption_;
};

// Holds a window's actions together; it shows nothing. An added action stays where it is for the
// list's whole life, so the reference Add() gives stays good.
class TActionList {
 public:
  TAction& Add(const QString& caption) { return actions_.emplace_back(caption); }
  const std::deque<TAction>& Actions() const { return actions_; }

 private:
  std::deque<TAction> actions_;
};

}  // namespace tilemoor
