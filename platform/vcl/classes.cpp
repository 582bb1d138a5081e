/*
 * Implements the shared base classes: the Assign and AssignTo pair that raises EConvertError when
 * two kinds do not mix, TComponent's owner lists, and the list and stream errors with their
 * messages. TStream's buffered helpers, size query and copy sit on the four virtual calls that
 * TMemoryStream answers from a byte vector it grows on demand. TStrings builds adding, searching,
 * text splitting and the file and stream round trips on six abstract list calls, and TStringList
 * answers them from a vector of strings.
 */
#include "platform/vcl/classes.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "platform/fs/files.h"

namespace {
// Class names as the library spells them in its messages.
AnsiString ClassNameOf(const TObject* o) {
  // A null object is named "nil" in the messages.
  if (!o) return "nil";
  const char* n = typeid(*o).name();
  while (*n >= '0' && *n <= '9') ++n;  // the mangled length prefix
  return n;
}
}  // namespace

void TPersistent::Assign(TPersistent* source) {
  // A non-null source is asked to copy itself into this object; the default AssignTo throws, so
  // its message names the source's kind first. A null source throws "Cannot assign a nil to a …".
  if (source) return source->AssignTo(this);
  throw EConvertError("Cannot assign a " + ClassNameOf(source) + " to a " + ClassNameOf(this));
}

