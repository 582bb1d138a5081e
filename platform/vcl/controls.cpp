/*
 * Maps Qt widgets onto the class library's controls. TControl is a QWidget that keeps its own
 * visible, align, colour and font state, passes parent colour and font down to children that
 * follow them, and makes the library's mouse-down, move, up, click and double-click events from Qt
 * mouse events, both its own and those filtered from inner widgets. Graphic controls paint on
 * their form, so their moves, shows and reorders invalidate the form's region instead of their
 * own. TWinControl lays out aligned children edge by edge and turns Qt keys into virtual-key
 * codes, routing each key so the focused control and its form's KeyPreview handlers run once while
 * Qt passes unused keys to the parents.
 */
#include "platform/vcl/controls.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

#include "platform/text/gbk.h"
#include "platform/vcl/events.h"
#include "platform/vcl/forms.h"

namespace {

// For any other button, false is returned and *out is left unchanged.
bool ButtonOf(Qt::MouseButton b, TMouseButton* out) {
  switch (b) {
    case Qt::LeftButton: *out = mbLeft; return true;
    case Qt::RightButton: *out = mbRight; return true;
    case Qt::MiddleButton: *out = mbMiddle; return true;
    default: return false;  // wheel and extra buttons give no press or release
  }
}

struct KeyCode {
  int qt;
  WORD vk;
};
// Qt keys that do not match Windows virtual-key codes by arithmetic, paired with those codes;
// Return and Enter share one code.
const KeyCode kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},     {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11}, {Qt::Key_Alt, 0x12},      {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},  {Qt::Key_Space, 0x20},    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},     {Qt::Key_Home, 0x24},     {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},   {Qt::Key_Down, 0x28},     {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
};

}  // namespace

namespace vcl {

// ssDouble is never set here, because the double-click callers add it. The key callers pass no
// buttons.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s;
  if (modifiers & Qt::ShiftModifier) s << ssShift;
  if (modifiers & Qt::AltModifier) s << ssAlt;
  if (modifiers & Qt::ControlModifier) s << ssCtrl;
  if (buttons & Qt::LeftButton) s << ssLeft;
  if (buttons & Qt::RightButton) s << ssRight;
  if (buttons & Qt::MiddleButton) s << ssMiddle;
  return s;
}

WORD VirtualKeyOf(int qtKey) {
  // Qt's digit and letter keys have the same numbers as their virtual-key codes, so they pass
  // through unchanged. F1 becomes 0x70 and F12 becomes 0x7B; an unmapped key gives 0.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return WORD(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return WORD(0x70 + (qtKey - Qt::Key_F1));
  for (const KeyCode& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

}  // namespace vcl

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner), QWidget(nullptr), font_(std::make_unique<TFont>()) {
  setMouseTracking(true);  // moves arrive with no button held, as the library has them
  // A change not made by AdoptParentFont sets the font by hand, so the control stops following its
  // parent. The new font is then pushed to each child that still follows.
  font_->OnChange = [this](TObject*) {
    if (!adopting_) parentFont_ = false;
    FontChanged();
    if (auto* w = dynamic_cast<TWinControl*>(this))
      for (QObject* o : w->ChildHost()->children())
        if (auto* c = dynamic_cast<TControl*>(o); c && c->parentFont_) c->AdoptParentFont();
  };
}

// The handler is cleared first, so a font change during destruction does not call back into a
// control being torn down.
TControl::~TControl() { font_->OnChange = nullptr; }

