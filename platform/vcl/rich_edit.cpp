#include "platform/vcl/rich_edit.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <optional>

#include "platform/fs/files.h"
#include "platform/text/gbk.h"
#include "platform/vcl/input_method.h"
#include "platform/vcl/paint_util.h"
#include "platform/vcl/rtf.h"

namespace {

QFont Resolved(const QTextCharFormat& f, const QTextDocument* doc) { return f.font().resolve(doc->defaultFont()); }

int PixelsOf(const QFont& f) {
  return f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF() * 96.0 / 72.0));
}

// A format that sets every property a TFont has.
QTextCharFormat FormatOfFont(const TFont& font) {
  QTextCharFormat f;
  f.setFont(font.ToQFont(), QTextCharFormat::FontPropertiesAll);
  f.setForeground(vcl::QtColour(font.GetColor()));
  return f;
}

// Plain text as the control shows it: CR LF between paragraphs.
AnsiString TextOf(const QTextDocument* doc) {
  QString text = doc->toPlainText();
  text.replace(QChar(0x2028), '\n');
  text.replace("\n", "\r\n");
  return gbk::FromQString(text);
}

void SetPlain(QTextDocument* doc, const std::string& gbkText, const QTextCharFormat& format) {
  QString text = gbk::ToQString(gbkText);
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  doc->clear();
  QTextCursor c(doc);
  c.setBlockCharFormat(format);
  c.insertText(text, format);
}

// Replaces the control's text by what `fill` puts into its document, and
// then, when `caret` holds one, sets the caret. The document is laid out
// once, when the text is in, and a screen at a time: laid out while the
// text came in, each paragraph would be laid out at once, and the caret,
// pushed along to the end, would have the whole text laid out before it
// could be placed anew.
template <class Fill>
void Refill(QTextEdit* e, Fill fill, std::optional<int> caret = std::nullopt) {
  QTextDocument* doc = e->document();
  doc->setLayoutEnabled(false);
  fill(doc);
  if (caret) {
    QTextCursor c(doc);
    c.setPosition(*caret);
    e->setTextCursor(c);
  }
  doc->setLayoutEnabled(true);
}

// Qt lays out a text edit's document as one page 8,388,607 pixels high and
// loops for good on the first line below it, which a note of a few
// thousand lines in a large face reaches. On pages of a height of its own
// the layout goes on; a page break moves a line down by the page margins,
// far below anything a note panel shows.
class NoteEdit : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;

 protected:
  // The text edit sets the page width to its own whenever that changes,
  // with no page height.
  void resizeEvent(QResizeEvent* e) override {
    QTextEdit::resizeEvent(e);
    QTextDocument* doc = document();
    if (doc->pageSize().height() < 0) doc->setPageSize(QSizeF(doc->pageSize().width(), kPageHeight));
  }

 private:
  static constexpr qreal kPageHeight = 4000000;
};

}  // namespace

// ---- TTextAttributes ----

void TTextAttributes::Assign(TPersistent* source) {
  if (auto* font = dynamic_cast<TFont*>(source)) return edit_->Inner()->mergeCurrentCharFormat(FormatOfFont(*font));
  if (auto* other = dynamic_cast<TTextAttributes*>(source)) {
    TFont f;
    other->Font(&f);
    return Assign(&f);
  }
  TPersistent::Assign(source);
}

void TTextAttributes::AssignTo(TPersistent* dest) const {
  auto* font = dynamic_cast<TFont*>(dest);
  if (!font) return TPersistent::AssignTo(dest);
  TFont f;
  Font(&f);
  font->Assign(&f);
}

