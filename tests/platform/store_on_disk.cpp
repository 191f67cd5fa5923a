/*
 * Reads the store's key and value rows through a read-only SQLite connection of its own, so a test
 * sees what has been committed to the file and not what a store object holds in memory.
 */
#include "store_on_disk.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace store_test {

std::map<std::string, int> progress_on_disk(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::map<std::string, int> out;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr), SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

}  // namespace store_test