void TControl::SetBounds(int left, int top, int width, int height) {
  // Negative sizes are held at 0. The early return when nothing moved is what lets AlignControls,
  // which calls SetBounds on each child, come to rest.
  const QRect old = geometry(), now(left, top, std::max(0, width), std::max(0, height));
  if (old == now) return;
  setGeometry(now);
  // A hidden widget hears of its new size only when shown; the library
  // lays out its aligned children at once.
  if (auto* w = dynamic_cast<TWinControl*>(this); w && !isVisible() && old.size() != now.size()) w->AlignControls();
  // The union of the old and new places is repainted on the form: old (0,0,10,10) and new
  // (5,0,10,10) invalidate (0,0,15,10).
  if (IsGraphic() && visible_) InvalidateOnForm(QRegion(old).united(now).boundingRect());
  if (align_ != alNone) RequestAlign();
  if (parent_) parent_->ChildChanged();
}

void TControl::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  // The focus inside a control that hides goes to its parent, as the form
  // library has it; Qt would pass it on to the next control of the tab order.
  if (QWidget* focus = QApplication::focusWidget(); !v && parent_ && focus && (focus == this || isAncestorOf(focus)))
    static_cast<QWidget*>(parent_)->setFocus(Qt::OtherFocusReason);
  // Without a parent only the flag changes; SetParent applies it to the widget later.
  if (parent_) setVisible(v);
  // The stacking is fixed only once the native window exists.
  if (v && parent_ && internalWinId()) KeepFormOrder();
  if (IsGraphic()) InvalidateOnForm(geometry());
  if (align_ != alNone) RequestAlign();
  if (parent_) parent_->ChildChanged();
}

// A control's X window is made when it is first shown, above its siblings,
// and mapped again where it was: shown, it goes over the siblings before it
// in the form and those after it go back over it, in their order, so that
// the form's order decides whichever was shown first.
void TControl::KeepFormOrder() {
  const QObjectList siblings = parentWidget()->children();
  raise();
  // If this control is missing from its siblings, indexOf gives -1, so i starts at 0 and the loop
  // does not run. Top-level windows among the siblings are skipped.
  for (qsizetype i = siblings.indexOf(this) + 1; i > 0 && i < siblings.size(); ++i)
    if (auto* w = qobject_cast<QWidget*>(siblings[i]); w && !w->isWindow()) w->raise();
}

void TControl::SetAlign(TAlign a) {
  if (align_ == a) return;
  align_ = a;
  // A change of alignment lays out the parent's children again.
  RequestAlign();
}

void TControl::RequestAlign() const {
  // A control without a parent has nothing to align it.
  if (parent_) parent_->AlignControls();
}

void TControl::SetCursor(TCursor c) {
  cursor_ = c;
  ApplyCursor();
}

void TControl::ApplyCursor() {
  // crDefault unsets the cursor, so the widget takes its parent's.
  if (cursor_ == crDefault)
    unsetCursor();
  else
    setCursor(Screen->QtCursor(cursor_));
}

void TControl::SetColor(TColor c) {
  // Setting a colour always stops following the parent, even when the colour is unchanged.
  parentColour_ = false;
  if (colour_ == c) return;
  colour_ = c;
  ColorChanged();
}

void TControl::SetParentColor(bool v) {
  parentColour_ = v;
  // Turning this off keeps the colour the control has now.
  if (v) AdoptParentColor();
}

void TControl::AdoptParentColor() {
  if (!parent_) return;
  TColor c = parent_->GetColor();
  if (c != colour_) {
    colour_ = c;
    ColorChanged();
  }
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v) AdoptParentFont();
}

void TControl::AdoptParentFont() {
  if (!parent_) return;
  // The adopting_ flag tells the font's change handler that this Assign comes from the parent, so
  // parentFont_ stays set.
  adopting_ = true;
  font_->Assign(parent_->GetFont());
  adopting_ = false;
}

void TControl::SetParent(TWinControl* p) {
  if (p == parent_) return;
  TWinControl* old = parent_;
  // The control's old place on the old form is repainted before it leaves.
  if (IsGraphic() && visible_ && old) InvalidateOnForm(geometry());
  parent_ = p;
  // The Qt parent is the new parent's ChildHost, which need not be the control itself.
  setParent(p ? p->ChildHost() : nullptr);
  if (p) {
    // Qt hides a widget that it reparents, so the library's own flag is applied again.
    setVisible(visible_);
    if (parentColour_) AdoptParentColor();
    if (parentFont_) AdoptParentFont();
    if (IsGraphic() && visible_) InvalidateOnForm(geometry());
  }
  ParentChanged();
  // Both the old and the new parent lay out their children again.
  if (old) old->AlignControls(), old->ChildChanged();
  if (p) p->AlignControls(), p->ChildChanged();
}

