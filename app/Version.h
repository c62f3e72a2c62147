// The program's version as shown by the about box.
#pragma once

#include <QString>

// "major.minor.release.build", from the version of the build's project;
// missing trailing numbers read as 0.
QString VersionText();
