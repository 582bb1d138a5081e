// Modal file and folder dialogs: QFileDialog with Qt's own widgets, so that
// they look and answer alike on every desktop, over the drives (see
// FileDialog).
//
// Driving them without a person (dialog_script.h), like message boxes:
// - the log line is "title<TAB>kind<TAB>start<TAB>filters": kind OPEN, SAVE
//   or FOLDER; start the file or folder it opens on (Linux path); filters its
//   name filters joined by ";;".
// - the answer "FILE <path>" chooses that path (UTF-8 Linux path; a relative
//   one lies in the dialog's folder), CANCEL cancels, any other answer
//   cancels too and says so on stderr. A scripted choice counts as the
//   person's confirmed choice: the dialog's own checks (the file must exist,
//   the overwrite question) do not run for it.
#pragma once
#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

class QAbstractItemModel;
class QAbstractItemView;

namespace win {

// The system's open, save and folder dialog over the drives (README,
// "Drives"). It names folders as the system does ("D:\课程资料"; the folder
// holding the drives, above them, is "计算机") in its 查找范围 list and its
// tooltip, offers the drives as its places, and leads to no folder outside
// the drives.
//
// A name typed in its name field is read as the system reads a path:
// "X:\..." on drive X, "\..." from the root of the drive shown, anything
// else in the folder shown; "." and ".." never lead above a drive's root.
// A folder typed is opened (chosen, in a folder dialog). A file is taken
// after the system's checks, each refused with a message and the dialog
// kept: its folder must exist (PathMustExist, and always for ExistingFile),
// it must exist itself (ExistingFile), and in a save dialog an existing one
// is replaced only once the person says yes (unless DontConfirmOverwrite).
// A name without extension gets the default suffix.
class FileDialog : public QFileDialog {
 public:
  FileDialog();
  ~FileDialog() override;

  // Where it opens: `folder` (the system's path, GBK; empty: the current
  // folder) when it lies on a drive, else "C:\". `name` (GBK), when given,
  // is offered there, or in its own folder when it names one on a drive.
  void Start(const std::string& folder, const std::string& name);
  void SetPathMustExist(bool on) { pathMustExist_ = on; }
  // The Linux path the person chose; empty before.
  QString Chosen() const { return chosen_; }

  void accept() override;

 private:
  void FolderShown(const QString& path);
  void Relabel(QAbstractItemModel* model, QAbstractItemView* view);
  void Refuse(const std::string& text);
  void Choose(const QString& path);

  bool pathMustExist_ = false;
  QString chosen_;
  QString lastInside_;
  bool relabelling_ = false;
  // Qt keeps its dialogs' places and history for every program of the
  // user: what they were goes back when this dialog ends.
  QList<QUrl> othersPlaces_;
  QStringList othersHistory_;
};

// Makes a dialog without owner on the GUI thread, lets `setup` dress it
// (modes, title, filters, where it starts) and runs it modally. The chosen
// path (Linux, UTF-8), or nothing when cancelled or when the process has no
// Qt application to show it. Callable from any thread.
std::optional<QString> RunFileDialog(const std::function<void(FileDialog&)>& setup);

// Qt's name filters for a Windows filter text "description|patterns|...":
// patterns separated by ';', "*.*" meaning every file; an empty description
// or one without its patterns ends the list (the "||" that closes it).
QStringList NameFilters(const QString& filter);

}  // namespace win