void TControl::SetText(const AnsiString& t) {
  // Setting the same text fires no TextChanged.
  if (t == text_) return;
  text_ = t;
  TextChanged();
}

void TControl::BringToFront() {
  // A graphic control is drawn by its form, so changing its stacking needs the form to repaint it.
  raise();
  if (IsGraphic()) InvalidateOnForm(geometry());
}

void TControl::SendToBack() {
  lower();
  if (IsGraphic()) InvalidateOnForm(geometry());
}

void TControl::Invalidate() { update(); }
void TControl::Repaint() { repaint(); }

TPoint TControl::ClientToScreen(const TPoint& p) const {
  QPoint g = mapToGlobal(QPoint(p.X, p.Y));
  return TPoint(g.x(), g.y());
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
  QPoint l = mapFromGlobal(QPoint(p.X, p.Y));
  return TPoint(l.x(), l.y());
}

TForm* TControl::ParentForm() const {
  // The walk starts at this control, so a form is its own ParentForm.
  for (const TControl* c = this; c; c = c->parent_)
    if (auto* f = dynamic_cast<const TForm*>(c)) return const_cast<TForm*>(f);
  return nullptr;
}

void TControl::InvalidateOnForm(const QRect& r) const {
  if (!parent_) return;
  // Only a direct parent that is a form is repainted; a graphic control inside a panel invalidates
  // nothing here.
  if (auto* form = dynamic_cast<TForm*>(parent_)) form->InvalidateRegion(QRegion(r));
}

bool TControl::HintShown() const {
  // Following the parent walks up the chain; a control with no parent uses its own value.
  if (!parentShowHint_) return showHint_;
  return parent_ ? parent_->HintShown() : showHint_;
}

void TControl::Click() { vcl::Fire(OnClick, static_cast<TObject*>(this)); }
void TControl::DblClick() { vcl::Fire(OnDblClick, static_cast<TObject*>(this)); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  vcl::Fire(OnMouseDown, static_cast<TObject*>(this), button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  vcl::Fire(OnMouseMove, static_cast<TObject*>(this), shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  vcl::Fire(OnMouseUp, static_cast<TObject*>(this), button, shift, x, y);
}

// Where the pointer is on the control as it stands now: an event made
// before the control's window moved (a panel dragged by its strip) is not
// taken relative to where the window was.
QPoint TControl::LocalPoint(const QMouseEvent* e) const { return mapFromGlobal(e->globalPosition().toPoint()); }

void TControl::mousePressEvent(QMouseEvent* e) {
  e->accept();
  TMouseButton b;
  // Other buttons are accepted but fire no library event.
  if (!ButtonOf(e->button(), &b)) return;
  // The form's pending painting is flushed before the handler runs.
  if (TForm* f = ParentForm()) f->FlushPaint();
  // A press the form takes as its caption fires no MouseDown and sets no clicked_.
  if (b == mbLeft && CaptionTook(e)) return;
  if (b == mbLeft) clicked_ = true;
  const QPoint p = LocalPoint(e);
  MouseDown(b, vcl::ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TControl::mouseDoubleClickEvent(QMouseEvent* e) {
  e->accept();
  TMouseButton b;
  if (!ButtonOf(e->button(), &b)) return;
  if (TForm* f = ParentForm()) f->FlushPaint();
  if (b == mbLeft && CaptionTook(e)) return;
  const QPoint p = LocalPoint(e);
  // The second press of a double click is a press too: its release clicks.
  if (b == mbLeft) clicked_ = true, DblClick();
  // ssDouble marks the press as the second press of a double click.
  MouseDown(b, vcl::ShiftOf(e->modifiers(), e->buttons()) << ssDouble, p.x(), p.y());
}

// A left press on the form's own surface (the form, or a graphic control
// on it) is first the form window's hit test.
bool TControl::CaptionTook(QMouseEvent* e) {
  TForm* form = ParentForm();
  // Only the form itself, or a graphic control placed directly on it, hit-tests as the caption.
  return form && (form == this || (IsGraphic() && parent_ == form)) &&
         form->CaptionPress(e->globalPosition().toPoint());
}

void TControl::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  if (TForm* f = ParentForm()) f->FlushPaint();
  const QPoint p = LocalPoint(e);
  MouseMove(vcl::ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TControl::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  TMouseButton b;
  if (!ButtonOf(e->button(), &b)) return;
  if (TForm* f = ParentForm()) f->FlushPaint();
  const QPoint p = LocalPoint(e);
  // A click needs a left press that began on this control and a release inside it; pressing here
  // and then dragging out gives no click.
  const bool click = b == mbLeft && clicked_ && rect().contains(p);
  if (b == mbLeft) clicked_ = false;
  MouseUp(b, vcl::ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
  // Click fires after MouseUp, as in the library.
  if (click) Click();
}

bool TControl::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // Otherwise Qt's own tooltip handling runs.
    if (!hint_.empty() && HintShown() && Application->ShowHint) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), gbk::ToQString(hint_), this);
      return true;
    }
  }
  return QWidget::event(e);
}

