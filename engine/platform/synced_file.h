// Files that must be on the disk before the game goes on: best runs, ghost tracks, course
// times. Each is written whole beside its place, then renamed over it.
//
//   write_synced(path, bytes)   the bytes in a fresh file at `path`, synced; 0 or errno
//                               (whatever was at `path` is replaced, never written through)
//   sync_folder(folder)         a rename in `folder` on the disk too
#pragma once

#include <string>

namespace engine {

int write_synced(const std::string& path, const std::string& bytes);
void sync_folder(const std::string& folder);

}  // namespace engine