void TTextAttributes::Font(TFont* out) const {
  QTextEdit* e = edit_->Inner();
  QTextCursor c = e->textCursor();
  QTextCharFormat format = e->currentCharFormat();
  if (c.hasSelection()) {
    // The first selected character's.
    c.setPosition(c.selectionStart());
    c.movePosition(QTextCursor::NextCharacter);
    format = c.charFormat();
  }
  const QFont f = Resolved(format, e->document());
  const QStringList families = f.families();
  out->Name = gbk::FromQString(families.isEmpty() ? f.family() : families.first());
  out->Height = -PixelsOf(f);
  out->Color = format.hasProperty(QTextFormat::ForegroundBrush)
                   ? TColor(RGB(format.foreground().color().red(), format.foreground().color().green(),
                                format.foreground().color().blue()))
                   : edit_->GetFont()->GetColor();
  TFontStyles s;
  if (f.weight() > QFont::Medium) s << fsBold;
  if (f.italic()) s << fsItalic;
  if (f.underline()) s << fsUnderline;
  if (f.strikeOut()) s << fsStrikeOut;
  out->Style = s;
  out->Charset = edit_->GetFont()->GetCharset();
}

AnsiString TTextAttributes::GetName() const {
  TFont f;
  Font(&f);
  return f.GetName();
}
int TTextAttributes::GetHeight() const {
  TFont f;
  Font(&f);
  return f.GetHeight();
}
int TTextAttributes::GetSize() const {
  TFont f;
  Font(&f);
  return f.GetSize();
}
TColor TTextAttributes::GetColor() const {
  TFont f;
  Font(&f);
  return f.GetColor();
}
TFontStyles TTextAttributes::GetStyle() const {
  TFont f;
  Font(&f);
  return f.GetStyle();
}

void TTextAttributes::SetName(const AnsiString& n) {
  TFont f;
  f.SetName(n);
  QTextCharFormat c;
  c.setFontFamilies(f.ToQFont().families());
  edit_->Inner()->mergeCurrentCharFormat(c);
}

void TTextAttributes::SetHeight(int h) {
  QTextCharFormat c;
  QFont f;
  f.setPixelSize(std::max(1, std::abs(h)));
  c.setFont(f, QTextCharFormat::FontPropertiesSpecifiedOnly);
  edit_->Inner()->mergeCurrentCharFormat(c);
}

void TTextAttributes::SetColor(TColor colour) {
  QTextCharFormat c;
  c.setForeground(vcl::QtColour(colour));
  edit_->Inner()->mergeCurrentCharFormat(c);
}

void TTextAttributes::SetStyle(const TFontStyles& s) {
  QTextCharFormat c;
  c.setFontWeight(s.Contains(fsBold) ? QFont::Bold : QFont::Normal);
  c.setFontItalic(s.Contains(fsItalic));
  c.setFontUnderline(s.Contains(fsUnderline));
  c.setFontStrikeOut(s.Contains(fsStrikeOut));
  edit_->Inner()->mergeCurrentCharFormat(c);
}

// ---- TRichEditStrings ----

void TRichEditStrings::Clear() { edit_->Clear(); }

void TRichEditStrings::LoadFromFile(const AnsiString& fileName) {
  const std::optional<std::string> bytes = ReadWholeFile(fileName, kMaxTextFileBytes);
  if (!bytes) throw EFOpenError(fileName);
  edit_->CommitComposition();
  Refill(
      edit_->Inner(),
      [&](QTextDocument* doc) {
        if (edit_->GetPlainText() || !vcl::rtf::Read(*bytes, doc)) SetPlain(doc, *bytes, edit_->FontFormat());
      },
      0);
}

void TRichEditStrings::SaveToFile(const AnsiString& fileName) const {
  edit_->CommitComposition();
  const QTextDocument* doc = edit_->Inner()->document();
  const std::string bytes = edit_->GetPlainText() ? TextOf(doc) : vcl::rtf::Write(*doc);
  if (!WriteWholeFile(fileName, bytes)) throw EFCreateError(fileName);
}

// ---- TRichEdit ----

TRichEdit::TRichEdit(TComponent* owner)
    : TWinControl(owner),
      edit_(new NoteEdit(this)),
      lines_(std::make_unique<TRichEditStrings>(this)),
      selAttributes_(std::make_unique<TTextAttributes>(this)) {
  edit_->setAcceptRichText(true);
  edit_->setTabChangesFocus(true);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->document()->setDocumentMargin(2);
  setFocusProxy(edit_);
  setFocusPolicy(Qt::StrongFocus);
  ForwardMouseOf(edit_->viewport());
  edit_->installEventFilter(this);
  SetColor(clWindow);
  resize(185, 89);
  ColorChanged();
  FontChanged();
}

