/*
 * Adapts SANE scanners to the Device interface. SaneBackend starts and stops the SANE library,
 * lists devices and wraps an opened handle in a SaneDevice. SaneDevice maps resolution per axis
 * and pixel type onto SANE options found by name. Acquire reads frames with sane_start and
 * sane_read and passes them to AssembleFrames. A process-wide count of open devices keeps Stop
 * from calling sane_exit while a device lives, and the read loop watches /proc/self/task so that
 * threads a start created can end before anything else runs.
 */
#include "platform/twain_dsm/sane_backend.h"

#include "platform/twain_dsm/sane_frames.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

namespace twain_dsm {

namespace {

// Stores the condition code in *cc and always returns TWRC_FAILURE, so callers can return it
// directly; unlisted statuses, SANE_STATUS_GOOD included, become TWCC_OPERATIONERROR.
TW_UINT16 Failed(SANE_Status st, TW_UINT16* cc) {
  switch (st) {
    case SANE_STATUS_INVAL:
      *cc = TWCC_BADVALUE;
      break;
    case SANE_STATUS_NO_MEM:
      *cc = TWCC_LOWMEMORY;
      break;
    case SANE_STATUS_DEVICE_BUSY:
      *cc = TWCC_MAXCONNECTIONS;
      break;
    case SANE_STATUS_ACCESS_DENIED:
      *cc = TWCC_DENIED;
      break;
    default:
      *cc = TWCC_OPERATIONERROR;
  }
  return TWRC_FAILURE;
}

// Devices not closed yet, those given up under a read included: SANE is not
// ended under them.
std::atomic<int> g_openDevices{0};
// Set only by Start and cleared only by Stop.
bool g_saneStarted = false;

// The threads of this process now, by id.
std::set<int> Threads() {
  std::set<int> ids;
  if (DIR* d = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') ids.insert(atoi(e->d_name));
    closedir(d);
  }
  return ids;
}

// A backend's reader thread ends by itself once it has handed over its last
// byte. SANE's test backend ends it with an asynchronous cancel in
// sane_cancel; landing while the thread is still on its way out (freeing
// its memory) that leaves the heap's lock taken, and the whole program
// hangs at its next allocation. So a read that has all its bytes gives the
// threads its start made a moment to be gone first.
void AwaitGone(const std::set<int>& threads) {
  // Polls about once a millisecond for up to roughly 250 ms and returns early once none of the ids
  // are listed; after that it returns without a word.
  for (int ms = 0; ms < 250; ++ms) {
    const std::set<int> now = Threads();
    if (std::none_of(threads.begin(), threads.end(), [&](int id) { return now.count(id); })) return;
    usleep(1000);
  }
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(tolower((unsigned char)c));
  return s;
}

// Scan mode names differ between backends; these are the words they use,
// the preferred first.
struct ModeWords {
  TW_UINT16 type;
  std::vector<const char*> words;
};
// Within each list, earlier words are tried first against all of the option's strings.
const ModeWords kModeWords[] = {
    {TWPT_BW, {"lineart", "line art", "binary", "black", "halftone"}},
    {TWPT_GRAY, {"gray", "grey"}},
    {TWPT_RGB, {"color", "colour"}},
};

class SaneDevice : public Device {
 public:
  explicit SaneDevice(SANE_Handle h) : h_(h) {
    // Counted before anything else, so Stop sees the device throughout; the modes are found once,
    // at open.
    ++g_openDevices;
    FindModes();
  }
  ~SaneDevice() override {
    // Closed before the count drops, so sane_exit cannot run under the close.
    sane_close(h_);
    --g_openDevices;
  }

  Resolutions ResolutionChoices(Axis axis) const override {
    Resolutions r;
    const int i = ResolutionOption(axis);
    // Find returns 0 for a missing option, hence the check. A string-list constraint leaves `r` as
    // it was default-built.
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(h_, i) : nullptr;
    const double now = Resolution(axis);
    if (!d || d->constraint_type == SANE_CONSTRAINT_NONE) {
      r.min = r.max = now;
      r.step = 1;
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
      r.min = Number(d, d->constraint.range->min);
      r.max = Number(d, d->constraint.range->max);
      r.step = Number(d, d->constraint.range->quant);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
      r.isRange = false;
      // Element 0 of a SANE word list is the count.
      for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) r.list.push_back(Number(d, d->constraint.word_list[k]));
    }
    return r;
  }

  double Resolution(Axis axis) const override {
    double v = 0;
    // Gives 0 when the option is missing or unreadable.
    GetNumber(ResolutionOption(axis), &v);
    return v;
  }