void TControl::ForwardMouseOf(QWidget* inner) {
  // Each event of the inner widget passes through eventFilter first.
  inner->installEventFilter(this);
  inner->setMouseTracking(true);
}

bool TControl::eventFilter(QObject* watched, QEvent* e) {
  auto* inner = qobject_cast<QWidget*>(watched);
  // Events addressed to the control itself are not filtered.
  if (!inner || inner == this) return false;
  QEvent::Type t = e->type();
  if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
    // Keys typed into an inner widget (an edit's line edit) go through the
    // control's key events first; a handler that clears the key keeps it.
    auto* win = dynamic_cast<TWinControl*>(this);
    auto* k = static_cast<QKeyEvent*>(e);
    WORD key = vcl::VirtualKeyOf(k->key());
    // Controls that are not window controls leave keys to the inner widget.
    if (!win) return false;
    // This marks the event so that, if Qt passes it up to keyPressEvent or keyReleaseEvent, the
    // handlers do not run a second time.
    win->filteredKey_ = e;
    // Unmapped keys (code 0) skip KeyDown; returning true swallows a key whose handler cleared it.
    if (key && !(t == QEvent::KeyPress ? win->KeyDown(key, vcl::ShiftOf(k->modifiers(), {}))
                                        : win->KeyUp(key, vcl::ShiftOf(k->modifiers(), {}))))
      return true;
    if (t == QEvent::KeyPress) {
      std::string text = gbk::FromQString(k->text());
      // Only a single printable byte raises OnKeyPress, so a two-byte GBK character does not. The
      // form's handler runs first with KeyPreview, and a character set to 0 is swallowed.
      if (text.size() == 1 && (unsigned char)text[0] >= ' ') {
        char c = text[0];
        if (TForm* f = ParentForm(); f && f->KeyPreview) vcl::Fire(f->OnKeyPress, static_cast<TObject*>(f), c);
        if (c) vcl::Fire(win->OnKeyPress, static_cast<TObject*>(this), c);
        if (!c) return true;
      }
    }
    return false;
  }
  // Other event types pass through untouched.
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove &&
      t != QEvent::MouseButtonDblClick)
    return false;
  auto* m = static_cast<QMouseEvent*>(e);
  const QPoint p = LocalPoint(m);
  // The button is used only when ButtonOf recognised it.
  TMouseButton b = mbLeft;
  const bool button = ButtonOf(m->button(), &b);
  const TShiftState shift = vcl::ShiftOf(m->modifiers(), m->buttons());
  if (TForm* f = ParentForm()) f->FlushPaint();
  if (t == QEvent::MouseMove) {
    MouseMove(shift, p.x(), p.y());
  } else if (button && t == QEvent::MouseButtonRelease) {
    const bool click = b == mbLeft && clicked_ && rect().contains(p);
    if (b == mbLeft) clicked_ = false;
    MouseUp(b, shift, p.x(), p.y());
    if (click) Click();
  } else if (button) {
    if (b == mbLeft) clicked_ = true;
    if (t == QEvent::MouseButtonDblClick && b == mbLeft) DblClick();
    MouseDown(b, t == QEvent::MouseButtonDblClick ? TShiftState(shift) << ssDouble : shift, p.x(), p.y());
  }
  return false;  // the inner widget does its own work too (editing, selection)
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

