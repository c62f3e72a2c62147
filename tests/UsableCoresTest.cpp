// How many workers a run starts when -j is not given: a container's CPU
// limit holds as much as the cores the process may run on.
#include "base/UsableCores.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(UsableCores, CpuMaxTexts)
{
    const struct {
        const char* text;
        int cores;
    } cases[] = {
        {"max 100000", 0},      // no limit
        {"200000 100000", 2},   // docker --cpus=2
        {"150000 100000", 2},   // a share is rounded up
        {"50000 100000", 1},    // less than a core is still one worker
        {"300000", 3},          // the period left out is the default one
        {"-1 100000", 0},       // cgroup v1's "no quota"
        {"", 0},
        {"lots 100000", 0},
        {"100000 0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoresOfCpuMax(c.text), c.cores) << c.text;
}

// The least limit along the group's path counts, in either hierarchy; a group
// that has none, or a line that names none, leaves the processor's count.
TEST(UsableCores, TheLeastLimitAboveTheGroupHolds)
{
    QTemporaryDir root;
    const QString r = root.path();
    const int machine = std::max(1, QThread::idealThreadCount());
    for (const char* folder : {"/pod/box", "/cpu,cpuacct/job"})
        QDir().mkpath(r + folder);
    WriteFile(r + "/cpu.max", "max 100000\n");
    WriteFile(r + "/pod/cpu.max", "50000 100000\n");
    WriteFile(r + "/pod/box/cpu.max", "max 100000\n");
    WriteFile(r + "/cpu,cpuacct/job/cpu.cfs_quota_us", "200000\n");
    WriteFile(r + "/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n");
    WriteFile(r + "/cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
    WriteFile(r + "/cpu,cpuacct/cpu.cfs_period_us", "100000\n");

    EXPECT_EQ(UsableCoresUnder(r, "0::/pod/box\n"), 1);
    EXPECT_EQ(UsableCoresUnder(r, "0::/\n"), machine);
    EXPECT_EQ(UsableCoresUnder(r, "3:cpu,cpuacct:/job/step\n0::/\n"), std::min(machine, 2));
    EXPECT_EQ(UsableCoresUnder(r, "4:memory:/job\n0::/elsewhere\n"), machine);
    EXPECT_EQ(UsableCoresUnder(r, ""), machine);
    // A path holding ':'; a v1 group with a period but no quota file.
    QDir().mkpath(r + "/pod:a");
    WriteFile(r + "/pod:a/cpu.max", "50000 100000\n");
    EXPECT_EQ(UsableCoresUnder(r, "0::/pod:a\n"), 1);
    QDir().mkpath(r + "/cpu/half");
    WriteFile(r + "/cpu/half/cpu.cfs_period_us", "100000\n");
    EXPECT_EQ(UsableCoresUnder(r, "2:cpu:/half\n"), machine);
}
