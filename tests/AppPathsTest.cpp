// Where the settings live: beside a portable program, else in the user's
// configuration folder.
#include "widgets/AppPaths.h"

#include "tests/TestUtil.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(AppPaths, SettingsBesideAPortableProgramElseInTheConfigFolder)
{
    TempDir dir;
    QDir().mkpath(dir.Path("bin"));
    const QString program = dir.Path("bin/vignar");
    const QString config = dir.Path("config");
    const struct {
        const char* besideProgram;  // what sits at bin/vignar.ini, or nothing
        QString expected;
    } cases[] = {
        {nullptr, config + "/Vignar/vignar.ini"},
        {"", program + ".ini"},  // the build tree's empty marker
        {"[Main]\nPath=/x\n", program + ".ini"},
        {"folder", config + "/Vignar/vignar.ini"},  // a folder of that name is no settings file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.besideProgram ? c.besideProgram : "(none)");
        QFile::remove(program + ".ini");
        QDir(program + ".ini").removeRecursively();
        if (c.besideProgram && QByteArray(c.besideProgram) == "folder")
            QDir().mkpath(program + ".ini");
        else if (c.besideProgram)
            WriteFile(program + ".ini", c.besideProgram);
        EXPECT_EQ(SettingsFileFor(program, config), c.expected);
    }
}
