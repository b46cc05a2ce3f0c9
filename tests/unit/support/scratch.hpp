#pragma once

// A throwaway directory and a scoped environment variable for tests that touch the file system or
// the environment.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "support/system.hpp"

namespace tuvo::testing {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("tuvo-test-" + std::to_string(random()));
            // Fails when the name is taken, so no other test's directory is ever shared.
            if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
        }
        if (path_.empty()) ADD_FAILURE() << "no scratch directory could be made";
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The names of the entries of a directory.
inline std::set<std::string> EntryNames(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A temporary-name source for WriteFileAtomically that gives these names in turn.
inline std::function<std::string(const std::string&)> NamesInTurn(std::deque<std::string> names) {
    return [names = std::move(names)](const std::string&) mutable {
        std::string name = names.front();
        names.pop_front();
        return name;
    };
}

// Changes the working directory until the end of the scope.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::string& path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  private:
    std::filesystem::path previous_;
};

// Sets (or, with nullopt, removes) an environment variable until the end of the scope.
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), previous_(GetEnvironment(name_)) {
        SetEnvironment(name_, value);
    }
    ~ScopedEnvironment() { SetEnvironment(name_, previous_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Makes `path` the home directory that the configuration search looks in, until the end of the
// scope.
class ScopedHome {
  public:
    explicit ScopedHome(const std::string& path) {
        for (const auto& [name, value] : HomeVariables(path)) variables_.emplace_back(name, value);
    }

  private:
    std::deque<ScopedEnvironment> variables_;
};

}  // namespace tuvo::testing
