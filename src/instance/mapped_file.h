// mapped_file.h - a regular file's bytes, mapped read-only, for the
// programs' readers (input.h): the file is parsed where the page cache
// holds it, without copying 100 MB through a read buffer first.
//
// Contract: bytes() is the whole file, or empty where it is not mapped (not
// a regular file, empty, or the system refuses): the caller then reads it
// as a stream. While a mapping lives, a SIGBUS, which is how the system
// reports a mapped file cut short by another process or a read error under
// the mapping, ends the process with one line, "PROGRAM: NAME: cannot read:
// the file changed or failed while being read", and status 1: nothing is
// half written, since the programs write their outputs only after the
// input is read. One mapping at a time, made and ended on one thread (its
// bytes may be read on others: the handler ends the process from any
// thread); the handler before it is put back when it ends. For the
// programs only: the library and the module never map a file.
// Cost: a few page-table entries per 64 KiB of file, faulted in as the
// parser reaches them. Tested by tests/read_test.cpp (a mapped file against
// the same file read as a stream, and the file cut short under the mapping)
// and by every end-to-end run of the programs.
#pragma once

#include <cstddef>
#include <string_view>

namespace kordavin::internal {

class MappedFile {
 public:
  // Maps the file open on `fd`, named `name` in the message above (which
  // must outlive the mapping).
  MappedFile(int fd, const char* name);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kordavin::internal
