// write.cpp - see write.h for the contract.
#include "write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kordavin {

std::string AnswerText(const Answer& answer) {
  return answer.found ? std::to_string(answer.V) + "\n" : "NO SOLUTION";
}

void Write(const std::function<Answer()>& search, const char* path) {
  std::FILE* fout = std::fopen(path, "w");
  if (fout == nullptr) {
    throw Failure(path, std::string("cannot open for writing: ") + std::strerror(errno));
  }
  const std::string text = AnswerText(search());
  // A full disk may only show at the flush or the close; each is checked, and
  // the first error the system reports is the one shown.
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), fout) != text.size() || std::fflush(fout) != 0) {
    error = errno;
  }
  if (std::fclose(fout) != 0 && error == 0) error = errno;
  if (error != 0) throw Failure(path, std::string("cannot write: ") + std::strerror(error));
}

}  // namespace kordavin
