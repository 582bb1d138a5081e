// The lesson manager's handlers: the settings folder and the default
// teacher at start-up, selecting and unlocking teachers, the teacher list,
// volumes, lessons, personal settings, OK, and the password dialogs.
#include "board/lessons.h"

#include "board/board.h"
#include "board/lesson_keys.h"
#include "board/password.h"
#include "board/password_change.h"
#include "board/toolbar.h"
#include "platform/fs/drives.h"
#include "platform/fs/files.h"
#include "platform/fs/folders.h"
#include "platform/text/gbk.h"

#include <set>

TForm6* Form6 = nullptr;

namespace {

void FillNumbers(TListBox* list, int count) {
  list->Items->Clear();
  for (int i = 1; i <= count; ++i) list->Items->Add(IntToStr(i));
}

void AddNextNumber(TListBox* list) { list->Items->Add(IntToStr(list->Items->Count + 1)); }

// Whether the personal settings shown differ from those stored.
bool Changed(const TeacherSettings& stored, const TeacherSettings& shown) {
  return stored.pen != shown.pen || stored.background != shown.background || stored.width != shown.width;
}

// The last number goes; the selection stays where it was if it still can.
void RemoveLastNumber(TListBox* list) {
  const int count = list->Items->Count;
  if (count == 0) return;
  const int selected = list->ItemIndex;
  list->Items->Delete(count - 1);
  list->ItemIndex = selected < count - 1 ? selected : -1;
}

// A name whose section still holds the password of a teacher deleted or
// renamed away keeps that teacher's lessons (they are found by the name):
// only a teacher with that same password may take it.
bool KeptByPassword(const TIniFile& ini, const std::string& name, const std::string& ownCode) {
  const std::string code = ReadTeacher(ini, name).password;
  return code != "0" && code != ownCode;
}

const char kKeptName[] = "该名称仍受原教师的密码保护，请输入其它教师姓名！";
const char kNotStored[] = "设置保存失败！";

}  // namespace

void ShowPlainMessage(const std::string& text) { Application->MessageBox(text, Application->Title, MB_OK); }

TForm6::TForm6(TComponent* owner) : TForm(owner) { BuildForm(); }

// ---- the manager's state ----

std::string TForm6::SettingsFile() const { return SettingsFolder + "datb.sec"; }

std::string TForm6::TeacherSection() const {
  return UnlockedTeacher.empty() ? std::string(kDefaultTeacherSection) : UnlockedTeacher;
}

std::string TForm6::LessonKey() const { return ::LessonKey(UnlockedTeacher, Edit2->Text(), Edit3->Text()); }

void TForm6::Unlock(const std::string& teacher) {
  UnlockedTeacher = teacher;
  Edit1->Text = teacher;
  TeacherUnlocked = 1;
}

void TForm6::Lock() {
  TeacherUnlocked = 0;
  UnlockedTeacher.clear();
}

bool TForm6::CheckUnlocked() const {
  if (TeacherUnlocked == 1 && !UnlockedTeacher.empty()) return true;
  ShowPlainMessage("请选择任课教师！");
  return false;
}

void TForm6::ShowTeacher(const std::string& section) {
  const TeacherSettings s = ReadTeacher(TIniFile(SettingsFile()), section);
  FillNumbers(ListBox2, s.volumes);
  FillNumbers(ListBox3, s.lessons);
  LCP->Color = s.pen;
  RCP->Color = s.background;
  Edit4->Text = s.width;
  TeacherPassword = s.password;
  ShownTeacher = section == kDefaultTeacherSection ? "" : section;
}

void TForm6::ClearTeacher() {
  Edit1->Text = "";
  if (ShownTeacher.empty()) return;
  ShowTeacher(TIniFile(SettingsFile()).ReadString(kTeacherListSection, "te0", kDefaultTeacherSection));
  ShownTeacher.clear();
}

TeacherSettings TForm6::Shown() const {
  TeacherSettings s;
  s.volumes = ListBox2->Items->Count;
  s.lessons = ListBox3->Items->Count;
  s.pen = LCP->Color;
  s.background = RCP->Color;
  s.width = Edit4->Text;
  s.password = TeacherPassword;
  return s;
}

void TForm6::ListTeachers(const TIniFile& ini) {
  ListBox1->Items->Clear();
  ListBox1->Items->Add(kDefaultTeacherEntry);
  for (const std::string& name : ReadTeacherList(ini)) ListBox1->Items->Add(name);
}

