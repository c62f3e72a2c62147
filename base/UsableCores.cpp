/*
 * Starts from the number of cores Qt reports for the process and lowers it to the tightest quota
 * among its control groups. Each line of the group list selects the v2 or the v1 reader, which is
 * tried on the group's folder and on those above it. Zero stands for "no limit" throughout, so a
 * missing or unreadable file lowers nothing.
 */
#include "base/UsableCores.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {

QString ReadSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(4096)).trimmed();
}

// The limit of a group folder: cgroup v2's cpu.max, or v1's quota and period.
int LimitOfV2(const QString& folder)
{
    return CoresOfCpuMax(ReadSmallFile(folder + QLatin1String("/cpu.max")));
}

int LimitOfV1(const QString& folder)
{
    const QString quota = ReadSmallFile(folder + QLatin1String("/cpu.cfs_quota_us"));
    const QString period = ReadSmallFile(folder + QLatin1String("/cpu.cfs_period_us"));
    // Joined, the two numbers read like a cpu.max text; an unlimited v1 quota is -1, which gives
    // 0.
    return quota.isEmpty() || period.isEmpty() ? 0 : CoresOfCpuMax(quota + u' ' + period);
}

// A limit on any group above this one holds too, up to the hierarchy's root.
int LeastLimitUp(const QString& root, const QString& group, const std::function<int(const QString&)>& limitOf)
{
    const QString top = QDir::cleanPath(root);
    QString folder = QDir::cleanPath(top + u'/' + group);
    int least = 0;
    // For group "/a/b" this reads root/a/b, root/a, then root; limits of 4, 0 and 2 give 2.
    while (folder.startsWith(top)) {
        const int limit = limitOf(folder);
        if (limit > 0)
            least = least > 0 ? std::min(least, limit) : limit;
        if (folder.size() <= top.size())
            break;
        folder = QDir::cleanPath(folder + QLatin1String("/.."));
    }
    return least;
}

}  // namespace

int CoresOfCpuMax(const QString& text)
{
    const QStringList fields = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (fields.isEmpty() || fields.size() > 2)
        return 0;
    bool quotaOk = false;
    // The "max" of an unlimited group is no number, so it fails here and yields 0.
    const qint64 quota = fields[0].toLongLong(&quotaOk);
    bool periodOk = true;
    const qint64 period = fields.size() == 2 ? fields[1].toLongLong(&periodOk) : 100000;
    if (!quotaOk || !periodOk || quota <= 0 || period <= 0)
        return 0;
    // Rounds up: 150000 of 100000 gives 249999 / 100000 = 2.
    return static_cast<int>(std::max<qint64>(1, (quota + period - 1) / period));
}

int UsableCoresUnder(const QString& cgroupRoot, const QString& selfCgroup)
{
    int cores = std::max(1, QThread::idealThreadCount());
    // Lines are "id:controllers:/group"; the unified hierarchy's has no controllers.
    for (const QString& line : selfCgroup.split(u'\n', Qt::SkipEmptyParts)) {
        // A group's path may hold ':' itself.
        const QString trimmed = line.trimmed();
        if (trimmed.count(u':') < 2)
            continue;
        const QString controllers = trimmed.section(u':', 1, 1);
        const QString group = trimmed.section(u':', 2);
        int limit = 0;
        // Controller names are compared whole, so "cpuset" alone does not match, while
        // "cpu,cpuacct" does.
        if (controllers.isEmpty())
            limit = LeastLimitUp(cgroupRoot, group, LimitOfV2);
        else if (controllers.split(u',').contains(QLatin1String("cpu")))
            limit = LeastLimitUp(cgroupRoot + u'/' + controllers, group, LimitOfV1);
        if (limit > 0)
            cores = std::min(cores, limit);
    }
    return cores;
}

int UsableCores()
{
    return UsableCoresUnder(QStringLiteral("/sys/fs/cgroup"), ReadSmallFile(QStringLiteral("/proc/self/cgroup")));
}
