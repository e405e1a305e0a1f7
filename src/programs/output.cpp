// output.cpp - outputs written whole or not at all. See output.h.
#include "programs/output.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "basics.h"
#include "programs/answer_file.h"

namespace kordavin::internal {
namespace {

// The temporary files that a signal must remove: fixed slots of plain
// bytes, which the handler reads without locks or allocation.
constexpr int kSlotCount = 8;
char g_paths[kSlotCount][PATH_MAX];
// Nonzero means the path in the same slot is complete and its file is to be removed; sig_atomic_t
// lets the handler read it without seeing a half-made store.
volatile sig_atomic_t g_armed[kSlotCount];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Uses only calls allowed in a signal handler. With the default action restored, the raised signal
// stays pending until the handler returns, then ends the process, so the parent sees a death by
// that signal.
extern "C" void RemoveTempsAndDie(int sig) {
  for (int k = 0; k < kSlotCount; ++k) {
    if (g_armed[k] != 0) (void)unlink(g_paths[k]);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = RemoveTempsAndDie;
  sigemptyset(&action.sa_mask);
  // Each handled signal masks all four, so a second one cannot interrupt the removal.
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kSignals) {
    struct sigaction old {};
    // A signal the caller ignores (nohup) stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

// The signals of kSignals held back while a slot changes.
class Blocked {
 public:
  // A signal that arrives meanwhile stays pending and is delivered once the destructor restores
  // the saved mask.
  Blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~Blocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// The error comes as a number because building the strings could change errno.
[[noreturn]] void Fail(const std::string& name, const char* what, int error) {
  throw Failure(name, std::string(what) + ": " + std::strerror(error));
}

// The mask can only be read by setting it, so it is set to 0 and put back at once.
mode_t Umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

struct Output::State {
  std::string name;    // the user's name for it
  std::string target;  // where a staged file is renamed to, or the device
  bool is_stdout = false, direct = false;
  mode_t mode = 0;
  int slot = -1;  // the temporary file's slot (staged files)
  std::FILE* stream = nullptr;
  char* memory = nullptr;  // the content of a direct output
  std::size_t size = 0;
  bool finished = false, committed = false;

  // Dropping an uncommitted output removes its temporary file. The stream is closed before the
  // free because a memory stream still uses its buffer until then.
  ~State() {
    if (stream != nullptr) std::fclose(stream);
    std::free(memory);
    if (slot >= 0) {
      Blocked blocked;
      if (!committed) (void)unlink(g_paths[slot]);
      g_armed[slot] = 0;
    }
  }
};

// Defined here, where State is complete, as unique_ptr needs to delete it.
Output::Output(std::unique_ptr<State> state) : state_(std::move(state)) {}
Output::Output(Output&&) noexcept = default;
Output& Output::operator=(Output&&) noexcept = default;
Output::~Output() = default;

const std::string& Output::name() const { return state_->name; }
std::FILE* Output::Stream() { return state_->stream; }
bool Output::direct() const { return state_->direct; }
bool Output::is_stdout() const { return state_->is_stdout; }

Output Output::Open(const std::string& arg, const std::string& stdout_name) {
  auto s = std::make_unique<State>();
  bool exists = false;
  if (arg == "-") {
    s->name = stdout_name;
    s->is_stdout = s->direct = true;
  } else {
    s->name = arg;
    struct stat st {};
    if (stat(arg.c_str(), &st) == 0) {
      exists = true;
      if (S_ISDIR(st.st_mode)) Fail(arg, "cannot open", EISDIR);
      // A rename asks permission of the folder only, so without this check a write-protected file
      // would be replaced.
      if (access(arg.c_str(), W_OK) != 0) Fail(arg, "cannot open", errno);
      // A device or pipe must be written to, not replaced by a rename, so its content is held in
      // memory until Commit.
      s->direct = !S_ISREG(st.st_mode);
      s->mode = st.st_mode & 07777;
      char resolved[PATH_MAX];
      // Following symbolic links here makes the rename replace the file a link points to, and not
      // the link.
      s->target = realpath(arg.c_str(), resolved) != nullptr ? resolved : arg;
    } else if (errno == ENOENT) {
      s->target = arg;
      // With a umask of 022 this gives 0644, as for an ordinary new file.
      s->mode = 0666 & ~Umask();
    } else {
      Fail(arg, "cannot open", errno);
    }
  }
  if (s->direct) {
    s->stream = open_memstream(&s->memory, &s->size);
    if (s->stream == nullptr) throw std::bad_alloc();
    return Output(std::move(s));
  }
  // The temporary file: beside the target, hidden, named after it.
  const std::filesystem::path target(s->target);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // For "out/a.png" the pattern is "out/.a.png.XXXXXX". Staying in the target's folder keeps the
  // rename within one file system.
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // The slot must hold the path and its terminating zero.
  if (pattern.size() >= PATH_MAX) Fail(arg, "cannot open", ENAMETOOLONG);
  InstallHandlers();
  {
    // Held from before the file is created until its slot is armed: a signal in between would
    // leave a file that the handler does not know of.
    Blocked blocked;
    int slot = 0;
    while (slot < kSlotCount && g_armed[slot] != 0) ++slot;
    if (slot == kSlotCount) throw std::logic_error("more outputs than slots for their temporary files");
    // Replaces the six X in place, so pattern then holds the real path.
    const int fd = mkstemp(pattern.data());
    // The output is written beside its target, then renamed onto it: a
    // folder that takes no new file fails here, and says so, for a
    // target that may well exist (a file of /proc, say).
    if (fd < 0) {
      const int error = errno;
      if (!exists) Fail(arg, "cannot open", error);
      Fail(arg, ("cannot create the temporary file to write it in " + folder.string()).c_str(), error);
    }
    std::memcpy(g_paths[slot], pattern.c_str(), pattern.size() + 1);
    g_armed[slot] = 1;
    // Set before fdopen, so that if it fails the State's destructor removes the file.
    s->slot = slot;
    s->stream = fdopen(fd, "wb");
    if (s->stream == nullptr) {
      const int error = errno;
      close(fd);
      Fail(arg, "cannot open", error);
    }
  }
  return Output(std::move(s));
}

void Output::Finish() {
  State& s = *state_;
  if (s.finished) return;
  s.finished = true;
  int error = 0;
  // ferror catches a write that failed earlier, even when this flush succeeds; errno may no longer
  // tell why, hence EIO.
  if (std::fflush(s.stream) != 0 || std::ferror(s.stream)) error = errno != 0 ? errno : EIO;
  // mkstemp makes the file private to its owner; the intended mode is set while the descriptor is
  // still open.
  if (error == 0 && s.slot >= 0 && fchmod(fileno(s.stream), s.mode) != 0) error = errno;
  // For a direct output the close also brings memory and size up to date for Commit.
  if (std::fclose(s.stream) != 0 && error == 0) error = errno;
  s.stream = nullptr;
  if (error != 0) Fail(s.name, "cannot write", error);
}

void Output::Commit() {
  State& s = *state_;
  Finish();
  if (s.committed) return;
  if (s.is_stdout) {
    if (std::fwrite(s.memory, 1, s.size, stdout) != s.size || std::fflush(stdout) != 0) {
      Fail(s.name, "cannot write", errno);
    }
  } else if (s.direct) {
    std::FILE* file = std::fopen(s.target.c_str(), "wb");
    if (file == nullptr) Fail(s.name, "cannot open", errno);
    WriteAndClose(file, s.name, {s.memory, s.size});
  } else {
    // The temporary name is gone after the rename; the slot stays taken until the State is
    // destroyed.
    Blocked blocked;
    if (std::rename(g_paths[s.slot], s.target.c_str()) != 0) Fail(s.name, "cannot write", errno);
  }
  s.committed = true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const bool ea = stat(a.c_str(), &sa) == 0, eb = stat(b.c_str(), &sb) == 0;
  // Devices never count as the same file, so two outputs may both go to /dev/null.
  if ((ea && !S_ISREG(sa.st_mode)) || (eb && !S_ISREG(sb.st_mode))) return false;
  // Device and inode also match hard links and symbolic links to one file.
  if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (ea != eb) return false;
  std::error_code ca, cb;
  // Neither file exists yet, so the paths are compared: "x" and "./x" become equal. A path that
  // cannot be resolved counts as different.
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ca), ca);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, cb), cb);
  return !ca && !cb && pa == pb;
}

}  // namespace kordavin::internal
