#include "platform/posix/PathWalk.hpp"

#include "PosixSupport.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace bosco {
namespace {

namespace fs = std::filesystem;

// Where the walk ends up: "followed" to the folder `expected`, else why not.
std::string walkedTo(const fs::path& path, const fs::path& expected) {
    const auto folder = walkToDirectory(path.string());
    if (!folder.valid()) {
        return std::string("refused: ") + std::strerror(errno);
    }
    struct stat reached {};
    struct stat wanted {};
    if (::fstat(folder.get(), &reached) != 0 || ::stat(expected.c_str(), &wanted) != 0 ||
        reached.st_ino != wanted.st_ino || reached.st_dev != wanted.st_dev) {
        return "followed elsewhere";
    }
    return "followed";
}

// Users as the machine knows them. In the sandbox its root, the player, is
// SANDBOX_ROOT; NEIGHBOUR is one of the sandbox's own users (its 4343); the
// machine's root and OUTSIDER are left out of it, and show there alike.
constexpr User ROOT_USER{0, 0};
constexpr User NEIGHBOUR{SANDBOX_FIRST_ID + 4343, SANDBOX_FIRST_ID + 4343};
constexpr User OUTSIDER{4343, 4343};

// The user whose uid the kernel shows for those a namespace leaves out: a
// user like any other on the machine itself (nobody).
User overflowUser() {
    uid_t uid = 65534;
    std::ifstream("/proc/sys/kernel/overflowuid") >> uid;
    return {uid, uid};
}

struct LinkCase {
    const char* name;
    User folderOwner; // of the folder that holds the link
    mode_t folderMode;
    User linkOwner;
    bool followedInTheSandbox;
    bool followedOutside; // by the same player, who is not root there
    // In a namespace that maps root, but to a user of its own and on a line
    // of the map after the player's: root's links are then a user's.
    bool followedWhereRootIsMapped = false;
};

// The player as 0, root as 1, the rest of the sandbox's users after them.
const std::string ROOT_MAPPED = "0 " + std::to_string(SANDBOX_FIRST_ID) + " 1\n1 0 1\n2 " +
                                std::to_string(SANDBOX_FIRST_ID + 2) + " 65534\n";

void give(const fs::path& path, User owner) {
    EXPECT_EQ(::lchown(path.c_str(), owner.uid, owner.gid), 0)
        << path << ": " << std::strerror(errno);
}

// A link on the way to the player's own folder, walked by the same player in
// a sandbox that leaves root out and outside it. Outside, root's links are
// followed wherever they lie and no other user's are; inside, root's show as
// the overflow uid, and one of those is followed only in a folder of that uid
// that no one else may write in.
TEST(PathWalk, FollowsRootsLinksInASandboxOnlyInTheSystemsOwnFolders) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give the links to root and to other users";
    }
    if (!whyNoSandbox().empty()) {
        GTEST_SKIP() << whyNoSandbox();
    }
    const auto folder = temporaryFolderFor(SANDBOX_ROOT);
    if (!folder) {
        GTEST_SKIP() << "the sandbox's player can reach neither the temporary folder nor /tmp";
    }
    const PrivateDirectory directory("sandbox-links", *folder);
    const auto top = directory.path();
    give(top, SANDBOX_ROOT);
    fs::create_directory(top / "home");
    give(top / "home", SANDBOX_ROOT);
    const auto player = SANDBOX_ROOT;
    const LinkCase cases[] = {
        {"root's link in root's folder", ROOT_USER, 0755, ROOT_USER, true, true},
        {"root's link in a folder anyone may write", ROOT_USER, 01777, ROOT_USER, false, true},
        {"root's link in a folder its group may write", ROOT_USER, 0775, ROOT_USER, false, true},
        {"root's link in the player's folder", player, 0755, ROOT_USER, false, true},
        // What the sandbox trusts: it cannot tell this user from root.
        {"a link of a user the sandbox leaves out, in their folder", OUTSIDER, 0755, OUTSIDER, true,
         false},
        {"a link of the overflow uid's own user, in their folder", overflowUser(), 0755,
         overflowUser(), true, false},
        {"a link of a user of the sandbox, in their folder", NEIGHBOUR, 0755, NEIGHBOUR, false,
         false},
        {"a link of a user of the sandbox, in root's folder", ROOT_USER, 0755, NEIGHBOUR, false,
         false},
    };
    int number = 0;
    for (const auto& c : cases) {
        const auto holder = top / ("holder" + std::to_string(++number));
        fs::create_directory(holder);
        fs::create_symlink("../home", holder / "link");
        give(holder / "link", c.linkOwner);
        give(holder, c.folderOwner);
        ::chmod(holder.c_str(), c.folderMode);
        const auto path = holder / "link";
        const auto expected = [](bool followed) {
            return std::string(followed ? "followed" : "refused: Permission denied");
        };
        EXPECT_EQ(inChildProcess([&] {
                      const auto why = enterSandbox();
                      return why.empty() ? walkedTo(path, top / "home") : why;
                  }),
                  expected(c.followedInTheSandbox))
            << c.name << ", in the sandbox";
        EXPECT_EQ(inChildProcess([&] {
                      const auto why = become(player);
                      return why.empty() ? walkedTo(path, top / "home") : why;
                  }),
                  expected(c.followedOutside))
            << c.name << ", outside";
        EXPECT_EQ(inChildProcess([&] {
                      const auto why = enterUserNamespace(ROOT_MAPPED);
                      return why.empty() ? walkedTo(path, top / "home") : why;
                  }),
                  expected(c.followedWhereRootIsMapped))
            << c.name << ", where the namespace maps root";
    }
}

// The system's own links, as a sandbox's player meets them: the kernel's
// /proc/self, and /var/run where it is root's link to /run.
TEST(PathWalk, FollowsTheSystemsOwnLinksInASandbox) {
    if (!whyNoSandbox().empty()) {
        GTEST_SKIP() << whyNoSandbox();
    }
    int walked = 0;
    for (const char* link : {"/proc/self", "/var/run"}) {
        struct stat info {};
        if (::lstat(link, &info) != 0 || !S_ISLNK(info.st_mode) || info.st_uid != 0) {
            continue;
        }
        ++walked;
        const auto target = fs::canonical(link);
        EXPECT_EQ(inChildProcess([&] {
                      const auto why = enterSandbox();
                      // The kernel's /proc/self is the process that looks.
                      const auto expected = target.parent_path() == "/proc"
                                                ? "/proc/" + std::to_string(::getpid())
                                                : target.string();
                      return why.empty() ? walkedTo(link, expected) : why;
                  }),
                  "followed")
            << link;
    }
    if (walked == 0) {
        GTEST_SKIP() << "neither /proc/self nor /var/run is a link of root's here";
    }
}

} // namespace
} // namespace bosco
