// The rows --each scores.
#include "score/cases/each_files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "score/util/expected.h"

namespace locate_score {

namespace {

// The default names of case files, beside a name without a dot, and the
// names of notes that no default takes, in any case.
constexpr const char* kDefaultCaseNames[] = {"*.cases", "*.txt"};
constexpr const char* kNotesNames[] = {"readme*", "license*"};

bool Matches(const char* pattern, const std::string& name, int flags = 0) {
  return fnmatch(pattern, name.c_str(), flags) == 0;
}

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

// Whether the path `path`, found in a folder, has a case file's name.
bool HasCaseName(const CaseNames& names, const std::string& path) {
  return IsCaseName(names, path.substr(path.rfind('/') + 1));
}

// The row of a folder found in a folder given: the regular case files in it.
EachEntry FolderRow(const std::string& folder, const CaseNames& names) {
  EachEntry row{folder, {}, Opening::RegularOnly, {}, {}};
  const Expected<std::vector<std::string>> listed = Listing(folder);
  if (!listed) {
    row.errors.push_back({folder, 0, "cannot read: " + listed.error()});
    return row;
  }
  for (const std::string& path : *listed) {
    const Found found = Look(path);
    if (found.kind == Kind::Folder) continue;
    if (!HasCaseName(names, path)) {
      row.passedOver.push_back(path);
      continue;
    }
    if (found.kind == Kind::Regular) row.files.push_back(path);
    if (found.kind == Kind::Other) row.errors.push_back({path, 0, found.error});
  }
  return row;
}

// The rows of the folder given `folder`, its own files passed over on the
// first of them.
void AddFolderRows(std::vector<EachEntry>& rows, const std::string& folder, const CaseNames& names) {
  const Expected<std::vector<std::string>> listed = Listing(folder);
  if (!listed) {
    rows.push_back({folder, {}, Opening::Any, {{folder, 0, "cannot read: " + listed.error()}}, {}});
    return;
  }
  const std::size_t first = rows.size();
  std::vector<std::string> passedOver;
  for (const std::string& found : *listed) {
    const Found what = Look(found);
    if (what.kind != Kind::Folder && !HasCaseName(names, found)) {
      passedOver.push_back(found);
      continue;
    }
    switch (what.kind) {
      case Kind::Regular: rows.push_back({found, {found}, Opening::RegularOnly, {}, {}}); break;
      case Kind::Folder: rows.push_back(FolderRow(found, names)); break;
      case Kind::Other: rows.push_back({found, {}, Opening::RegularOnly, {{found, 0, what.error}}, {}}); break;
    }
  }
  if (rows.size() == first) return;
  std::vector<std::string>& firstPassedOver = rows[first].passedOver;
  firstPassedOver.insert(firstPassedOver.begin(), passedOver.begin(), passedOver.end());
}

}  // namespace

bool IsCaseName(const CaseNames& names, const std::string& name) {
  if (!names.patterns.empty()) {
    return std::ranges::any_of(names.patterns, [&](const std::string& glob) { return Matches(glob.c_str(), name); });
  }
  if (std::ranges::any_of(kNotesNames, [&](const char* glob) { return Matches(glob, name, FNM_CASEFOLD); })) {
    return false;
  }
  return name.find('.') == std::string::npos ||
         std::ranges::any_of(kDefaultCaseNames, [&](const char* glob) { return Matches(glob, name); });
}

std::string StudentOf(const std::string& name) {
  const std::size_t end = name.find_last_not_of('/');
  if (end == std::string::npos) return name;
  const std::size_t slash = name.find_last_of('/', end);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return name.substr(start, end + 1 - start);
}

std::vector<EachEntry> EachEntries(std::span<const std::string> given, const CaseNames& names) {
  std::vector<EachEntry> rows;
  for (const std::string& path : given) {
    if (IsFolder(path)) {
      AddFolderRows(rows, path, names);
    } else {
      rows.push_back({path, {path}, Opening::Any, {}, {}});
    }
  }
  return rows;
}

std::vector<std::string> EachCaseFiles(std::span<const std::string> given, const CaseNames& names) {
  std::vector<std::string> files;
  for (EachEntry& row : EachEntries(given, names)) {
    std::move(row.files.begin(), row.files.end(), std::back_inserter(files));
  }
  return files;
}

}  // namespace locate_score