  TW_UINT16 SetResolution(Axis axis, double dpi, TW_UINT16* cc) override {
    const int i = ResolutionOption(axis);
    if (i <= 0) {
      *cc = TWCC_CAPUNSUPPORTED;
      return TWRC_FAILURE;
    }
    return SetNumber(i, dpi, cc);
  }

  std::vector<TW_UINT16> PixelTypes() const override {
    std::vector<TW_UINT16> types;
    for (const Mode& m : modes_) types.push_back(m.type);
    // With no recognised modes, the current type is the only choice.
    if (types.empty()) types.push_back(PixelType());
    return types;
  }

  // What the frames will be, which is what the pictures become.
  TW_UINT16 PixelType() const override {
    SANE_Parameters p{};
    if (sane_get_parameters(h_, &p) != SANE_STATUS_GOOD) return TWPT_GRAY;
    // Any format other than grey counts as RGB, and a failure counts as grey.
    return p.format == SANE_FRAME_GRAY ? (p.depth == 1 ? TWPT_BW : TWPT_GRAY) : TWPT_RGB;
  }

  TW_UINT16 SetPixelType(TW_UINT16 type, TW_UINT16* cc) override {
    const Mode* m = nullptr;
    for (const Mode& c : modes_)
      if (c.type == type) m = &c;
    if (!m) {
      // A type with no mode succeeds only when the device already gives it.
      if (type == PixelType()) return TWRC_SUCCESS;
      *cc = TWCC_BADVALUE;
      return TWRC_FAILURE;
    }
    TW_UINT16 rc = SetString(Find(SANE_NAME_SCAN_MODE), m->mode, cc);
    // A mode with depth 0 leaves bit depth alone, and a failed mode change stops here.
    if (rc == TWRC_FAILURE || !m->depth) return rc;
    const int depth = Find(SANE_NAME_BIT_DEPTH);
    if (depth <= 0 || !Allows(depth, m->depth)) return rc;
    TW_UINT16 rcDepth = SetNumber(depth, m->depth, cc);
    // The mode's result, possibly TWRC_CHECKSTATUS, stands unless setting the depth did not
    // succeed.
    return rcDepth == TWRC_SUCCESS ? rc : rcDepth;
  }

  size_t ExpectedStride() const override {
    SANE_Parameters p{};
    if (sane_get_parameters(h_, &p) != SANE_STATUS_GOOD || p.pixels_per_line <= 0) return 0;
    const TW_UINT16 t = PixelType();
    // Bits per pixel: 1 for line art, 24 for RGB, 8 otherwise.
    return Picture::StrideOf(p.pixels_per_line, t == TWPT_BW ? 1 : t == TWPT_RGB ? 24 : 8);
  }

  TW_UINT16 Acquire(Picture* out, TW_UINT16* cc, const std::atomic<bool>& cancel) override {
    // Read before scanning, so the picture carries the resolutions in effect at the start.
    const double xdpi = Resolution(Axis::kX), ydpi = Resolution(Axis::kY);
    std::vector<SaneFrame> frames;
    TW_UINT16 rc = ReadFrames(&frames, cc, cancel);
    if (rc != TWRC_SUCCESS) return rc;
    if (!AssembleFrames(frames, out)) {
      *cc = TWCC_OPERATIONERROR;
      return TWRC_FAILURE;
    }
    out->xResolution = xdpi;
    out->yResolution = ydpi;
    return TWRC_SUCCESS;
  }

  // The read's own end and StopScan's may come at once; a backend need not
  // take two cancels at the same time, and one is enough.
  void Cancel() override {
    // A second concurrent caller returns at once; the flag is cleared only after sane_cancel
    // returns.
    if (cancelling_.exchange(true)) return;
    sane_cancel(h_);
    cancelling_ = false;
  }

 private:
  struct Mode {
    TW_UINT16 type;
    std::string mode;
    int depth;  // 0: whatever the mode gives
  };

