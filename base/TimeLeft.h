// What is left of a long run, from its pace so far, as a person says it.
#pragma once

#include <QString>

// "35 s", "12 min", "2 h 05 min": the time the Total - Done files left take
// at the pace of the Done ones in ElapsedMs. Empty while too little has been
// done to tell (two files and a few seconds), and at the end.
QString TimeLeft(qint64 elapsedMs, int done, int total);