std::vector<std::string> TForm6::NamedTeachers() const {
  std::vector<std::string> names;
  for (int i = 1; i < ListBox1->Items->Count; ++i) names.push_back(ListBox1->Items->Get(i));
  return names;
}

// ---- creation and showing ----

void TForm6::FormCreate(TObject*) {
  const char letter = GetDriveType("E:\\") == DRIVE_FIXED ? 'E' : GetDriveType("D:\\") == DRIVE_FIXED ? 'D' : 'C';
  const std::string drive(1, letter);
  SettingsFolder = drive + ":\\Program files\\Common files\\system\\";
  if (!DirectoryExists(SettingsFolder))
    for (const char* level : {":\\Program files", ":\\Program files\\Common files", ":\\Program files\\Common files\\system"})
      CreateDir(drive + level);

  TIniFile ini(SettingsFile());
  // An empty value or a drive that is not there leaves the settings drive.
  const std::string stored = ini.ReadString(kTeacherListSection, "drive", drive);
  DriveComboBox1->Drive = letter;
  if (!stored.empty()) DriveComboBox1->Drive = stored[0];

  ListTeachers(ini);
  ShowTeacher(ini.ReadString(kTeacherListSection, "te0", kDefaultTeacherSection));
  ShownTeacher.clear();

  Form3->LCP->Color = LCP->Color;
  Form3->RCP->Color = RCP->Color;
  Form3->Edit1->Text = Edit4->Text;
  Form3->Canvas->Pen->Color = LCP->Color;
  Form3->Canvas->Pen->Width = StrToInt(Edit4->Text);
  Form3->Color = RCP->Color;
  Form3->NoteColour = TForm3::NoteColourFor(RCP->Color);
  Form3->Invalidate();
}

void TForm6::FormShow(TObject*) {
  // The board locks the manager before it shows it: whoever was unlocked
  // last time is forgotten, and nobody is selected.
  if (TeacherUnlocked == 1) return;
  Lock();
  ListBox1->ItemIndex = -1;
}

// ---- teachers ----

void TForm6::ListBox1Click(TObject*) {
  Lock();
  const int i = ListBox1->ItemIndex;
  if (i < 0) return;
  const std::string entry = ListBox1->Items->Get(i);
  // The default teacher has no password (it is never unlocked).
  const std::string code = i == 0 ? "0" : TIniFile(SettingsFile()).ReadString(entry, "ma", "0");
  if (code != "0") return Prompt(entry);
  if (i == 0) {
    Edit1->Text = kDefaultTeacherSection;
  } else {
    Unlock(entry);
  }
  ShowTeacher(Edit1->Text);
  if (Edit1->Text == kDefaultTeacherSection) Edit1->Text = "";
}

void TForm6::Prompt(const std::string& teacher) {
  Form7->PromptMode = 1;
  Form7->Teacher = teacher;
  Form7->Label1->Caption = "请输入任课教师个人密码：";
  Form7->Edit1->Text = "";
  Form7->ShowModal();
}

void TForm6::Edit1Change(TObject*) {
  // Typing in the name box locks the manager; the unlocked teacher is kept
  // for a rename, which takes the typed name.
  if (TeacherUnlocked == 1 && Edit1->Text != UnlockedTeacher) TeacherUnlocked = 0;
}

void TForm6::Button1Click(TObject*) {
  const std::string name = Edit1->Text;
  std::vector<std::string> list = NamedTeachers();
  list.insert(list.begin(), kDefaultTeacherEntry);
  const std::string problem = TeacherNameProblem(name, list);
  if (!problem.empty()) return ShowPlainMessage(problem);
  if (!KeptByPassword(TIniFile(SettingsFile()), name, "0")) {
    ListBox1->Items->Add(name);
    return;
  }
  // The name's own teacher, deleted or renamed away, has it back with its
  // password: listed again, selected and unlocked.
  Prompt(name);
  if (TeacherUnlocked != 1 || UnlockedTeacher != name) return;
  ListBox1->Items->Add(name);
  ListBox1->ItemIndex = ListBox1->Items->Count - 1;
}

