/*
 * Moves the process into a private mount namespace and ties each mount to an object's lifetime.
 * Both factories enter the namespace first, then mount, and keep a refusal as text in why_. An
 * empty why_ sets mounted_, which decides whether the destructor unmounts.
 */
#include "support/PrivateMounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

namespace {

bool WriteProcFile(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

}  // namespace

std::string EnterPrivateMounts() {
    // Runs once and keeps the result, failure included. The first call must come while the process
    // has one thread, or unshare refuses the user namespace.
    static const std::string why = [] {
        if (::unshare(CLONE_NEWNS) != 0) {
            // Not allowed to make mount namespaces: a user namespace of our own is.
            const uid_t uid = ::getuid();
            // Both IDs are read before unshare, since an unmapped user namespace reports the
            // overflow ID instead.
            const gid_t gid = ::getgid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("no private mount namespace on this machine: ") + std::strerror(errno);
            // Without privileges, gid_map can be written only after setgroups is denied.
            if (!WriteProcFile("/proc/self/setgroups", "deny") ||
                !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                return std::string("cannot map the user namespace of the private mounts");
        }
        // A new namespace inherits shared propagation, so without this step mounts could spread
        // back outside.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        return std::string();
    }();
    return why;
}

PrivateMount PrivateMount::Tmpfs(const std::filesystem::path& at, size_t bytes) {
    PrivateMount m;
    m.at_ = at;
    m.why_ = EnterPrivateMounts();
    std::filesystem::create_directories(at);
    if (m.why_.empty() &&
        ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0)
        m.why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    m.mounted_ = m.why_.empty();
    return m;
}

PrivateMount PrivateMount::Bind(const std::filesystem::path& source, const std::filesystem::path& at) {
    PrivateMount m;
    m.at_ = at;
    m.why_ = EnterPrivateMounts();
    std::filesystem::create_directories(at);
    if (m.why_.empty() && ::mount(source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0)
        m.why_ = std::string("cannot bind-mount a folder: ") + std::strerror(errno);
    m.mounted_ = m.why_.empty();
    return m;
}

PrivateMount::PrivateMount(PrivateMount&& other) noexcept
    : at_(std::move(other.at_)), why_(std::move(other.why_)), mounted_(other.mounted_) {
    // The moved-from object must not unmount what the new one now owns.
    other.mounted_ = false;
}

PrivateMount::~PrivateMount() {
    // MNT_DETACH detaches the mount even while files on it are still open.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

}  // namespace testing_support
