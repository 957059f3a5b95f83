#pragma once
// Mounts of a test's own: the test process moves into a private mount namespace (with a
// user namespace of its own where it may not make one directly), so what it mounts is
// seen by it and the games it starts, and by nothing else on the machine.
#include <filesystem>
#include <string>

namespace testing_support {

// Enters the namespace (once per process). Empty on success, else why the machine does
// not allow it, for the test to skip with.
std::string EnterPrivateMounts();

// A mount at `at` for as long as this lives: a tmpfs of `bytes`, or a bind mount of
// `source`. Why() is empty when it is mounted.
class PrivateMount {
public:
    static PrivateMount Tmpfs(const std::filesystem::path& at, size_t bytes);
    static PrivateMount Bind(const std::filesystem::path& source, const std::filesystem::path& at);
    ~PrivateMount();
    PrivateMount(PrivateMount&& other) noexcept;
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;
    PrivateMount& operator=(PrivateMount&&) = delete;
    const std::string& Why() const { return why_; }

private:
    PrivateMount() = default;
    std::filesystem::path at_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace testing_support
