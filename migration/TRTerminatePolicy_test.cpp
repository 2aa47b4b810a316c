#include <gtest/gtest.h>
#include <migration/TRTerminatePolicy.h>
#include <unistd.h>

TEST(TRTerminatePolicy, OnlyTheMigrationServiceEndsTheApp)
{
    // This test program is not the migration service, whoever runs it; a process that is gone names no
    // program; another user is refused before its program is looked at.
    struct Case {
        pid_t pid;
        uid_t uid;
        const char* reason;
    };
    const Case cases[] = {
        {getpid(), getuid(), "is not \"movarad\""},
        {999999, getuid(), "is not \"movarad\""},
        {getpid(), getuid() + 4242, "uid"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(TRTerminatePolicy::acceptsPoster(c.pid, c.uid, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}
