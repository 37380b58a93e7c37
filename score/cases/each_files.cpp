// The rows --each scores.
#include "score/cases/each_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "score/util/expected.h"

namespace locate_score {

namespace {

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The paths in `folder` but those whose names start with a dot, in name
// order, or why it cannot be listed.
Expected<std::vector<std::string>> Listing(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return Error(std::strerror(errno));
  const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
  std::vector<std::string> paths;
  errno = 0;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] != '.') paths.push_back(prefix + entry->d_name);
    errno = 0;
  }
  const int failure = errno;
  closedir(listing);
  if (failure != 0) return Error(std::strerror(failure));
  std::sort(paths.begin(), paths.end());
  return paths;
}

// What a path found in a folder is (a link followed): a regular file, a
// folder, or something else, which `error` then says.
enum class Kind { Regular, Folder, Other };
struct Found {
  Kind kind = Kind::Other;
  std::string error;  // "cannot read: ..." for Other
};

Found Look(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {Kind::Other, std::string("cannot read: ") + std::strerror(errno)};
  if (S_ISREG(status.st_mode)) return {Kind::Regular, {}};
  if (S_ISDIR(status.st_mode)) return {Kind::Folder, {}};
  return {Kind::Other, "cannot read: " + NotRegularWords(status.st_mode)};
}

// The row of a folder found in a folder given: the regular files in it.
EachEntry FolderRow(const std::string& folder) {
  EachEntry row{folder, {}, Opening::RegularOnly, {}};
  const Expected<std::vector<std::string>> listed = Listing(folder);
  if (!listed) {
    row.errors.push_back({folder, 0, "cannot read: " + listed.error()});
    return row;
  }
  for (const std::string& path : *listed) {
    const Found found = Look(path);
    if (found.kind == Kind::Regular) row.files.push_back(path);
    if (found.kind == Kind::Other) row.errors.push_back({path, 0, found.error});
  }
  return row;
}

}  // namespace

std::vector<EachEntry> EachEntries(std::span<const std::string> given) {
  std::vector<EachEntry> rows;
  for (const std::string& path : given) {
    if (!IsFolder(path)) {
      rows.push_back({path, {path}, Opening::Any, {}});
      continue;
    }
    const Expected<std::vector<std::string>> listed = Listing(path);
    if (!listed) {
      rows.push_back({path, {}, Opening::Any, {{path, 0, "cannot read: " + listed.error()}}});
      continue;
    }
    for (const std::string& found : *listed) {
      const Found what = Look(found);
      switch (what.kind) {
        case Kind::Regular: rows.push_back({found, {found}, Opening::RegularOnly, {}}); break;
        case Kind::Folder: rows.push_back(FolderRow(found)); break;
        case Kind::Other: rows.push_back({found, {}, Opening::RegularOnly, {{found, 0, what.error}}}); break;
      }
    }
  }
  return rows;
}

std::vector<std::string> EachCaseFiles(std::span<const std::string> given) {
  std::vector<std::string> files;
  for (EachEntry& row : EachEntries(given)) std::move(row.files.begin(), row.files.end(), std::back_inserter(files));
  return files;
}

}  // namespace locate_score