  TW_UINT16 ReadFrames(std::vector<SaneFrame>* frames, TW_UINT16* cc, const std::atomic<bool>& cancel) {
    // A picture of this many bytes is no scan: the device misbehaves.
    const size_t kLimit = size_t(1) << 31;
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
      if (cancel) return TWRC_CANCEL;
      // Threads present after sane_start but not before are the ones the start created.
      const std::set<int> before = Threads();
      SANE_Status st = sane_start(h_);
      std::set<int> started;
      for (int id : Threads())
        if (!before.count(id)) started.insert(id);
      if (cancel || st == SANE_STATUS_CANCELLED) return TWRC_CANCEL;
      if (st != SANE_STATUS_GOOD) return Failed(st, cc);
      SaneFrame f;
      if ((st = sane_get_parameters(h_, &f.params)) != SANE_STATUS_GOOD) return Failed(st, cc);
      // Reserve only when the backend states the line count and the product stays under the limit,
      // checked by division to avoid overflow. Example: 7000 lines of 10200 bytes reserves 71.4
      // million bytes.
      if (f.params.lines > 0 && f.params.bytes_per_line > 0 &&
          size_t(f.params.lines) <= kLimit / size_t(f.params.bytes_per_line))
        f.data.reserve(size_t(f.params.lines) * size_t(f.params.bytes_per_line));
      for (;;) {
        SANE_Int got = 0;
        st = sane_read(h_, buffer.data(), SANE_Int(buffer.size()), &got);
        if (cancel || st == SANE_STATUS_CANCELLED) return TWRC_CANCEL;
        if (st == SANE_STATUS_EOF) break;
        if (st != SANE_STATUS_GOOD) return Failed(st, cc);
        // Checked before appending, so the data never exceeds the limit.
        if (f.data.size() + size_t(got) > kLimit) return Failed(SANE_STATUS_NO_MEM, cc);
        f.data.insert(f.data.end(), buffer.data(), buffer.data() + got);
      }
      // Waited for only after EOF; the cancel and error paths return at once.
      AwaitGone(started);
      const bool last = f.params.last_frame;
      frames->push_back(std::move(f));
      if (last) return TWRC_SUCCESS;
      // More than three frames without last_frame is treated as an I/O error.
      if (frames->size() >= 3) return Failed(SANE_STATUS_IO_ERROR, cc);
    }
  }

  void FindModes() {
    const int i = Find(SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(h_, i) : nullptr;
    if (!d || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return;
    const int depth = Find(SANE_NAME_BIT_DEPTH);
    for (const ModeWords& w : kModeWords) {
      std::string found;
      for (const char* word : w.words)
        for (const SANE_String_Const* s = d->constraint.string_list; *s && found.empty(); ++s)
          if (Lower(*s).find(word) != std::string::npos) found = *s;
      // Grey and colour ask for 8 bits when a bit-depth option exists; line art never sets depth.
      if (!found.empty()) modes_.push_back({w.type, found, w.type == TWPT_BW || depth <= 0 ? 0 : 8});
    }
    // Line art from grey at one bit, where the device has no mode for it.
    bool bw = std::any_of(modes_.begin(), modes_.end(), [](const Mode& m) { return m.type == TWPT_BW; });
    // Loops over a copy because inserting into modes_ would invalidate its iterators.
    for (const Mode& m : std::vector<Mode>(modes_))
      if (!bw && m.type == TWPT_GRAY && depth > 0 && Allows(depth, 1)) {
        // The added line art uses the grey mode string at depth 1 and goes first in the list.
        modes_.insert(modes_.begin(), {TWPT_BW, m.mode, 1});
        bw = true;
      }
  }

  // The index of an active option, 0 when there is none.
  int Find(const char* name) const {
    SANE_Int count = 0;
    // Option 0 holds the option count, so the search starts at 1.
    if (sane_control_option(h_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return 0;
    for (int i = 1; i < count; ++i) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(h_, i);
      // The first option with the name decides, and if it is inactive the result is 0.
      if (d && d->name && strcmp(d->name, name) == 0) return SANE_OPTION_IS_ACTIVE(d->cap) ? i : 0;
    }
    return 0;
  }

  int ResolutionOption(Axis axis) const {
    // Y prefers its own option; both axes then fall back to the common resolution, then to the X
    // resolution.
    if (axis == Axis::kY)
      if (int y = Find(SANE_NAME_SCAN_Y_RESOLUTION)) return y;
    if (int r = Find(SANE_NAME_SCAN_RESOLUTION)) return r;
    return Find(SANE_NAME_SCAN_X_RESOLUTION);
  }

  static bool IsNumber(const SANE_Option_Descriptor* d) {
    // The size check excludes array options.
    return d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->size == sizeof(SANE_Word);
  }
  static double Number(const SANE_Option_Descriptor* d, SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
  }

  bool GetNumber(int i, double* v) const {
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(h_, i) : nullptr;
    SANE_Word w;
    if (!IsNumber(d) || sane_control_option(h_, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
      return false;
    *v = Number(d, w);
    return true;
  }

  bool Allows(int i, double v) const {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h_, i);
    if (!IsNumber(d)) return false;
    // Without a word list any number is allowed here; range bounds are not checked.
    if (d->constraint_type != SANE_CONSTRAINT_WORD_LIST) return true;
    for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k)
      if (Number(d, d->constraint.word_list[k]) == v) return true;
    return false;
  }

  // TWRC_CHECKSTATUS when the device took another value than asked.
  TW_UINT16 SetNumber(int i, double v, TW_UINT16* cc) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h_, i);
    if (!IsNumber(d) || !SANE_OPTION_IS_SETTABLE(d->cap)) {
      *cc = TWCC_CAPBADOPERATION;
      return TWRC_FAILURE;
    }
    // Keeps values within what SANE_FIX can hold in a word.
    if (!std::isfinite(v) || std::fabs(v) > 32767) {
      *cc = TWCC_BADVALUE;
      return TWRC_FAILURE;
    }
    SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
    SANE_Int info = 0;
    SANE_Status st = sane_control_option(h_, i, SANE_ACTION_SET_VALUE, &w, &info);
    if (st != SANE_STATUS_GOOD) return Failed(st, cc);
    double now = v;
    // If the reread fails, `now` stays v, and only SANE_INFO_INEXACT can give TWRC_CHECKSTATUS.
    GetNumber(i, &now);
    return (info & SANE_INFO_INEXACT) || std::fabs(now - v) > 1e-4 ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
  }

  std::string GetString(int i) const {
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(h_, i) : nullptr;
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0) return {};
    // The extra byte guarantees a terminator.
    std::vector<char> v(size_t(d->size) + 1, '\0');
    if (sane_control_option(h_, i, SANE_ACTION_GET_VALUE, v.data(), nullptr) != SANE_STATUS_GOOD) return {};
    return v.data();
  }

