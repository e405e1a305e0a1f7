// answer_file.cpp - see answer_file.h.
#include "answer_file.h"

#include <cerrno>
#include <cstring>

namespace kordavin {

std::string AnswerText(const Answer& answer) {
  return answer.found ? std::to_string(answer.V) + "\n" : "NO SOLUTION";
}

AnswerFile::AnswerFile(const char* path) : path_(path), file_(std::fopen(path, "w")) {
  if (file_ == nullptr) throw Failure(path_, std::string("cannot open for writing: ") + std::strerror(errno));
}

AnswerFile::~AnswerFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void AnswerFile::Write(const Answer& answer) {
  const std::string text = AnswerText(answer);
  // A full disk may only show at the flush or the close; each is checked, and
  // the first error the system reports is the one shown.
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) error = errno;
  if (std::fclose(file_) != 0 && error == 0) error = errno;
  file_ = nullptr;
  if (error != 0) throw Failure(path_, std::string("cannot write: ") + std::strerror(error));
}

}  // namespace kordavin
