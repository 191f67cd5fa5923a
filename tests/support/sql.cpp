/*
 * Opens a SQLite file just for one call, runs the SQL and closes it.
 */
#include "support/sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace skyrun_test {

void ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    char* msg = nullptr;
    // EXPECT, unlike ASSERT, carries on after a failure to free and close.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << ": " << sql;
    sqlite3_free(msg);
    sqlite3_close(db);
}

}  // namespace skyrun_test
