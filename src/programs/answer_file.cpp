// answer_file.cpp - see answer_file.h.
#include "programs/answer_file.h"

#include <cerrno>
#include <cstring>

namespace kordavin::internal {

// A found V of 3 gives the two bytes "3" and newline.
std::string AnswerText(const Answer& answer) { return answer.found ? std::to_string(answer.V) + "\n" : "NO SOLUTION"; }

AnswerFile::AnswerFile(const char* path) : path_(path), file_(std::fopen(path, "w")) {
  // After this throw the destructor does not run, and there is no open file for it to close.
  if (file_ == nullptr) throw Failure(path_, std::string("cannot open for writing: ") + std::strerror(errno));
}

AnswerFile::~AnswerFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void WriteAndClose(std::FILE* file, const std::string& path, std::string_view text) {
  int error = 0;
  // A short write skips the flush, but the close below still runs, so the file is released on
  // every path and an earlier error is kept over one from the close.
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) error = errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;
  if (error != 0) throw Failure(path, std::string("cannot write: ") + std::strerror(error));
}

void AnswerFile::Write(const Answer& answer) {
  std::FILE* const file = file_;
  file_ = nullptr;  // closed by WriteAndClose, whatever happens
  WriteAndClose(file, path_, AnswerText(answer));
}

}  // namespace kordavin::internal
