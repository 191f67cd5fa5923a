// Changing a device store behind the game's back, as a hand with the sqlite3 tool would.
#pragma once

#include <string>

namespace skyrun_test {

// Runs `sql` on the SQLite file at `path`; a test failure names the statement and why.
void ExecSql(const std::string& path, const std::string& sql);

}  // namespace skyrun_test
