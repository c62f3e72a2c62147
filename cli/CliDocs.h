// The manual page and the bash completion of vignar-batch, made from the same
// option table as --help so that the three never disagree.
#pragma once

#include <QString>

// The manual page in roff (man 7 man).
QString ManPage();
// A bash completion script for vignar-batch.
QString BashCompletion();