  TW_UINT16 SetString(int i, const std::string& s, TW_UINT16* cc) {
    const SANE_Option_Descriptor* d = i > 0 ? sane_get_option_descriptor(h_, i) : nullptr;
    // The string plus its terminator must fit in the option's size.
    if (!d || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) || s.size() >= size_t(d->size)) {
      *cc = TWCC_CAPBADOPERATION;
      return TWRC_FAILURE;
    }
    std::vector<char> v(size_t(d->size), '\0');
    memcpy(v.data(), s.data(), s.size());
    SANE_Int info = 0;
    SANE_Status st = sane_control_option(h_, i, SANE_ACTION_SET_VALUE, v.data(), &info);
    if (st != SANE_STATUS_GOOD) return Failed(st, cc);
    return (info & SANE_INFO_INEXACT) ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
  }

  SANE_Handle h_;
  std::vector<Mode> modes_;
  std::atomic<bool> cancelling_{false};
};

}  // namespace

bool SaneBackend::Start() {
  // Repeated calls after a successful start do nothing.
  if (g_saneStarted) return true;
  SANE_Int version = 0;
  g_saneStarted = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
  return g_saneStarted;
}

// A device given up under a read that never ended keeps SANE, and its
// backend's code, for the rest of the process.
void SaneBackend::Stop() {
  if (!g_saneStarted || g_openDevices > 0) return;
  sane_exit();
  g_saneStarted = false;
}

std::vector<DeviceInfo> SaneBackend::Devices() {
  std::vector<DeviceInfo> out;
  const SANE_Device** list = nullptr;
  // SANE_FALSE asks for network devices as well as local ones.
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return out;
  auto text = [](const char* s) { return std::string(s ? s : ""); };
  for (; *list; ++list)
    if ((*list)->name) out.push_back({(*list)->name, text((*list)->vendor), text((*list)->model), text((*list)->type)});
  return out;
}

int SaneBackend::DefaultDevice(const std::vector<DeviceInfo>& devices) {
  // SANE_DEFAULT_DEVICE picks a device by exact name; otherwise the first device is used, or -1
  // when there are none.
  if (const char* wanted = getenv("SANE_DEFAULT_DEVICE"))
    for (size_t i = 0; i < devices.size(); ++i)
      if (devices[i].name == wanted) return int(i);
  return devices.empty() ? -1 : 0;
}

std::unique_ptr<Device> SaneBackend::Open(const DeviceInfo& info, TW_UINT16* cc) {
  SANE_Handle h = nullptr;
  SANE_Status st = sane_open(info.name.c_str(), &h);
  if (st != SANE_STATUS_GOOD || !h) {
    // GOOD with a null handle is treated as INVAL, and a bad value is reported as no data source.
    Failed(st == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : st, cc);
    if (*cc == TWCC_BADVALUE) *cc = TWCC_NODS;
    return nullptr;
  }
  return std::make_unique<SaneDevice>(h);
}

}  // namespace twain_dsm
