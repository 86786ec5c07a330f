#pragma once
// Whether a test that acts as another user can run here. It must run as root, and the system must let
// root become that user and give files to them: root without the capabilities for it, or in a container
// (a user namespace) that maps root alone, may change no id and give no file to anyone else, so such a
// test skips, saying why, rather than fail.
//
// Where TROVALINTH_REQUIRE_OTHER_USERS is set (CI sets it), a test that cannot act as another user fails
// instead, whoever runs it: CI runs as root on a machine that lets it, so a skip there means that this
// helper, the machine or the user CI runs as went wrong, and every such test would otherwise skip with
// nobody noticing.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include <grp.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace another_user {

namespace detail {

// The capabilities the process has in effect, each a bit at its number.
inline uint64_t effectiveCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ~uint64_t(0);
    return uint64_t(data[0].effective) | (uint64_t(data[1].effective) << 32);
}

// A file of the process's own under /proc, its lines joined with "; "; empty where there is none.
inline std::string procText(const char* name) {
    std::ifstream in(std::string("/proc/self/") + name);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string joined;
        for (std::string word; words >> word;)
            joined += (joined.empty() ? "" : " ") + word;
        text += (text.empty() ? "" : "; ") + joined;
    }
    return text;
}

// Whether an id map ("inside outside count" lines) maps the id; a process with no map (an old system)
// maps every id.
inline bool maps(const std::string& map, unsigned long id) {
    if (map.empty()) return true;
    std::istringstream ranges(map);
    for (std::string range; std::getline(ranges, range, ';');) {
        unsigned long inside = 0, outside = 0, count = 0;
        if (std::istringstream(range) >> inside >> outside >> count && id >= inside && id - inside < count)
            return true;
    }
    return false;
}

// Whether the process's real, effective and saved user ids are all `uid`, its real, effective and saved
// group ids all `gid`, and `gid` is its only supplementary group.
inline bool hasIdsOf(uid_t uid, gid_t gid) {
    uid_t users[3] = {};
    gid_t groups[3] = {};
    if (::getresuid(&users[0], &users[1], &users[2]) != 0 ||
        ::getresgid(&groups[0], &groups[1], &groups[2]) != 0)
        return false;
    for (int i = 0; i < 3; ++i)
        if (users[i] != uid || groups[i] != gid) return false;
    gid_t supplementary[2] = {};
    return ::getgroups(2, supplementary) == 1 && supplementary[0] == gid;
}

// The calls the trial makes in turn, as the words name them.
enum Step : int { giveFile = 1, setGroups, setGroup, setUser, idsKept, madeNoFile };

inline const char* callOf(int step) {
    switch (step) {
    case giveFile:
        return "giving a file to them (fchown)";
    case setGroups:
        return "setgroups";
    case setGroup:
        return "setresgid";
    case setUser:
        return "setresuid";
    case idsKept:
        return "changing every id (the ids read back differ)";
    case madeNoFile:
        return "making a file to give them (memfd_create)";
    default:
        return "the trial";
    }
}

// Tries it in a child process: give a file of its own to the user and the group, then take their ids
// with the group as the only one and read them back. The step that failed and its error number, or
// {0, 0} where every one succeeded.
inline std::pair<int, int> trial(uid_t uid, gid_t gid) {
    int report[2];
    if (::pipe(report) != 0) return {-1, errno};
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {-1, error};
    }
    if (child == 0) {
        // The child makes only these calls, tells how they went and ends without running anything of
        // the parent's.
        const auto tell = [&](int step) {
            const int told[2] = {step, step ? errno : 0};
            ::_exit(::write(report[1], told, sizeof told) == ssize_t(sizeof told) ? 0 : 1);
        };
        const int file = ::memfd_create("another-user", 0);
        if (file < 0) tell(madeNoFile);
        if (::fchown(file, uid, gid) != 0) tell(giveFile);
        const gid_t groups[] = {gid};
        if (::setgroups(1, groups) != 0) tell(setGroups);
        if (::setresgid(gid, gid, gid) != 0) tell(setGroup);
        if (::setresuid(uid, uid, uid) != 0) tell(setUser);
        errno = 0;
        if (!hasIdsOf(uid, gid)) tell(idsKept);
        tell(0);
    }
    ::close(report[1]);
    int told[2] = {-1, 0};
    const bool heard = ::read(report[0], told, sizeof told) == ssize_t(sizeof told);
    ::close(report[0]);
    int status = 0;
    const bool ended = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!heard || !ended) return {-1, 0};
    return {told[0], told[1]};
}