void TForm6::Button2Click(TObject*) {
  // The teacher renamed is the one unlocked, still selected; the name box
  // holds its new name.
  const int i = ListBox1->ItemIndex;
  if (UnlockedTeacher.empty() || i < 1 || ListBox1->Items->Get(i) != UnlockedTeacher)
    return ShowPlainMessage("请选择任课教师！");
  const std::string name = Edit1->Text;
  std::vector<std::string> list = NamedTeachers();
  list.insert(list.begin(), kDefaultTeacherEntry);
  const std::string problem = TeacherNameProblem(name, list, i);
  if (!problem.empty()) return ShowPlainMessage(problem);
  TIniFile ini(SettingsFile());
  // The teacher keeps the password stored for it now, also one set or
  // changed since it was unlocked.
  TeacherSettings renamed = Shown();
  renamed.password = ReadTeacher(ini, UnlockedTeacher).password;
  if (KeptByPassword(ini, name, renamed.password)) return ShowPlainMessage(kKeptName);
  const std::string pictures = ini.ReadString(UnlockedTeacher, "dcu", "");
  const bool written = ini.Update([&](IniText& t) {
    if (!SetTeacher(t, name, renamed, true)) return false;
    // The picture folder goes with the teacher; the old section stays.
    if (!pictures.empty() && !SameTeacherName(name, UnlockedTeacher)) t.Set(name, "dcu", pictures);
    return true;
  });
  if (!written) return ShowPlainMessage(kNotStored);
  ListBox1->Items->Strings[i] = name;
  Unlock(name);
  ShownTeacher = name;
  TeacherPassword = renamed.password;
}

void TForm6::Button5Click(TObject*) {
  if (!CheckUnlocked()) return;
  const int i = ListBox1->ItemIndex;
  if (i < 1 || ListBox1->Items->Get(i) != UnlockedTeacher) return ShowPlainMessage("请选择任课教师！");
  TIniFile ini(SettingsFile());
  const std::string code = ReadTeacher(ini, UnlockedTeacher).password;
  std::vector<std::string> left = NamedTeachers();
  left.erase(left.begin() + (i - 1));
  // The section goes with the teacher's entry, in one rewrite. Its
  // password stays, and with it the name, so that nobody else takes the
  // name and with it the deleted teacher's lessons.
  const bool written = ini.Update([&](IniText& t) {
    t.EraseSection(UnlockedTeacher);
    if (code != "0") t.Set(UnlockedTeacher, "ma", code);
    return SetTeacherList(t, left);
  });
  if (!written) return ShowPlainMessage(kNotStored);
  ListBox1->Items->Delete(i);
  Lock();
  ClearTeacher();
}

// ---- volumes and lessons ----

void TForm6::Button3Click(TObject*) {
  if (CheckUnlocked()) AddNextNumber(ListBox2);
}

void TForm6::Button4Click(TObject*) {
  if (CheckUnlocked()) AddNextNumber(ListBox3);
}

void TForm6::Button6Click(TObject*) {
  if (CheckUnlocked()) RemoveLastNumber(ListBox2);
}

void TForm6::Button7Click(TObject*) {
  if (CheckUnlocked()) RemoveLastNumber(ListBox3);
}

void TForm6::ListBox2Click(TObject*) {
  if (ListBox2->ItemIndex >= 0) Edit2->Text = ListBox2->Items->Get(ListBox2->ItemIndex);
}

void TForm6::ListBox3Click(TObject*) {
  if (ListBox3->ItemIndex >= 0) Edit3->Text = ListBox3->Items->Get(ListBox3->ItemIndex);
}

// ---- personal settings ----

void TForm6::SpeedButton7Click(TObject*) {
  if (Edit4->Text != "9") Edit4->Text = IntToStr(StrToInt(Edit4->Text) + 1);
}

void TForm6::SpeedButton8Click(TObject*) {
  if (Edit4->Text != "1") Edit4->Text = IntToStr(StrToInt(Edit4->Text) - 1);
}

void TForm6::SpeedButton9Click(TObject*) {
  if (Form3->LCD->Execute()) LCP->Color = Form3->LCD->Color;
}

void TForm6::LCPClick(TObject* Sender) { SpeedButton9Click(Sender); }

void TForm6::RCPClick(TObject*) {
  if (Form3->RCD->Execute()) RCP->Color = Form3->RCD->Color;
}