void TPersistent::AssignTo(TPersistent* dest) const {
  throw EConvertError("Cannot assign a " + ClassNameOf(this) + " to a " + ClassNameOf(dest));
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  // The owner keeps a plain pointer to each component it owns and deletes them in its own
  // destructor.
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Owned components go first, the last made first; each leaves the list.
  while (!components_.empty()) delete components_.back();
  if (owner_) {
    auto& list = owner_->components_;
    // Erase-remove takes out every entry equal to this component.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

TComponent* TComponent::GetComponent(int i) const {
  // Indexes run from 0 to count minus 1; anything else raises EListError with the index in the
  // message.
  if (i < 0 || i >= int(components_.size())) throw EListError::IndexOutOfBounds(i);
  return components_[size_t(i)];
}

EListError EListError::IndexOutOfBounds(int index) {
  return EListError("List index out of bounds (" + IntToStr(index) + ")");
}
EFCreateError::EFCreateError(const AnsiString& fileName) : EStreamError("Cannot create file " + fileName) {}
EFOpenError::EFOpenError(const AnsiString& fileName) : EStreamError("Cannot open file " + fileName) {}

// ---- TStream ----

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A count of zero or less moves nothing and never throws.
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream* source, int64_t count) {
  if (!source) return 0;
  // A count of 0 rewinds the source and copies all of it; for example, a 3 MiB source is copied in
  // three 1 MiB rounds.
  if (count == 0) {
    source->Position = 0;
    count = source->Size;
  }
  // The buffer is at most 1 << 20 bytes (1 MiB); a smaller count gets a buffer of just that size.
  std::vector<BYTE> buf(size_t(std::min<int64_t>(count, 1 << 20)));
  int64_t done = 0;
  while (done < count) {
    int64_t n = std::min<int64_t>(count - done, int64_t(buf.size()));
    // A source that runs short throws EReadError, and the chunks already written stay in this
    // stream.
    source->ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    done += n;
  }
  return done;
}

int64_t TStream::GetSize() const {
  // The size is found by seeking to the end and then back to the saved position; Self() lets the
  // const getter make those seeks.
  int64_t pos = Self()->Seek(0, soFromCurrent);
  int64_t size = Self()->Seek(0, soFromEnd);
  Self()->Seek(pos, soFromBeginning);
  return size;
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // For example, with 10 bytes, position 8 and count 5, only 2 bytes are copied and the position
  // moves to 10.
  if (count <= 0 || position_ >= int64_t(bytes_.size())) return 0;
  int64_t n = std::min<int64_t>(count, int64_t(bytes_.size()) - position_);
  memcpy(buffer, bytes_.data() + position_, size_t(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // A write past the end grows the vector; a gap left by seeking beyond the end is filled with
  // zeros, so writing 3 bytes at position 12 of a 10-byte stream gives 15 bytes.
  if (position_ + count > int64_t(bytes_.size())) bytes_.resize(size_t(position_ + count));
  memcpy(bytes_.data() + position_, buffer, size_t(count));
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin) {
  // Any origin other than current or end counts from the beginning; the result is held at 0 or
  // above but may lie past the end.
  int64_t base = origin == soFromCurrent ? position_ : origin == soFromEnd ? int64_t(bytes_.size()) : 0;
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  // A negative size empties the stream, and the position is pulled back to the new end if it lay
  // beyond it.
  bytes_.resize(size_t(std::max<int64_t>(0, size)));
  position_ = std::min<int64_t>(position_, int64_t(bytes_.size()));
}

void TMemoryStream::Clear() {
  bytes_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  Clear();
  if (!stream) return;
  // The source is always rewound and read whole. The bytes go straight into the vector rather than
  // through Write, so this stream's position stays at 0 after Clear.
  stream->Position = 0;
  int64_t n = stream->Size;
  bytes_.resize(size_t(n));
  stream->ReadBuffer(bytes_.data(), n);
}

void TMemoryStream::SaveToStream(TStream* stream) {
  // The whole content is written whatever this stream's position is, and that position does not
  // move.
  if (stream) stream->WriteBuffer(bytes_.data(), int64_t(bytes_.size()));
}

// ---- TStrings ----

void TStrings::CheckIndex(int index, int limit) const {
  // The limit is exclusive; Insert passes Count + 1 so that a string can go in at the end.
  if (index < 0 || index >= limit) throw EListError::IndexOutOfBounds(index);
}

void TStrings::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TStrings*>(source);
  if (!s) return TPersistent::Assign(source);
  if (s == this) return;
  // Clear and the copy run inside one update pair, so the change is shown once.
  BeginUpdate();
  Clear();
  AddStrings(s);
  EndUpdate();
}

int TStrings::Add(const AnsiString& s) {
  // The new string goes in at the end, and its index is returned.
  int at = GetCount();
  Insert(at, s);
  return at;
}

void TStrings::AddStrings(TStrings* strings) {
  if (!strings) return;
  BeginUpdate();
  // The count is read once, so adding a list to itself doubles it instead of looping.
  for (int i = 0, n = strings->GetCount(); i < n; ++i) Add(strings->Get(i));
  EndUpdate();
}

int TStrings::IndexOf(const AnsiString& s) const {
  // Compared ignoring the case of ASCII letters, as the library does.
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (UpperCase(Get(i)) == UpperCase(s)) return i;
  return -1;
}

AnsiString TStrings::GetText() const {
  AnsiString out;
  // Every line, the last included, ends with CR LF; {"a","b"} gives "a\r\nb\r\n", and an empty
  // list gives an empty text.
  for (int i = 0, n = GetCount(); i < n; ++i) out += Get(i) + "\r\n";
  return out;
}

void TStrings::SetText(const AnsiString& text) {
  BeginUpdate();
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    // The line breaks at the first CR or LF found; the text after the last break becomes a line of
    // its own.
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      Add(text.substr(start));
      break;
    }
    Add(text.substr(start, end - start));
    // CR LF counts as one break, but LF CR counts as two. So "a\r\n\r\nb" gives "a", "", "b", and
    // a trailing break adds no empty line.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  EndUpdate();
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
  // An empty result means the file could not be read or was over the cap.
  auto data = ReadWholeFile(fileName, kMaxTextFileBytes);
  if (!data) throw EFOpenError(fileName);
  SetText(*data);
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
  if (!WriteWholeFile(fileName, GetText())) throw EFCreateError(fileName);
}

void TStrings::LoadFromStream(TStream* stream) {
  if (!stream) return;
  // Only the bytes from the current position on are read; at or past the end the list is simply
  // cleared.
  int64_t n = stream->Size - stream->Position;
  std::string text(size_t(std::max<int64_t>(0, n)), '\0');
  if (n > 0) stream->ReadBuffer(text.data(), n);
  SetText(text);
}

void TStrings::SaveToStream(TStream* stream) const {
  AnsiString text = GetText();
  // The text is built even for a null stream, but nothing is written.
  if (stream) stream->WriteBuffer(text.data(), int64_t(text.size()));
}

AnsiString TStringList::Get(int index) const {
  CheckIndex(index, GetCount());
  return items_[size_t(index)];
}

void TStringList::Put(int index, const AnsiString& s) {
  CheckIndex(index, GetCount());
  items_[size_t(index)] = s;
}

void TStringList::Insert(int index, const AnsiString& s) {
  // An index equal to the count appends; beyond it, EListError is raised.
  CheckIndex(index, GetCount() + 1);
  items_.insert(items_.begin() + index, s);
}

void TStringList::Delete(int index) {
  CheckIndex(index, GetCount());
  items_.erase(items_.begin() + index);
}