HWND TWinControl::GetHandle() const {
  auto* self = const_cast<TWinControl*>(this);
  // A child widget is first given a native window of its own; winId creates it. Without a window
  // handle the result is 0.
  if (!isWindow()) self->setAttribute(Qt::WA_NativeWindow);
  self->winId();
  return windowHandle() ? HWND(windowHandle()->winId()) : 0;
}

void TWinControl::SetFocus() {
  // An inactive top window is activated before the focus is set.
  if (QWidget* top = window(); top && !top->isActiveWindow()) top->activateWindow();
  setFocus(Qt::OtherFocusReason);
}

int TWinControl::GetControlCount() const {
  int n = 0;
  // Only TControl children count; other Qt children of the host, such as inner widgets, are
  // skipped.
  for (QObject* o : ChildHost()->children())
    if (dynamic_cast<TControl*>(o)) ++n;
  return n;
}

TControl* TWinControl::Controls(int i) const {
  int n = 0;
  for (QObject* o : ChildHost()->children())
    if (auto* c = dynamic_cast<TControl*>(o); c && n++ == i) return c;
  throw EListError::IndexOutOfBounds(i);
}

void TWinControl::AlignControls() {
  // SetBounds on a child calls back into this method through RequestAlign; the flag stops that
  // re-entry.
  if (aligning_) return;
  aligning_ = true;
  TRect r = AlignRect();
  // Every top-aligned control is placed first, then bottom, left and right, and client-aligned
  // ones take the rest. In 200×100, a top child of height 20 gets (0,0,200,20), then a left child
  // of width 50 gets (0,20,50,100), and the client gets (50,20,200,100).
  const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign a : order) {
    std::vector<TControl*> list;
    for (QObject* o : ChildHost()->children())
      if (auto* c = dynamic_cast<TControl*>(o); c && c->align_ == a && c->visible_) list.push_back(c);
    // Of one kind, the one nearest its edge comes first.
    std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case alTop: return x->GetTop() < y->GetTop();
        // The child whose bottom edge is lowest comes first.
        case alBottom: return x->GetTop() + x->GetHeight() > y->GetTop() + y->GetHeight();
        case alLeft: return x->GetLeft() < y->GetLeft();
        case alRight: return x->GetLeft() + x->GetWidth() > y->GetLeft() + y->GetWidth();
        default: return false;
      }
    });
    for (TControl* c : list) {
      const int w = c->GetWidth(), h = c->GetHeight();
      switch (a) {
        case alTop: c->SetBounds(r.Left, r.Top, r.Width(), h), r.Top += h; break;
        case alBottom: c->SetBounds(r.Left, r.Bottom - h, r.Width(), h), r.Bottom -= h; break;
        case alLeft: c->SetBounds(r.Left, r.Top, w, r.Height()), r.Left += w; break;
        case alRight: c->SetBounds(r.Right - w, r.Top, w, r.Height()), r.Right -= w; break;
        // Several client-aligned controls all get the same remaining rectangle.
        default: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
      }
    }
  }
  aligning_ = false;
}

