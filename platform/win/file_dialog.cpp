#include "platform/win/file_dialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QToolButton>

#include "platform/fs/drives.h"
#include "platform/fs/path.h"
#include "platform/text/gbk.h"
#include "platform/win/dialog_script.h"
#include "platform/win/msgbox.h"

#include <cstdio>

namespace {

// ---- folders as the system names them ----

// The folder holding the drives: the top of what the dialogs show.
QString Top() { return QString::fromStdString(winpath::DrivesRoot()); }

// The system's name of a Linux path on a drive ("D:\课程资料", "D:\"), or
// nothing for any other path.
std::optional<QString> DrivePath(const QString& path) {
  const QString name = gbk::ToQString(winpath::ToWindows(QDir::cleanPath(path).toStdString()));
  if (name.size() < 3 || name[1] != ':' || name[2] != '\\') return std::nullopt;
  return name;
}

bool IsTop(const QString& path) { return QDir::cleanPath(path) == Top(); }

bool Inside(const QString& path) { return !path.isEmpty() && (IsTop(path) || DrivePath(path)); }

// How the dialog names a folder: by its drive path, the folder of the
// drives as the computer.
QString Label(const QString& path) {
  if (IsTop(path)) return gbk::ToQString("计算机");
  return DrivePath(path).value_or(path);
}

QString CRoot() { return QString::fromStdString(winpath::ToLinux("C:\\")); }

// The folder an item of a list of places stands for: the file URL among its
// data ("file:" alone is Qt's computer, the whole Linux tree).
std::optional<QString> PlaceOf(const QAbstractItemModel* m, const QModelIndex& i) {
  for (const QVariant& v : m->itemData(i))
    if (v.userType() == QMetaType::QUrl) return v.toUrl().toLocalFile();
  return std::nullopt;
}

// The system's path of a name typed in a dialog showing the folder `shown`:
// "X:..." on drive X, a leading separator from the root of the shown
// folder's drive, anything else in the shown folder (over the drives, its
// first name is the drive); "." and ".." taken out, never above a drive's
// root. Nothing when it names no drive.
std::optional<QString> TypedPath(const QString& typed, const QString& shown) {
  static const QRegularExpression kSeparators("[\\\\/]");
  QString drive;
  QStringList parts;
  if (const std::optional<QString> here = DrivePath(shown)) {
    drive = here->left(1);
    parts = here->mid(3).split('\\', Qt::SkipEmptyParts);
  }
  QString rest = typed;
  if (rest.size() >= 2 && rest[1] == ':' && rest[0].isLetter() && rest[0].unicode() < 0x80) {
    drive = rest.left(1).toUpper();
    parts.clear();
    rest = rest.mid(2);
  } else if (rest.startsWith('\\') || rest.startsWith('/')) {
    parts.clear();
  }
  QStringList names = rest.split(kSeparators, Qt::SkipEmptyParts);
  if (drive.isEmpty()) {
    if (names.isEmpty()) return std::nullopt;
    QString first = names.takeFirst();
    if (first.endsWith(':')) first.chop(1);
    if (first.size() != 1 || !first[0].isLetter() || first[0].unicode() >= 0x80) return std::nullopt;
    drive = first.toUpper();
  }
  for (const QString& n : names) {
    if (n == "..") {
      if (!parts.isEmpty()) parts.removeLast();
    } else if (n != ".") {
      parts << n;
    }
  }
  return drive + ":\\" + parts.join('\\');
}

QString OnDisk(const QString& systemPath) {
  return QString::fromStdString(winpath::ToLinux(gbk::FromQString(systemPath)));
}

QString KindOf(const QFileDialog& dialog) {
  if (dialog.acceptMode() == QFileDialog::AcceptSave) return "SAVE";
  return dialog.fileMode() == QFileDialog::Directory ? "FOLDER" : "OPEN";
}

std::optional<QString> Show(const std::function<void(win::FileDialog&)>& setup) {
  win::FileDialog dialog;
  setup(dialog);
  const QStringList start = dialog.selectedFiles();
  win::LogDialog({dialog.windowTitle(), KindOf(dialog),
                  start.isEmpty() ? dialog.directory().absolutePath() : start.first(),
                  dialog.nameFilters().join(";;")});

  std::optional<QString> scripted;
  const std::optional<win::ScriptedAnswer> answer = win::TakeScriptedAnswer();
  if (answer) {
    const QString path = QString::fromUtf8(answer->rest);
    if (answer->word == "FILE" && !path.isEmpty())
      scripted = QDir(dialog.directory()).absoluteFilePath(path);
    else if (answer->word != "CANCEL" || !answer->rest.isEmpty())
      fprintf(stderr, "RunFileDialog: scripted answer does not fit a file dialog; cancelling it\n");
    const int result = scripted ? QDialog::Accepted : QDialog::Rejected;
    win::AnswerWhenShown(&dialog, [&dialog, result] { static_cast<QDialog&>(dialog).done(result); });
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  if (answer) return scripted;
  if (dialog.Chosen().isEmpty()) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace

namespace win {

// ---- FileDialog ----

FileDialog::FileDialog() {
  setOption(QFileDialog::DontUseNativeDialog);
  othersPlaces_ = sidebarUrls();
  othersHistory_ = history();
  QList<QUrl> drives;
  for (char letter : MappedDrives()) drives << QUrl::fromLocalFile(Top() + '/' + QChar(letter));
  setSidebarUrls(drives);
  setHistory({});

  // The lists that name folders say what the system says, and offer none
  // outside the drives; Qt rewrites them at every change.
  auto relabelled = [this](QAbstractItemModel* model, QAbstractItemView* view) {
    auto again = [this, model, view] { Relabel(model, view); };
    connect(model, &QAbstractItemModel::rowsInserted, this, again);
    connect(model, &QAbstractItemModel::dataChanged, this, again);
    connect(model, &QAbstractItemModel::modelReset, this, again);
    connect(model, &QAbstractItemModel::layoutChanged, this, again);
    Relabel(model, view);
  };
  if (auto* combo = findChild<QComboBox*>("lookInCombo")) relabelled(combo->model(), combo->view());
  if (auto* places = findChild<QListView*>("sidebar")) relabelled(places->model(), places);
  // After Qt's own handling of the folder shown, which connected first.
  if (auto* files = findChild<QFileSystemModel*>())
    connect(files, &QFileSystemModel::rootPathChanged, this, &FileDialog::FolderShown);
  if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) {
    // Qt completes Linux paths.
    edit->setCompleter(nullptr);
    // Qt takes the button away from a name it cannot read (a drive path):
    // every typed name is for accept() to judge, as the system does.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      auto* box = findChild<QDialogButtonBox*>("buttonBox");
      QPushButton* b = box ? box->button(acceptMode() == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save)
                           : nullptr;
      if (b && !text.trimmed().isEmpty()) b->setEnabled(true);
    });
  }
  Start("", "");
}

FileDialog::~FileDialog() {
  setSidebarUrls(othersPlaces_);
  setHistory(othersHistory_);
}

void FileDialog::Start(const std::string& folder, const std::string& name) {
  QString start = folder.empty() ? QDir::currentPath() : QString::fromStdString(winpath::ToLinux(folder));
  if (!DrivePath(start) || !QFileInfo(start).isDir()) start = CRoot();
  QString offered;
  if (!name.empty()) {
    const QFileInfo own(QString::fromStdString(winpath::ToLinux(name)));
    offered = own.fileName();
    // A name of its own folder opens there, when that is a folder of a drive.
    if (name.find_first_of("\\/:") != std::string::npos && DrivePath(own.absolutePath()) && own.dir().exists())
      start = own.absolutePath();
    if (name.find_first_of("\\/:") == std::string::npos) offered = gbk::ToQString(name);
  }
  setDirectory(start);
  // Qt tells of a change of folder only: a dialog may open where the last
  // one was.
  FolderShown(start);
  if (!offered.isEmpty()) selectFile(QDir(start).absoluteFilePath(offered));
}

void FileDialog::FolderShown(const QString& path) {
  if (!Inside(path)) {
    // Back to where it was (a key or a list of Qt's led out); not from
    // inside Qt's own change of folder.
    const QString back = lastInside_.isEmpty() ? CRoot() : lastInside_;
    QMetaObject::invokeMethod(this, [this, back] { setDirectory(back); }, Qt::QueuedConnection);
    return;
  }
  lastInside_ = path;
  if (auto* combo = findChild<QComboBox*>("lookInCombo")) combo->setToolTip(Label(path));
  // Above the drives there is nothing.
  if (auto* up = findChild<QToolButton*>("toParentButton")) up->setEnabled(!IsTop(path));
}

void FileDialog::Relabel(QAbstractItemModel* model, QAbstractItemView* view) {
  if (relabelling_) return;
  relabelling_ = true;
  auto* list = qobject_cast<QListView*>(view);
  for (int r = 0; r < model->rowCount(); ++r) {
    const QModelIndex i = model->index(r, 0);
    const std::optional<QString> place = PlaceOf(model, i);
    if (!place) continue;
    const bool inside = Inside(*place);
    if (list) list->setRowHidden(r, !inside);
    if (!inside) continue;
    const QString label = Label(*place);
    if (model->data(i).toString() != label) model->setData(i, label);
    if (model->data(i, Qt::ToolTipRole).isValid() && model->data(i, Qt::ToolTipRole).toString() != label)
      model->setData(i, label, Qt::ToolTipRole);
  }
  relabelling_ = false;
}

void FileDialog::Refuse(const std::string& text) {
  MessageBox(HWND(winId()), text.c_str(), gbk::FromQString(windowTitle()).c_str(), MB_OK | MB_ICONWARNING);
}

void FileDialog::Choose(const QString& path) {
  chosen_ = path;
  QDialog::accept();
}

void FileDialog::accept() {
  auto* edit = findChild<QLineEdit*>("fileNameEdit");
  const QString typed = edit ? edit->text().trimmed() : QString();
  const QString shown = QDir::cleanPath(directory().absolutePath());
  const bool folders = fileMode() == Directory;
  if (typed.isEmpty()) {
    // A folder dialog chooses the folder shown; the computer is none.
    if (folders && DrivePath(shown)) Choose(shown);
    return;
  }
  const std::optional<QString> path = TypedPath(typed, shown);
  const std::string notThere = "\n路径不存在。\n请检查路径是否正确。";
  if (!path) {
    Refuse(gbk::FromQString(typed) + notThere);
    return;
  }
  QString file = *path, onDisk = OnDisk(file);
  if (QFileInfo(onDisk).isDir()) {
    if (folders) return Choose(onDisk);
    setDirectory(onDisk);
    if (edit) edit->clear();
    return;
  }
  if (folders) {
    Refuse(gbk::FromQString(file) + notThere);
    return;
  }
  if (!defaultSuffix().isEmpty() && !QFileInfo(onDisk).fileName().contains('.')) {
    file += '.' + defaultSuffix();
    onDisk += '.' + defaultSuffix();
  }
  const QFileInfo info(onDisk);
  const bool existing = fileMode() == ExistingFile || fileMode() == ExistingFiles;
  if ((pathMustExist_ || existing) && !QFileInfo(info.absolutePath()).isDir()) {
    Refuse(gbk::FromQString(file.left(file.lastIndexOf('\\'))) + notThere);
    return;
  }
  if (existing && !info.exists()) {
    Refuse(gbk::FromQString(file) + "\n找不到文件。\n请检查文件名是否正确。");
    return;
  }
  if (acceptMode() == AcceptSave && info.exists() && !testOption(DontConfirmOverwrite) &&
      MessageBox(HWND(winId()), (gbk::FromQString(file) + " 已存在。\n要替换它吗？").c_str(),
                 gbk::FromQString(windowTitle()).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  Choose(onDisk);
}

// ---- running it ----

std::optional<QString> RunFileDialog(const std::function<void(FileDialog&)>& setup) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app)) return std::nullopt;
  if (QThread::currentThread() == app->thread()) return Show(setup);
  std::optional<QString> r;
  QMetaObject::invokeMethod(
      app, [&] { r = Show(setup); }, Qt::BlockingQueuedConnection);
  return r;
}

QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
      patterns << (p.trimmed() == "*.*" ? QString("*") : p.trimmed());
    // Qt reads the patterns from the last parentheses.
    out << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return out;
}

}  // namespace win
