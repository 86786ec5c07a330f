#pragma once
// Whether a test that acts as another user can run here. It must run as root, and the system must let
// root become that user: in a container (a user namespace) that maps root alone, root may change no id
// and give no file to anyone else, so such a test skips, saying why, rather than fail.

#include <string>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace another_user {

// Why the process cannot act as the user `uid` with the group `gid` as their only one; empty when it
// can. A child process tries: it takes their ids and checks that every one of its ids changed.
inline std::string whyNot(uid_t uid, gid_t gid) {
    if (::geteuid() != 0) return "needs to run as root to act as another user";
    const pid_t child = ::fork();
    if (child < 0) return "could not start a process to try acting as another user";
    if (child == 0) {
        // The child only changes its ids and looks at them, then ends without running anything of the
        // parent's.
        const gid_t groups[] = {gid};
        uid_t users[3] = {};
        gid_t ownGroups[3] = {};
        const bool changed = ::setgroups(1, groups) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                             ::setresuid(uid, uid, uid) == 0 &&
                             ::getresuid(&users[0], &users[1], &users[2]) == 0 &&
                             ::getresgid(&ownGroups[0], &ownGroups[1], &ownGroups[2]) == 0 &&
                             users[0] == uid && users[1] == uid && users[2] == uid && ownGroups[0] == gid &&
                             ownGroups[1] == gid && ownGroups[2] == gid;
        ::_exit(changed ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "runs as root, but the system does not let it become user " + std::to_string(uid) +
               " with group " + std::to_string(gid) +
               " (a container that maps root alone): it cannot act as another user here";
    return {};
}

} // namespace another_user