// Why root cannot act as the user: what the process is missing for it, as the system describes it.
inline std::string whyRootCannot(uid_t uid, gid_t gid, std::pair<int, int> failed) {
    const std::string who = "user " + std::to_string(uid) + " with group " + std::to_string(gid);
    std::string missing;
    const uint64_t have = effectiveCapabilities();
    for (const auto& [bit, name] : {std::pair{CAP_SETUID, "CAP_SETUID"}, std::pair{CAP_SETGID, "CAP_SETGID"},
                                    std::pair{CAP_CHOWN, "CAP_CHOWN"}})
        if (!(have & (uint64_t(1) << bit))) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty())
        return "the test runs as root without the capabilities " + missing +
               " (dropped from the process): it cannot act as " + who + " here";
    const std::string users = procText("uid_map"), groups = procText("gid_map");
    if (!maps(users, uid) || !maps(groups, gid))
        return "the test runs as root in a user namespace (a container) that does not map " + who +
               " (its user map: \"" + users + "\", its group map: \"" + groups +
               "\"): it cannot act as another user here";
    if (procText("setgroups") == "deny")
        return "the test runs as root in a user namespace (a container) that forbids setgroups: it cannot "
               "take "
               "another user's groups here";
    const std::string cause = failed.second ? std::string(": ") + std::strerror(failed.second) : "";
    if (failed.first < 0) return "could not try acting as " + who + " in a child process" + cause;
    return "the test runs as root, but " + std::string(callOf(failed.first)) + " failed for " + who + cause +
           ": it cannot act as another user here";
}

} // namespace detail

// Whether TROVALINTH_REQUIRE_OTHER_USERS, as `value` gives it (null: not set), asks that every test that
// acts as another user can: set to anything but "" or "0".
inline bool required(const char* value) {
    return value && *value && std::strcmp(value, "0") != 0;
}

// What the helper answers for a process running with the effective user id `euid`, with the variable
// `required` or not: why it cannot act as another user (empty when it can), and whether that is a
// failure of the calling test. `whyRootCannot` is asked only for root: why root cannot here, empty
// when it can. The variable is honoured whatever the user: a process that cannot because it is not root
// fails all the same where it is set, so that CI running as another user, or a wrong answer to "is
// this root", does not quietly skip every such test.
struct Answer {
    std::string why;
    bool failure = false;
};

template <class WhyRootCannot>
inline Answer answer(uid_t euid, bool required, WhyRootCannot&& whyRootCannot) {
    Answer result;
    result.why = euid == 0 ? std::string(whyRootCannot())
                           : "the test runs as user " + std::to_string(euid) +
                                 ", not root: only root can act as another user";
    result.failure = required && !result.why.empty();
    return result;
}

// Takes the ids of the user `uid` with the group `gid` as their only one, for good: for a child process
// that acts as them (whyNot says first whether it can). Whether every call succeeded and every id the
// process has, read back, is theirs.
inline bool become(uid_t uid, gid_t gid) {
    const gid_t groups[] = {gid};
    return ::setgroups(1, groups) == 0 && ::setresgid(gid, gid, gid) == 0 &&
           ::setresuid(uid, uid, uid) == 0 && detail::hasIdsOf(uid, gid);
}

// Why the process cannot act as the user `uid` with the group `gid` as their only one; empty when it
// can. A child process tries: it gives a file to them, takes their ids and checks that every one of
// its ids changed. Where TROVALINTH_REQUIRE_OTHER_USERS is set (and not "0"), that it cannot, as root
// or as anyone else, is a failure of the calling test as well.
inline std::string whyNot(uid_t uid, gid_t gid) {
    const Answer told = answer(::geteuid(), required(std::getenv("TROVALINTH_REQUIRE_OTHER_USERS")), [&] {
        const std::pair<int, int> failed = detail::trial(uid, gid);
        return failed.first == 0 ? std::string() : detail::whyRootCannot(uid, gid, failed);
    });
    if (told.failure)
        ADD_FAILURE() << "TROVALINTH_REQUIRE_OTHER_USERS is set (CI sets it), so a test must be able to act "
                         "as another user, yet "
                      << told.why;
    return told.why;
}

} // namespace another_user
