/*
 * CFileDialog keeps its constructor arguments until DoModal. DoModal then sets up the win
 * facility's dialog in a callback, turning the GBK texts into QString. It converts the chosen path
 * back to a Windows drive path, which GetPathName returns.
 */
#include "platform/mfc/file_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/fs/path.h"
#include "platform/text/gbk.h"
#include "platform/win/file_dialog.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt),
      m_strFileName(lpszFileName),
      m_dwFlags(dwFlags),
      m_strFilter(lpszFilter),
      m_pParentWnd(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
  // The dialog is not shown when an owner is given.
  if (m_pParentWnd) return IDCANCEL;
  std::optional<QString> chosen = win::RunFileDialog([this](win::FileDialog& d) {
    d.setOption(QFileDialog::HideNameFilterDetails);  // the description only
    if (m_bOpenFileDialog) {
      d.setAcceptMode(QFileDialog::AcceptOpen);
      // Without OFN_FILEMUSTEXIST, an open dialog accepts a name that does not exist yet.
      d.setFileMode((m_dwFlags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    } else {
      d.setAcceptMode(QFileDialog::AcceptSave);
      d.setFileMode(QFileDialog::AnyFile);
      d.setOption(QFileDialog::DontConfirmOverwrite, !(m_dwFlags & OFN_OVERWRITEPROMPT));
    }
    QString ext = gbk::ToQString(LPCTSTR(m_strDefExt));
    // Qt's default suffix takes no dot, so ".txt" becomes "txt".
    d.setDefaultSuffix(ext.startsWith('.') ? ext.mid(1) : ext);
    const QStringList filters = win::NameFilters(gbk::ToQString(LPCTSTR(m_strFilter)));
    // An empty or unparsed filter leaves Qt's own filter in place.
    if (!filters.isEmpty()) d.setNameFilters(filters);
    d.SetPathMustExist((m_dwFlags & OFN_PATHMUSTEXIST) != 0);
    // The current folder when it lies on a drive, not where the last dialog
    // was; a name with a folder of its own opens there.
    d.Start("", LPCTSTR(m_strFileName));
  });
  if (!chosen) return IDCANCEL;
  // The dialog gives a system path; it is stored as a drive path.
  m_strPathName = winpath::ToWindows(chosen->toStdString()).c_str();
  return IDOK;
}
