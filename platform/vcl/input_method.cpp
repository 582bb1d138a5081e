#include "platform/vcl/input_method.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/text/gbk.h"

namespace vcl {
namespace {

// ---- the word being composed ----

// The preedit an input method shows in the edit: at the caret, in its block.
QString Composed(const QTextEdit* edit) {
  const QTextBlock block = edit->textCursor().block();
  return block.isValid() && block.layout() ? block.layout()->preeditAreaText() : QString();
}

bool HasFocus(const QWidget* w) {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == w || w->isAncestorOf(focus));
}

// Notes whether a text was handed over to the watched object while it lives.
class HandOverWatch : public QObject {
 public:
  explicit HandOverWatch(QObject* watched) : watched_(watched) { watched->installEventFilter(this); }
  ~HandOverWatch() override {
    if (watched_) watched_->removeEventFilter(this);
  }
  bool HandedOver() const { return handedOver_; }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::InputMethod && !static_cast<QInputMethodEvent*>(e)->commitString().isEmpty())
      handedOver_ = true;
    return false;
  }

 private:
  QPointer<QObject> watched_;
  bool handedOver_ = false;
};

// ---- the framework's commands ----

struct Command {
  QString program;
  QStringList arguments;
};

// The commands of a framework: its programs (the first that starts), the
// argument that asks for the active engine, and the one that switches.
struct Framework {
  const char* name;
  std::vector<const char*> programs;
  const char* ask;
  const char* choose;
};
const Framework kFrameworks[] = {
    {"ibus", {"ibus"}, "engine", "engine"},
    {"fcitx", {"fcitx5-remote", "fcitx-remote"}, "-n", "-s"},
};

// The framework the environment names, or none.
const Framework* NamedFramework() {
  QString module = qEnvironmentVariable("QT_IM_MODULE").toLower();
  if (module.isEmpty()) {
    const QString modifiers = qEnvironmentVariable("XMODIFIERS");
    const int at = modifiers.indexOf("@im=");
    if (at >= 0) module = modifiers.mid(at + 4).section('@', 0, 0).trimmed().toLower();
  }
  for (const Framework& f : kFrameworks)
    if (module.startsWith(f.name)) return &f;
  return nullptr;
}

std::vector<Command> Commands(const Framework& f, const QStringList& arguments) {
  std::vector<Command> out;
  for (const char* program : f.programs) out.push_back({program, arguments});
  return out;
}

// One request to the framework: its command (alternatives, made when its
// turn comes; none: nothing to run) and what is done with the answer (the
// first line of what the command wrote, when it ran and ended well).
struct Request {
  std::function<std::vector<Command>()> commands;
  std::function<void(const std::optional<QString>&)> done;
};

// The requests, one running at a time, in the order they were asked for:
// a switch back must never overtake the switch it undoes. The engine to
// give back is kept here too.
class Requests : public QObject {
 public:
  using QObject::QObject;

  void Add(Request r) {
    queue_.push_back(std::move(r));
    if (!running_) Next();
  }

  void Finish(int ms) {
    const QDeadlineTimer deadline(ms);
    while (QProcess* p = running_) {
      p->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0)));
      if (running_ == p || deadline.hasExpired()) return;
    }
  }

  bool held = false;                 // taken since the last give-back
  const Framework* heldBy = nullptr;  // the framework of the takes
  std::optional<QString> before;     // the engine active before them

 private:
  void Next() {
    while (!queue_.empty()) {
      current_ = std::move(queue_.front());
      queue_.pop_front();
      alternatives_ = current_.commands ? current_.commands() : std::vector<Command>();
      if (!alternatives_.empty()) return Start();
      if (current_.done) current_.done(std::nullopt);
    }
  }

  void Start() {
    const Command c = alternatives_.front();
    alternatives_.erase(alternatives_.begin());
    auto* p = new QProcess(this);
    running_ = p;
    p->setStandardErrorFile(QProcess::nullDevice());
    connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus status) {
      Ended(p, status == QProcess::NormalExit && code == 0);
    });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
      if (e != QProcess::FailedToStart || running_ != p) return;
      if (alternatives_.empty()) return Ended(p, false);
      running_ = nullptr;
      p->deleteLater();
      Start();
    });
    p->start(c.program, c.arguments);
  }

  void Ended(QProcess* p, bool ok) {
    if (running_ != p) return;
    std::optional<QString> answer;
    if (ok) answer = QString::fromLocal8Bit(p->readAllStandardOutput()).section('\n', 0, 0).trimmed();
    running_ = nullptr;
    p->deleteLater();
    if (current_.done) current_.done(answer);
    Next();
  }

  std::deque<Request> queue_;
  Request current_;
  std::vector<Command> alternatives_;
  QPointer<QProcess> running_;
};

Requests& TheRequests() {
  static QPointer<Requests> requests;
  if (!requests) requests = new Requests(QCoreApplication::instance());
  return *requests;
}

}  // namespace

void CommitComposition(QTextEdit* edit) {
  const QString composed = Composed(edit);
  if (composed.isEmpty()) return;
  // The input method serves only the control with the focus.
  const bool served = HasFocus(edit);
  HandOverWatch watch(edit);
  if (served) QGuiApplication::inputMethod()->commit();
  if (watch.HandedOver()) return;
  QInputMethodEvent confirmed;
  confirmed.setCommitString(composed);
  QCoreApplication::sendEvent(edit, &confirmed);
  if (served) QGuiApplication::inputMethod()->reset();
}

bool TakeInputMethod(const AnsiString& name) {
  const Framework* f = NamedFramework();
  if (name.empty() || !f) return false;
  Requests& r = TheRequests();
  if (!r.held) {
    r.held = true;
    r.heldBy = f;
    r.Add({[f] { return Commands(*f, {f->ask}); },
           [&r](const std::optional<QString>& answer) {
             // One word, the engine's name; anything else names none.
             r.before = answer && !answer->isEmpty() && !answer->contains(' ') ? answer : std::nullopt;
           }});
  }
  const QString engine = gbk::ToQString(name);
  r.Add({[f, engine] { return Commands(*f, {f->choose, engine}); }, nullptr});
  return true;
}

void GiveBackInputMethod() {
  Requests& r = TheRequests();
  if (!r.held) return;
  r.held = false;
  const Framework* f = r.heldBy;
  r.Add({[f, &r] { return r.before ? Commands(*f, {f->choose, *r.before}) : std::vector<Command>(); },
         [&r](const std::optional<QString>&) { r.before.reset(); }});
}

void FinishInputMethodRequests(int ms) { TheRequests().Finish(ms); }

}  // namespace vcl
