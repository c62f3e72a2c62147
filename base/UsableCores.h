// How many workers keep the processor busy without crowding it.
#pragma once

#include <QString>

// The cores this process may run on (taskset, a container's cpuset), or
// fewer when its control group holds it to a share of the processor (a
// container's --cpus, a pod's CPU limit): more workers than that only cost
// memory. At least 1.
int UsableCores();

// The same, with the control groups mounted at `cgroupRoot` and this
// process's line of /proc/self/cgroup given.
int UsableCoresUnder(const QString& cgroupRoot, const QString& selfCgroup);

// The cores a cgroup v2 "cpu.max" text allows ("200000 100000": 2, rounded
// up); 0 for no limit or a text that is not one.
int CoresOfCpuMax(const QString& text);
