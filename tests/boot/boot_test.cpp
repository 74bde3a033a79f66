// The program booted headless (the dummy video and audio drivers) in a scratch copy of the
// data folder, and quit the two ways a player's desktop quits it: a SIGTERM and a window
// close. Each time it must end by itself with exit 0, write config.kv, leave no temporary
// file, and raise no sanitizer report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A copy of the generated data folder (the tests' working folder), and the program's output
// beside it; removed afterwards.
class BootTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    root_ = fs::temp_directory_path() /
            ("vrek_boot_" + std::to_string(seed()) + "_" + std::to_string(seed()));
    data_ = root_ / "data";
    fs::create_directories(root_);
    ASSERT_TRUE(fs::exists(fs::current_path() / "gfx")) << "run in the generated data folder";
    CopyDataFolder(fs::current_path(), data_);
    ASSERT_TRUE(fs::exists(data_ / "gfx" / "town.bmp"));
    std::error_code ignored;
    fs::remove(data_ / "config.kv", ignored);
  }

  // Other tests write into the data folder while this one copies it: what comes and goes
  // meanwhile (their saves and temporary files) is left out.
  static void CopyDataFolder(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to, error);
    fs::recursive_directory_iterator it(from, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      const fs::path target = to / fs::relative(it->path(), from, error);
      std::error_code ignored;
      if (it->is_directory(ignored)) {
        fs::create_directories(target, ignored);
      } else if (it->is_regular_file(ignored) && it->path().extension() != ".tmp") {
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ignored);
      }
    }
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Starts the program in the copy, its output into a file beside it.
  void Launch(const char* program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = (root_ / "output.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("SDL_AUDIODRIVER=", 0) != 0)
        environment.push_back(entry);
    }
    environment.push_back("SDL_VIDEODRIVER=dummy");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};
    // The child starts in the copy: the working folder is the data folder.
    const std::string folder = data_.string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int spawned = ::posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << program;
  }

  // True once the program catches SIGTERM (the window system is up).
  bool CatchesSigterm() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigCgt:", 0) == 0) {
        const std::uint64_t caught = std::strtoull(line.c_str() + 7, nullptr, 16);
        return (caught >> (SIGTERM - 1)) & 1;
      }
    }
    return false;
  }

  // Waits for the program to end; its wait status, or -1 when it had to be killed.
  int WaitForExit(std::chrono::seconds limit) {
    const auto giveUp = Clock::now() + limit;
    while (Clock::now() < giveUp) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  std::string Output() const {
    std::ifstream in(root_ / "output.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // What every way out must leave behind.
  void ExpectCleanExit(int status) {
    const std::string output = Output();
    ASSERT_NE(status, -1) << "the program did not end\n" << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer",
                               "runtime error:", "Critical error!"}) {
      EXPECT_EQ(output.find(report), std::string::npos) << report << "\n" << output;
    }
    // The settings record: 244 bytes that begin with 261, 244, 41.
    std::ifstream config(data_ / "config.kv", std::ios::binary);
    const std::string record((std::istreambuf_iterator<char>(config)), {});
    ASSERT_EQ(record.size(), 244u) << "config.kv not written";
    std::int32_t head[3];
    std::memcpy(head, record.data(), sizeof head);
    EXPECT_EQ(head[0], 261);
    EXPECT_EQ(head[1], 244);
    EXPECT_EQ(head[2], 41);
    for (const auto& entry : fs::recursive_directory_iterator(data_))
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }

  fs::path root_, data_;
  pid_t pid_ = -1;
};

TEST_F(BootTest, QuitsOnSigterm) {
  Launch(VREK_GAME_BINARY);
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  while (!CatchesSigterm() && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(CatchesSigterm()) << Output();
  // Start-up goes on behind the window for a while; the signal is meant for the main menu.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  ExpectCleanExit(WaitForExit(std::chrono::seconds(120)));
}

TEST_F(BootTest, QuitsOnWindowClose) {
  Launch(VREK_CLOSE_PROBE);
  ExpectCleanExit(WaitForExit(std::chrono::seconds(180)));
}

}  // namespace
