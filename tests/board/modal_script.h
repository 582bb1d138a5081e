// Driving modal forms with real input from inside their own loops (message
// boxes and the library's dialogs are answered through their answers file
// instead): each step waits for its condition, then acts; X input goes out
// on a thread of its own, so that the loops keep handling events. A script
// stays on guard until the modal loops of the forms it was given have ended,
// also after its last step has acted (that step's input may be lost or
// refused): 40 s after its start it ends them itself.
#pragma once
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/forms.h"
#include "tests/board/board_test.h"

namespace boardtest {

class ModalScript {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  ModalScript(std::vector<TForm*> modal, std::vector<Step> steps,
              std::chrono::steady_clock::duration limit = std::chrono::seconds(40))
      : modal_(std::move(modal)), steps_(std::move(steps)), limit_(limit) {
    start_ = std::chrono::steady_clock::now();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(20);
  }
  ~ModalScript() {
    for (std::thread& t : input_) t.join();
  }
  // Every step has acted, and the script did not have to end the loops.
  bool Finished() const { return next_ == steps_.size() && stuck_.empty(); }
  std::string Stuck() const { return stuck_; }

  // xdotool with these arguments, without waiting for it.
  void Input(const std::string& args) {
    input_.emplace_back([args] { Shell("xdotool " + args + " 2>&1"); });
  }

 private:
  bool AnyModal() const {
    for (TForm* f : modal_)
      if (f->Modal()) return true;
    return false;
  }
  void Tick() {
    if (busy_) return;
    const bool acted = next_ == steps_.size();
    if (acted && !AnyModal()) return timer_.stop();
    if (std::chrono::steady_clock::now() - start_ > limit_) {
      timer_.stop();
      stuck_ = acted ? "still modal after the last step" : "stuck before step " + std::to_string(next_ + 1);
      for (TForm* f : modal_)
        if (f->Modal()) f->ModalResult = mrCancel;
      return;
    }
    if (acted || !steps_[next_].ready()) return;
    busy_ = true;
    steps_[next_++].act();
    busy_ = false;
  }

  std::vector<TForm*> modal_;
  std::vector<Step> steps_;
  std::chrono::steady_clock::duration limit_;
  size_t next_ = 0;
  bool busy_ = false;
  QTimer timer_;
  std::chrono::steady_clock::time_point start_;
  std::vector<std::thread> input_;
  std::string stuck_;
};

// A click in the middle of a control, then a short pause.
inline std::string ClickOn(TControl* c) {
  const TPoint p = c->ClientToScreen(Point(c->Width / 2, c->Height / 2));
  return " mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y) + " click 1 sleep 0.05";
}

}  // namespace boardtest
