// A person at the layer's file dialog, for the tests of every dialog built on
// it: types names into its name field and presses Return, one after another.
#pragma once
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/x_test.h"

namespace test {

// One name typed: `text` goes into the name field as an input method hands
// text over (Chinese included), then a real Return key. `answer` is what the
// message box the dialog then raises is answered with ("OK", "YES", "NO"; a
// line of the answers file, written just before the key), "" when no box is
// expected. The step ends when the dialog has gone, its box has been
// answered, or the name field has been emptied (a folder opened).
struct TypedName {
  QString text;
  std::string answer;
};

// What the dialog showed after a step: its 查找范围 text and tooltip and
// the name field.
struct DialogSeen {
  QString lookIn, lookInTip, name;
};

class DialogPerson {
 public:
  // `answers`: the answers file the layer's dialogs take their answers from.
  // `look`, when given, runs before each step with the dialog and the step's
  // number, to look at what the dialog shows.
  DialogPerson(std::vector<TypedName> steps, std::string answers,
               std::function<void(QFileDialog*, size_t)> look = nullptr)
      : steps_(std::move(steps)), answers_(std::move(answers)), look_(std::move(look)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(20);
  }
  ~DialogPerson() {
    timer_.stop();
    if (key_.joinable()) key_.join();
  }
  // What the dialog showed when it came up, then after each step.
  const std::vector<DialogSeen>& Seen() const { return seen_; }
  size_t Done() const { return done_; }
  // The texts of message boxes no step expected (closed unanswered).
  const std::vector<QString>& Unexpected() const { return unexpected_; }

 private:
  static QFileDialog* Dialog() {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return d && d->isVisible() && d->isActiveWindow() ? d : nullptr;
  }
  static DialogSeen Look(QFileDialog* d) {
    auto* combo = d->findChild<QComboBox*>("lookInCombo");
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    return {combo ? combo->currentText() : QString(), combo ? combo->toolTip() : QString(),
            edit ? edit->text() : QString()};
  }
  bool AnswerTaken() const {
    std::ifstream f(answers_);
    return f.peek() == std::ifstream::traits_type::eof();
  }

  void Tick() {
    if (looking_) return;
    if (pressing_) {
      if (!keyDone_) return;
      if (key_.joinable()) key_.join();
      const TypedName& s = steps_[done_];
      // A box nobody expected would wait for a person: noted and closed.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && s.answer.empty()) {
        unexpected_.push_back(box->text());
        box->reject();
        return;
      }
      QFileDialog* d = Dialog();
      const bool gone = !current_ || !current_->isVisible();
      const bool answered = !s.answer.empty() && AnswerTaken() && d && d == current_;
      const bool emptied = s.answer.empty() && d && d == current_ && Look(d).name.isEmpty();
      if (!gone && !answered && !emptied) return;
      pressing_ = false;
      if (!gone) seen_.push_back(Look(current_));
      ++done_;
      return;
    }
    QFileDialog* d = Dialog();
    if (!d || done_ >= steps_.size()) return;
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) return;
    if (current_ != d) {
      current_ = d;
      seen_.push_back(Look(d));
    }
    if (!edit->hasFocus()) {
      edit->setFocus();
      return;
    }
    if (look_ && looked_ != done_ + 1) {
      looked_ = done_ + 1;
      looking_ = true;
      look_(d, done_);
      looking_ = false;
      return;
    }
    const TypedName& s = steps_[done_];
    edit->clear();
    QInputMethodEvent typed;
    typed.setCommitString(s.text);
    QCoreApplication::sendEvent(edit, &typed);
    if (!s.answer.empty()) std::ofstream(answers_) << s.answer << "\n";
    pressing_ = true;
    keyDone_ = false;
    key_ = std::thread([this] {
      Shell("xdotool key Return 2>&1");
      keyDone_ = true;
    });
  }

  std::vector<TypedName> steps_;
  std::string answers_;
  std::function<void(QFileDialog*, size_t)> look_;
  size_t looked_ = 0;
  bool looking_ = false;
  QTimer timer_;
  QPointer<QFileDialog> current_;
  std::vector<DialogSeen> seen_;
  std::vector<QString> unexpected_;
  size_t done_ = 0;
  bool pressing_ = false;
  std::atomic<bool> keyDone_{false};
  std::thread key_;
};

}  // namespace test
