// folder.h - the end-to-end suites' fixture: a fresh temporary folder in
// which a real binary runs, its exit status, stdout and stderr captured.
// KORDAVIN_WRAPPER, when set (the valgrind build), runs the binary under
// that command, so that its reports show up on stderr and fail the suites'
// exact comparisons.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef KORDAVIN_WRAPPER
#define KORDAVIN_WRAPPER ""
#endif

namespace kordavin::internal::testing {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// A fresh folder that is removed afterwards.
class Folder {
 public:
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "kordavin-e2e-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const char* name) const { return path_ / name; }

  // Runs `binary` here with `args` (shell words) and standard input
  // `input` (a shell redirection source); `limit_kb`, when set, caps its
  // address space.
  Outcome Run(const std::string& binary, const std::string& args, long limit_kb = 0,
              const std::string& input = "/dev/null") const {
    const std::string limit = limit_kb > 0 ? "ulimit -v " + std::to_string(limit_kb) + " && " : "";
    return Script(limit + "exec " + Command(binary) + " " + args + " <" + input);
  }

  // `binary` as a shell word, under the wrapper when there is one.
  static std::string Command(const std::string& binary) { return KORDAVIN_WRAPPER " '" + binary + "'"; }

  // Runs the bash script `script` here, its standard output and error
  // captured. It is a double-quoted word of sh: its double quotes, dollar
  // signs and backslashes must be escaped.
  Outcome Script(const std::string& script) const {
    // Captured beside the folder, which may be read-only.
    const fs::path out = path_.string() + ".stdout", err = path_.string() + ".stderr";
    const std::string cmd =
        "cd '" + path_.string() + "' && { " + script + "; } >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(("bash -c \"" + cmd + "\"").c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = Slurp(out);
    r.err = Slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
  }

 private:
  fs::path path_;
};

}  // namespace kordavin::internal::testing
