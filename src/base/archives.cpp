// What the game unpacks from its own archives, and which of their members it keeps.
#include "base/archives.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "base/fields.h"
#include "platform/core/files.h"
#include "platform/core/texts.h"

namespace fs = std::filesystem;

namespace {

// The extension in ASCII lower case, with its dot: ".jpg".
std::string LowerExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

bool OneOf(const std::string& ext, std::initializer_list<const char*> kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return ext == k; });
}

bool IsPicture(const std::string& ext) { return OneOf(ext, {".jpg", ".jpeg", ".png", ".bmp", ".tga"}); }

// Whether member lies inside the top folder named top (in any case) and is
// a picture or of one of the kinds given.
bool UnderTopFolder(const fs::path& member, std::string_view top, std::initializer_list<const char*> kinds) {
  const auto first = member.begin();
  if (first == member.end() || std::next(first) == member.end() || !platform::EqualsNoCase(first->string(), top)) return false;
  const std::string ext = LowerExtension(member);
  return IsPicture(ext) || OneOf(ext, kinds);
}

}  // namespace

bool GameArchiveMember(const fs::path& member) {
  const std::string ext = LowerExtension(member);
  if (member.parent_path().empty() && (ext == ".menu_save" || platform::EqualsNoCase(member.string(), "M_Patch.Game")))
    return true;
  return IsPicture(ext) || OneOf(ext, {".wav", ".ogg", ".flac"});
}

platform::MemberRule LevelArchiveMembers(const std::string& levelFolder) {
  std::string top = levelFolder;
  while (!top.empty() && (top.back() == '\\' || top.back() == '/')) top.pop_back();
  if (const size_t cut = top.find_last_of("\\/"); cut != std::string::npos) top.erase(0, cut + 1);
  return [top](const fs::path& member) { return UnderTopFolder(member, top, {".3ds", ".smd", ".script"}); };
}

bool PlayersArchiveMember(const fs::path& member) { return UnderTopFolder(member, "Players", {".smd", ".3ds"}); }


void UnpackGameArchive(const std::string& folder, const std::function<void(const fs::path&)>& beforeMove) {
  platform::UnpackArchive(platform::SlashPath(folder), "1-Game-1.7z", beforeMove, nullptr, GameArchiveMember);
}

void UnpackPlayersArchive(const std::string& folder) {
  platform::UnpackArchive(platform::SlashPath(folder), "Players.7z", {}, nullptr, PlayersArchiveMember);
}

fs::path LevelArchive(const std::string& levelFolder) {
  // "Levels\1\" -> ".\Levels\1\" -> parent ".\Levels\": the current folder
  // stands in front, so a one-component name still has a parent.
  std::string full = ".\\" + levelFolder;
  for (auto& c : full)
    if (c == '/') c = '\\';
  return fs::path(platform::SlashPath(ParentFolder(full, '\\'))) / (LevelDigit(levelFolder) + ".7z");
}

bool UnpackLevelArchive(const std::string& levelFolder, platform::UnpackedFiles* temporary) {
  const fs::path archive = LevelArchive(levelFolder);
  return platform::UnpackArchive(archive.parent_path(), archive.filename().string(), {}, temporary,
                       LevelArchiveMembers(levelFolder));
}
