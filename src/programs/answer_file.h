// answer_file.h - the answer file: opened (and emptied) before the search
// runs, written once after it.
//
// Contract: AnswerFile(path) creates or empties the file, so that it exists,
// empty, while the search runs; Write(answer) stores AnswerText(answer) and
// closes it: the wave number V and one newline, or the eleven bytes
// "NO SOLUTION" without a newline. A file that cannot be opened, written,
// flushed or closed throws a Failure naming it, with the system's reason.
// Tested end to end by tests/e2e_test.cpp.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "basics.h"

namespace kordavin::internal {

// The exact bytes of the answer file for a search's answer.
std::string AnswerText(const Answer& answer);

// Writes `text` to the open `file` and closes it. A full disk may only show
// at the flush or the close; each is checked, and the first error the
// system reports is thrown as a Failure naming `path` ("cannot write").
void WriteAndClose(std::FILE* file, const std::string& path, std::string_view text);

class AnswerFile {
 public:
  explicit AnswerFile(const char* path = kAnswerFile);
  AnswerFile(const AnswerFile&) = delete;
  AnswerFile& operator=(const AnswerFile&) = delete;
  ~AnswerFile();  // closes the file if Write did not

  void Write(const Answer& answer);

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace kordavin::internal
