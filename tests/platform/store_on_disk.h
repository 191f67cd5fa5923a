// The device store's progress rows as another process reads them now (SQLite, read only).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace store_test {

std::map<std::string, int> progress_on_disk(const std::filesystem::path& file);

}  // namespace store_test
