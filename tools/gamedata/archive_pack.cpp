// Encrypted 7-Zip archives of generated files. The password goes to 7-Zip's
// standard input (asked twice when packing), never on its command line.
#include <system_error>

#include "gamedata.h"
#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"

namespace gamedata {

namespace fs = std::filesystem;

namespace {

fs::path Archiver() {
  const auto& setting = platform::GetSettings().Archiver;
  if (!setting.empty()) return platform::FindProgram(setting);
  for (const char* name : {"7zz", "7z"})
    if (auto p = platform::FindProgram(name); !p.empty()) return p;
  return {};
}

// Removes now-empty folders from the file's folder up to (not including) stop.
void PruneEmptyFolders(fs::path folder, const fs::path& stop) {
  std::error_code ec;
  while (!folder.empty() && folder != stop && folder.string().size() > stop.string().size() &&
         fs::is_directory(folder, ec) && fs::is_empty(folder, ec)) {
    fs::remove(folder, ec);
    folder = folder.parent_path();
  }
}

}  // namespace

void PackArchive(const Output& out, std::string_view archivePath, std::string_view baseFolder,
                 const std::vector<std::string>& files, bool removeFiles) {
  const std::string name(archivePath);
  const fs::path archive = out.Path(archivePath);
  const fs::path base = out.root / platform::SlashPath(baseFolder);
  if (files.empty()) throw platform::LoadError(name, "nothing to pack");
  for (const auto& f : files)
    if (!fs::is_regular_file(base / platform::SlashPath(f)))
      throw platform::LoadError(name, "missing file to pack: " + f);
  const fs::path archiver = Archiver();
  if (archiver.empty()) throw platform::LoadError(name, "7-Zip (7zz or 7z) not found");

  const fs::path temp = archive.parent_path() / (archive.filename().string() + ".part.7z");
  std::error_code ec;
  fs::remove(temp, ec);
  // -mtm/-mtc/-mta off: no file times, one thread: the same blocks on every
  // machine. The cipher's salt and IV are still random, so two archives of the
  // same files differ in bytes but unpack to the same files.
  std::vector<std::string> argv{archiver.string(), "a", "-t7z", "-mx=5", "-mmt=1", "-mtm=off", "-mtc=off",
                                "-mta=off", "-mhe=on", "-p", "-y", "-bso0", "-bsp0", "-scsUTF-8",
                                temp.string(), "--"};
  for (const auto& f : files) argv.push_back(platform::SlashPath(f));
  const std::string& password = platform::GetSettings().ArchivePassword;
  // No time limit: packing a big tree on a loaded machine may take long.
  const platform::ProcessResult r = platform::RunProcess(argv, base, password + "\n" + password + "\n", 0);
  if (!r.started || r.exitCode != 0) {
    fs::remove(temp, ec);
    throw platform::LoadError(name, "7-Zip failed (exit " + std::to_string(r.exitCode) + "): " + r.output);
  }
  fs::rename(temp, archive, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw platform::LoadError(name, "cannot move the archive into place: " + ec.message());
  }
  if (removeFiles) {
    for (const auto& f : files) {
      const fs::path p = base / platform::SlashPath(f);
      fs::remove(p, ec);
      PruneEmptyFolders(p.parent_path(), base);
    }
  }
}

}  // namespace gamedata
