#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace po::test {

// What a child process said and how it ended (its status as waitpid gives it).
struct ChildResult {
  int status = -1;
  std::string output;
};

// Runs `body` in a child process of its own; what it returns comes back as the output. The
// child never returns to the test: it ends with _exit, its destructors unrun.
inline ChildResult run_in_child(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) {
    return {};
  }
  pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const std::string text = body();
    for (size_t done = 0; done < text.size();) {
      ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
      if (n <= 0) {
        break;
      }
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(out[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t n;
  while (child > 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  if (child < 0 || ::waitpid(child, &result.status, 0) != child) {
    result.status = -1;
  }
  return result;
}

// True when the status says the child ended on its own with code 0.
inline bool exited_cleanly(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts `count` children that wait at a common gate and then run `body(index)` all at once,
// and gives their exit statuses in index order.
inline std::vector<int> run_together(int count, const std::function<int(int index)>& body) {
  int gate[2];
  if (::pipe(gate) != 0) {
    return std::vector<int>(static_cast<size_t>(count), -1);
  }
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    pid_t child = ::fork();
    if (child == 0) {
      ::close(gate[1]);
      char byte;
      // Returns at end of file: when the parent closes its end, every child sets off.
      while (::read(gate[0], &byte, 1) > 0) {
      }
      ::_exit(body(i));
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  std::vector<int> statuses;
  for (pid_t child : children) {
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
      status = -1;
    }
    statuses.push_back(status);
  }
  return statuses;
}

// The unprivileged user the tests drop to, where file modes bite even for a test run as root.
constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNobodyGid = 65534;

// Becomes `nobody` in a child process; true on success, or when the test already runs without
// privileges (then modes bite as they are).
inline bool drop_to_nobody() {
  if (::geteuid() != 0) {
    return true;
  }
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGid) == 0 && ::setuid(kNobodyUid) == 0;
}

// Why tests that need an unprivileged user cannot run here; empty when they can.
inline std::string why_no_unprivileged_user() {
  ChildResult child = run_in_child(
      [] { return std::string(drop_to_nobody() && ::geteuid() != 0 ? "dropped" : "kept"); });
  return child.output == "dropped" ? ""
                                   : "cannot switch to an unprivileged user to make modes bite";
}

}  // namespace po::test
