#pragma once
// Running a part of a test as an unprivileged user, for tests that need file permissions to
// bind: root writes read-only files and enters locked folders, and tests run as root in CI.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace unprivileged {

struct User {
  uid_t uid;
  gid_t gid;
};

/// The user "nobody" with its own group, or nothing when the system has none.
inline std::optional<User> nobody() {
  const passwd* pw = getpwnam("nobody");
  if (pw == nullptr) return std::nullopt;
  return User{pw->pw_uid, pw->pw_gid};
}

/// Why a user who owns nothing cannot reach `path`: the first folder on the way that lets
/// others neither enter nor read; empty when it can.
inline std::string unreachable(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const fs::path absolute = fs::absolute(path);
  for (fs::path p = absolute; !p.empty(); p = p.parent_path()) {
    struct stat st {};
    const bool folder = p != absolute || fs::is_directory(p);
    if (::stat(p.c_str(), &st) != 0) return p.string() + " cannot be read";
    const mode_t needed = folder ? S_IXOTH : S_IROTH;
    if ((st.st_mode & needed) == 0) return p.string() + " is closed to other users";
    if (p == p.root_path()) break;
  }
  return "";
}

/// A child's status for a part that skipped.
constexpr int kSkipped = 77;

/// Runs `body` in a child process that has become `user` (no supplementary groups), and fails
/// the calling test when the body failed there; the child prints its own failures. A skip
/// in the body skips the calling test.
inline void runAs(const User& user, const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0) << "cannot fork";
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) {
      std::fprintf(stderr, "cannot become uid %u\n", static_cast<unsigned>(user.uid));
      std::fflush(nullptr);
      _exit(2);
    }
    body();
    std::fflush(nullptr);
    const bool failed = testing::Test::HasFailure();
    _exit(failed ? 1 : testing::Test::IsSkipped() ? kSkipped : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the part run as uid " << user.uid << " ended by a signal";
  if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "skipped as uid " << user.uid;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the part run as uid " << user.uid << " failed (above)";
}

}  // namespace unprivileged
