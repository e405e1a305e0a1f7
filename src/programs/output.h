// output.h - kordavin-route's outputs, each whole or not there at all.
//
// An Output is standard output ("-") or a file, and is written in two
// steps: the content into Stream(), then, once every output is complete,
// Commit() puts it where the user asked.
//   - A regular file, or a name that does not exist yet, is written into a
//     temporary file in the same folder, made by Open before any work (so
//     that a folder that cannot take it fails first), and renamed into
//     place by Commit: the old file stays whole until then. The new file
//     keeps the old one's permissions, or gets 0666 less the umask. A
//     symbolic link is followed: its target is replaced, not the link.
//   - Standard output, and a file that exists and cannot be replaced (a
//     device such as /dev/null, a pipe), are kept in memory and written at
//     Commit.
// Until Commit, a temporary file is removed when its Output is destroyed,
// and when the process is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT (the
// handlers installed by Open remove it and end the process by the same
// signal): no file of the user's is ever half-written.
// Errors are Failures naming the file: "cannot open: reason" from Open
// (a folder, a missing folder, a file without write permission), "cannot
// write: reason" from Finish and Commit.
// SameFile says whether two arguments name one file, for the command line's
// refusal of two outputs, or an output and an input, on one path.
// Tested end to end by tests/route_e2e_test.cpp (each kind of output, each
// failure before and after the work, a signal mid-run).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace kordavin::internal {

class Output {
 public:
  // "-" is standard output, named `stdout_name` in messages.
  static Output Open(const std::string& arg, const std::string& stdout_name);
  Output(Output&&) noexcept;
  Output& operator=(Output&&) noexcept;
  ~Output();

  const std::string& name() const;
  std::FILE* Stream();
  // Flushes and closes the stream; a write that failed shows here.
  void Finish();
  // Where the content goes only at Commit (standard output, a device): such
  // outputs are committed before the renamed ones, so that one that fails
  // (/dev/full) leaves every file as it was.
  bool direct() const;
  bool is_stdout() const;
  void Commit();

 private:
  struct State;
  explicit Output(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Whether `a` and `b` (command-line file arguments, "-" never) name the same
// file: the same inode where both exist, else the same absolute path once
// symbolic links are followed. Devices are never the same as anything, so
// that /dev/null may take more than one output.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace kordavin::internal