void TWinControl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Each resize lays the aligned children out again.
  AlignControls();
}

void TWinControl::ColorChanged() {
  update();
  for (QObject* o : ChildHost()->children())
    if (auto* c = dynamic_cast<TControl*>(o); c && c->parentColour_) c->AdoptParentColor();
}

void TWinControl::FontChanged() { update(); }

void TWinControl::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  vcl::Fire(OnEnter, static_cast<TObject*>(this));
}

void TWinControl::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  vcl::Fire(OnExit, static_cast<TObject*>(this));
}

bool TWinControl::KeyDown(WORD& key, TShiftState shift) {
  // With KeyPreview the form sees the key first and may clear it; the form never previews its own
  // keys. The result says whether the key survived.
  if (TForm* f = ParentForm(); f && f != this && f->KeyPreview) f->KeyDown(key, shift);
  if (key) vcl::Fire(OnKeyDown, static_cast<TObject*>(this), key, shift);
  return key != 0;
}

bool TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (TForm* f = ParentForm(); f && f != this && f->KeyPreview) f->KeyUp(key, shift);
  if (key) vcl::Fire(OnKeyUp, static_cast<TObject*>(this), key, shift);
  return key != 0;
}

// A key runs the events of the control that holds the focus (and of its
// form with KeyPreview) once; when that control leaves the key unused, Qt
// passes it on to the parents, whose own key events must not run for it.
bool TWinControl::KeyIsAnothers() const {
  // The walk goes from the focus widget up to the first window control; if that control is not
  // this one, the key belongs to another control. With no focus widget, the key counts as this
  // control's own.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* c = dynamic_cast<const TWinControl*>(w)) return c != this;
  return false;
}

void TWinControl::keyPressEvent(QKeyEvent* e) {
  WORD key = vcl::VirtualKeyOf(e->key());
  // Qt passes the key on to the parent unhandled.
  if (e != filteredKey_ && KeyIsAnothers()) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (e == filteredKey_) {  // passed on by the inner widget: its events ran already
    filteredKey_ = nullptr;
    // Enter and Escape still go to the form's DialogKey after the inner widget's events.
    if (TForm* f = ParentForm(); f && (key == 0x0D || key == 0x1B) && f->DialogKey(key)) return;
    QWidget::keyPressEvent(e);
    return;
  }
  // A handler that cleared the key stops it here, before DialogKey and Qt.
  if (key && !KeyDown(key, vcl::ShiftOf(e->modifiers(), {}))) return;
  if (TForm* f = ParentForm(); f && (key == 0x0D || key == 0x1B) && f->DialogKey(key)) return;
  std::string text = gbk::FromQString(e->text());
  // The same single-byte rule as for inner widgets, with the form skipped when it is this control.
  if (text.size() == 1 && (unsigned char)text[0] >= ' ') {
    char c = text[0];
    if (TForm* f = ParentForm(); f && f != this && f->KeyPreview) vcl::Fire(f->OnKeyPress, static_cast<TObject*>(f), c);
    if (c) vcl::Fire(OnKeyPress, static_cast<TObject*>(this), c);
    if (!c) return;
  }
  QWidget::keyPressEvent(e);
}

void TWinControl::keyReleaseEvent(QKeyEvent* e) {
  WORD key = vcl::VirtualKeyOf(e->key());
  // A release already handled through the filter, or one belonging to another control, is only
  // passed on.
  if (e == filteredKey_ || KeyIsAnothers()) {
    filteredKey_ = nullptr;
    QWidget::keyReleaseEvent(e);
    return;
  }
  if (key && !KeyUp(key, vcl::ShiftOf(e->modifiers(), {}))) return;
  QWidget::keyReleaseEvent(e);
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) { setFocusPolicy(Qt::NoFocus); }
