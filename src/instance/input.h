// input.h - the input bytes, from a string in memory or from a file read
// in large chunks, for the instance's grammar (instance_format.h) and the
// route checker.
//
// Contract: Window() is the unread bytes of the current chunk, empty only
// at the end of input; Consume takes bytes off it. A read error reported
// by the system is a Failure naming the input.
// Cost: a 1 MiB buffer for a file read as a stream; a mapped file keeps a
// window of 4 MiB resident; one pass. Tested through the readers
// (tests/read_test.cpp, with files read in chunks) and fuzzed.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basics.h"
#include "instance/mapped_file.h"
#include "kernels/classify.h"
#include "system.h"

namespace kordavin::internal {

// Largest accepted grid, in padded cells: m times n rounded up to a multiple
// of 64, since every row takes whole 64-bit words. The program keeps at most
// 8 bits per padded cell, so the largest grid needs 16 GiB.
inline constexpr std::int64_t kMaxPaddedCells = std::int64_t{1} << 34;

// The input bytes: a string in memory, or a file read in large chunks.
class Input {
 public:
  explicit Input(std::string_view text, std::string name = kInputFile)
      : name_(std::move(name)), p_(text.data()), end_(text.data() + text.size()) {}

  // The buffer is left unwritten until read into: a small file then costs
  // a page of it, not the zeroing of all of it.
  Input(std::FILE* file, std::string name) : name_(std::move(name)), file_(file), buffer_(new char[kChunk]) {}

  // A mapped file's bytes (mapped_file.h), a window of kMappedWindow bytes
  // at a time: each window's pages are given back once the parser has
  // moved past it, so that the mapping keeps a window resident, not the
  // whole file (a file of 10^8 cells would otherwise count 100 MB more).
  Input(const MappedFile& file, std::string name)
      : name_(std::move(name)),
        mapped_next_(file.bytes().data()),
        mapped_end_(file.bytes().data() + file.bytes().size()) {}

  const std::string& name() const { return name_; }

  // The largest grid accepted, in padded cells; lowered by the fuzz targets
  // so that their inputs cannot ask for gigabytes.
  std::int64_t max_padded_cells() const { return max_padded_cells_; }
  void set_max_padded_cells(std::int64_t cells) { max_padded_cells_ = cells; }

  // The unread bytes of the current chunk; empty only at the end of input.
  std::string_view Window() {
    if (p_ == end_) Refill();
    return {p_, static_cast<std::size_t>(end_ - p_)};
  }
  void Consume(std::size_t count) { p_ += count; }

  // The unread bytes to the end of input where they are all in memory (a
  // text, a mapped file); empty for a stream read in chunks.
  std::string_view Rest() const {
    if (mapped_end_ != nullptr) {
      const char* at = p_ != nullptr ? p_ : mapped_next_;  // before the first window: all of it
      return {at, static_cast<std::size_t>(mapped_end_ - at)};
    }
    if (file_ != nullptr) return {};
    return {p_, static_cast<std::size_t>(end_ - p_)};
  }
  bool mapped() const { return mapped_end_ != nullptr; }

  // Next byte as 0..255, or -1 at the end of input.
  int Peek() {
    if (p_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(*p_);
  }

  // Skips whitespace; false at the end of input.
  bool SkipSpace() {
    for (;;) {
      std::string_view w = Window();
      if (w.empty()) return false;
      std::size_t k = 0;
      while (k < w.size() && IsSpace(w[k])) ++k;
      Consume(k);
      if (k < w.size()) return true;
    }
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  static constexpr std::size_t kMappedWindow = std::size_t{4} << 20;

  bool Refill() {
    if (mapped_next_ != nullptr) {
      if (mapped_next_ == mapped_end_) return false;
      // Windows start at multiples of kMappedWindow from the mapping's
      // first byte, which is page-aligned: their pages are whole.
      if (window_ != nullptr) ReleasePages(const_cast<char*>(window_), static_cast<std::size_t>(end_ - window_));
      window_ = p_ = mapped_next_;
      end_ = p_ + std::min<std::size_t>(kMappedWindow, static_cast<std::size_t>(mapped_end_ - p_));
      mapped_next_ = end_;
      return true;
    }
    if (file_ == nullptr) return false;
    std::size_t got = std::fread(buffer_.get(), 1, kChunk, file_);
    if (got == 0 && std::ferror(file_)) {
      throw Failure(name_, std::string("cannot read: ") + std::strerror(errno));
    }
    p_ = buffer_.get();
    end_ = p_ + got;
    return got > 0;
  }

  std::string name_;
  std::int64_t max_padded_cells_ = kMaxPaddedCells;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // kChunk bytes, with a file
  // With a mapped file: the current window's first byte, the next one's,
  // and the mapping's end.
  const char* window_ = nullptr;
  const char* mapped_next_ = nullptr;
  const char* mapped_end_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
};

// Runs `read(in)` on an Input over the file `path`, which is closed after:
// its bytes mapped where it is a regular file and `map` allows (mapped_file.h:
// the programs only), else read in chunks; a file that cannot be opened is a
// Failure naming it.
template <class Read>
void ReadFile(const char* path, Read&& read, bool map = true) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) throw Failure(path, std::string("cannot open: ") + std::strerror(errno));
  if (map) {
    const MappedFile mapped(fileno(file.get()), path);
    if (!mapped.bytes().empty()) {
      Input in(mapped, path);
      read(in);
      return;
    }
  }
  Input in(file.get(), path);
  read(in);
}

}  // namespace kordavin::internal