// The engine taken goes back before the program ends: the desktop keeps it.
TRichEdit::~TRichEdit() {
  edit_->removeEventFilter(this);
  if (tookInputMethod_) vcl::GiveBackInputMethod();
  vcl::FinishInputMethodRequests(2000);
}

AnsiString TRichEdit::GetText() const {
  CommitComposition();
  return TextOf(edit_->document());
}

void TRichEdit::SetText(const AnsiString& t) {
  CommitComposition();
  Refill(edit_, [&](QTextDocument* doc) { SetPlain(doc, t, FontFormat()); });
}

void TRichEdit::Clear() {
  CommitComposition();
  edit_->clear();
  ApplyFont();
}

TBorderStyle TRichEdit::GetBorderStyle() const { return edit_->frameShape() == QFrame::NoFrame ? bsNone : bsSingle; }

void TRichEdit::SetBorderStyle(TBorderStyle s) {
  edit_->setFrameStyle(s == bsNone ? QFrame::NoFrame : QFrame::StyledPanel | QFrame::Sunken);
}

QTextCharFormat TRichEdit::FontFormat() const { return FormatOfFont(*GetFont()); }

void TRichEdit::ApplyFont() {
  const QTextCharFormat format = FontFormat();
  QTextDocument* doc = edit_->document();
  // Restyled with the layout off, and then laid out anew, a screen at a
  // time: restyled with the layout on, each paragraph moved every one
  // below it (a note of 10,000 lines took 40 s), and Qt left the blocks
  // restyled this way without laid-out lines until something else laid
  // them out (a key, a new size), so that the view, and every picture
  // taken of it, showed no text.
  doc->setLayoutEnabled(false);
  doc->setDefaultFont(format.font());
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QTextCursor c(b);
    c.mergeBlockCharFormat(format);
  }
  edit_->setCurrentCharFormat(format);
  doc->setLayoutEnabled(true);
}

void TRichEdit::resizeEvent(QResizeEvent* e) {
  TWinControl::resizeEvent(e);
  edit_->setGeometry(rect());
}

// The text area shows the control's Cursor; crDefault shows the I-beam of
// a text control.
bool TRichEdit::event(QEvent* e) {
  if (e->type() == QEvent::CursorChange) {
    if (testAttribute(Qt::WA_SetCursor))
      edit_->viewport()->setCursor(cursor());
    else
      edit_->viewport()->setCursor(Qt::IBeamCursor);
  }
  return TWinControl::event(e);
}

// The input method the control asks for is its own while it has the focus
// (a popup of its own aside): the desktop's other programs get theirs back
// when the focus leaves, and the word being composed stays here.
bool TRichEdit::eventFilter(QObject* watched, QEvent* e) {
  const bool focus = e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut;
  if (watched == edit_ && focus && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
    if (e->type() == QEvent::FocusIn) {
      if (!imeName_.empty()) tookInputMethod_ = vcl::TakeInputMethod(imeName_) || tookInputMethod_;
    } else {
      vcl::CommitComposition(edit_);
      if (tookInputMethod_) vcl::GiveBackInputMethod();
      tookInputMethod_ = false;
    }
  }
  return TWinControl::eventFilter(watched, e);
}

void TRichEdit::CommitComposition() const { vcl::CommitComposition(edit_); }

void TRichEdit::ColorChanged() {
  QPalette p = edit_->palette();
  p.setColor(QPalette::Base, vcl::QtColour(GetColor()));
  p.setColor(QPalette::Text, vcl::QtColour(GetFont()->GetColor()));
  edit_->setPalette(p);
}

void TRichEdit::FontChanged() {
  ApplyFont();
  ColorChanged();
}

void TRichEdit::PasteFromClipboard() {
  // Qt's text edit crashes on an empty clipboard (one no client owns, as
  // after the desktop starts): there is nothing to paste then.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data && !data->formats().isEmpty()) edit_->paste();
}
