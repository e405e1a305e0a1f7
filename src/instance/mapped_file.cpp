// mapped_file.cpp - see mapped_file.h.
#include "instance/mapped_file.h"

#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kordavin::internal {

#ifdef __linux__
namespace {

const char* mapped_name = nullptr;  // the file mapped now, for the handler
struct sigaction before_mapping {};

// The result is dropped because a failed write to stderr has nowhere else to be reported.
void Say(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

// Only async-signal-safe calls: write(2) and _exit.
extern "C" void OnBusError(int) {
  Say(program_invocation_short_name);
  Say(": ");
  Say(mapped_name != nullptr ? mapped_name : "the input");
  Say(": cannot read: the file changed or failed while being read\n");
  // Returning would rerun the faulting load and raise SIGBUS again; _exit also skips atexit
  // handlers and stdio flushing, which are unsafe in a signal handler.
  _exit(1);
}

}  // namespace

MappedFile::MappedFile(int fd, const char* name) {
  // A second live mapping would save OnBusError itself into before_mapping, losing the handler to
  // put back.
  assert(mapped_name == nullptr);
  struct stat st {};
  // Every early return leaves data_ null and size_ 0, so bytes() is empty; mmap rejects a zero
  // length anyway.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return;
  (void)madvise(data, size, MADV_SEQUENTIAL);
  struct sigaction on_bus {};
  on_bus.sa_handler = OnBusError;
  sigemptyset(&on_bus.sa_mask);
  if (sigaction(SIGBUS, &on_bus, &before_mapping) != 0) {
    munmap(data, size);
    return;
  }
  mapped_name = name;
  data_ = data;
  size_ = size;
}

MappedFile::~MappedFile() {
  // Null means no handler was installed, so before_mapping holds nothing to restore.
  if (data_ == nullptr) return;
  munmap(data_, size_);
  sigaction(SIGBUS, &before_mapping, nullptr);
  mapped_name = nullptr;
}

#else

// Elsewhere the file is read as a stream.
MappedFile::MappedFile(int, const char*) {}
MappedFile::~MappedFile() = default;

#endif

}  // namespace kordavin::internal