void TForm6::BitBtn1Click(TObject*) {
  // The settings shown of a teacher locked again since could be stored
  // nowhere: changed, they are neither stored nor applied, and said so; the
  // manager stays for the teacher to be chosen.
  const bool locked = !ShownTeacher.empty() && ShownTeacher != UnlockedTeacher;
  if (locked && Changed(ReadTeacher(TIniFile(SettingsFile()), ShownTeacher), Shown())) {
    ModalResult = mrNone;
    return ShowPlainMessage("请选择任课教师！");
  }
  // The name box names the teacher the settings shown are of: the default
  // teacher (nobody) or the unlocked one.
  Edit1->Text = ShownTeacher;
  Form1->PaintSource = 1;
  const TColor pen = LCP->Color, background = RCP->Color;
  Form3->LCP->Color = pen;
  Form3->Edit1->Text = Edit4->Text;
  // The width shown is the width drawn with, as at start-up.
  Form3->SetPenWidthForTool();
  // The eraser keeps drawing in the background colour.
  if (DrawMode != kEraser) Form3->Canvas->Pen->Color = pen;
  Close();

  if (background != Form3->RCP->Color) {
    Form3->RCP->Color = background;
    const int page = Form3->CurrentPage;
    if (Form3->PageState[page] < 2) {
      Form1->PaintSource = 0;
      Form3->Color = background;
      Form3->Invalidate();
      Form3->FillPage(page, background);
      Form3->InvalidateUndo();
      // As the board's own refill: the eraser paints the new background and
      // no flattened layer belongs to the page any more.
      Form3->LayerActive = 0;
      if (DrawMode == kEraser) Form3->Canvas->Pen->Color = background;
      Form3->NoteColour = TForm3::NoteColourFor(background);
    }
  }

  // All in one rewrite. Stored or not, the list shows what the file holds,
  // so that no teacher seems added that the next start would not list.
  TIniFile ini(SettingsFile());
  const bool stored = ini.Update([&](IniText& t) {
    if (!SetTeacherList(t, NamedTeachers())) return false;
    if (ShownTeacher.empty()) {
      t.Set(kTeacherListSection, "te0", kDefaultTeacherSection);
      if (!SetTeacher(t, kDefaultTeacherSection, Shown(), false)) return false;
    } else if (ShownTeacher == UnlockedTeacher && !SetTeacher(t, ShownTeacher, Shown(), false)) {
      return false;
    }
    t.Set(kTeacherListSection, "drive", std::string(1, DriveComboBox1->Drive));
    return true;
  });
  if (!stored) {
    ShowPlainMessage(kNotStored);
    ListTeachers(ini);
  }
  Form3->Image26->Tag = -1;
}

// ---- lessons ----

bool TForm6::UseLesson(const IniText& index, int pages, const char* action) {
  // The teachers of the list, and the names their passwords keep.
  const IniText settings(ReadWholeFile(SettingsFile(), kMaxTextFileBytes).value_or(std::string()));
  const auto protectedName = [&](const std::string& name) { return settings.Value(name, "ma").value_or("0") != "0"; };
  std::vector<KnownTeacher> known;
  std::set<std::u32string> names;
  for (const std::string& name : NamedTeachers()) {
    known.push_back({name, protectedName(name)});
    names.insert(gbk::NameKey(name));
  }
  for (const std::string& section : settings.Sections())
    if (!ReservedTeacherName(section) && protectedName(section) && names.insert(gbk::NameKey(section)).second)
      known.push_back({section, true});
  if (const std::optional<std::string> other = OthersLesson(index, UnlockedTeacher, known, LessonKey(), pages)) {
    const std::string whose = other->empty() ? "该课程属于其他教师" : "该课程可能属于教师“" + *other + "”";
    ShowPlainMessage(whose + "，不能" + action + "！");
    return false;
  }
  StoreNumbers();
  return true;
}

void TForm6::StoreNumbers() {
  TIniFile ini(SettingsFile());
  const int volumes = ListBox2->Items->Count, lessons = ListBox3->Items->Count;
  const TeacherSettings stored = ReadTeacher(ini, UnlockedTeacher);
  if (stored.volumes == volumes && stored.lessons == lessons) return;
  const bool written = ini.Update([&](IniText& t) {
    t.Set(UnlockedTeacher, "ce", std::to_string(volumes));
    t.Set(UnlockedTeacher, "ke", std::to_string(lessons));
    return true;
  });
  if (!written) ShowPlainMessage(kNotStored);
}

// ---- passwords ----

void TForm6::Button8Click(TObject*) {
  if (!CheckUnlocked()) return;
  Form8->ChangeMode = 1;
  Form8->Teacher = UnlockedTeacher;
  Form8->Edit1->Text = "";
  Form8->Edit2->Text = "";
  Form8->Edit3->Text = "";
  Form8->Show();
}

void TForm6::Button9Click(TObject*) {
  const std::string record = DataFolder + "sxut.dll";
  if (!FileExists(record)) CopyFile(Form3->ProgramFolder + "sxut.dll", record, TRUE);
  Form8->ChangeMode = 2;
  Form8->Teacher.clear();
  Form8->Edit1->Text = "";
  Form8->Edit2->Text = "";
  Form8->Edit3->Text = "";
  Form8->Show();
}
