// Valve SMD reader (version 1 text): nodes, skeleton frames and skinned
// triangles. Unknown sections are skipped; malformed lines name their number.
#include "platform/geom/smd.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/texts.h"
#include "platform/geom/mesh.h"

namespace platform {
namespace {

bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Every byte a lead byte promises must lie inside s, so a two-byte lead as the last byte
    // fails; a stray continuation byte fails as a lead.
    if (extra < 0 || (extra > 0 && i + extra >= s.size())) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Names written by Russian Windows tools are code page 1251; keep UTF-8 inside.
std::string TextOf(std::string_view raw) { return IsUtf8(raw) ? std::string(raw) : Cp1251ToUtf8(raw); }

// 'word', built by appending (GCC 12 warns falsely about "'" + std::string).
std::string Quoted(std::string_view word) {
  std::string out(1, '\'');
  out.append(Printable(word));
  out.push_back('\'');
  return out;
}

// The file split into lines with line numbers, each cut into words ("quoted
// words" may hold blanks).
class Reader {
 public:
  // Words and the current line are views into bytes_, valid only until the next call to Next.
  Reader(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}

  // Next line that is not blank or a "//" comment; false at the end.
  bool Next() {
    while (pos_ < bytes_.size()) {
      // The last line may lack a newline; pos_ then passes the end and the loop stops. A "\r"
      // before the "\n" is dropped by Split as a blank.
      std::size_t nl = bytes_.find('\n', pos_);
      if (nl == std::string::npos) nl = bytes_.size();
      line_ = std::string_view(bytes_).substr(pos_, nl - pos_);
      pos_ = nl + 1;
      // number_ counts every line read, blank and comment lines included, so Fail reports the
      // file's own line numbers.
      ++number_;
      Split();
      // Only a line whose first word begins with "//" is a comment; a "//" later in a line stays
      // among its words.
      if (!words_.empty() && !words_[0].starts_with("//")) return true;
    }
    // Clearing words_ makes Is false at the end of the file, which the section readers use to
    // report a missing "end".
    words_.clear();
    return false;
  }
  const std::vector<std::string_view>& Words() const { return words_; }
  std::string Trimmed() const { return TrimLow(line_); }
  const std::string& Name() const { return name_; }
  int Number() const { return number_; }
  [[noreturn]] void Fail(const std::string& why) const {
    throw LoadError(name_, "line " + std::to_string(number_) + ": " + why);
  }
  // Callers check with Need before reading words by index, since Float and Int use at() and would
  // otherwise throw std::out_of_range rather than LoadError.
  void Need(std::size_t count, const char* what) const {
    if (words_.size() < count) Fail(std::string("expected ") + what);
  }
  float Float(std::size_t i) const {
    std::string_view w = words_.at(i);
    float v = 0.0f;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // The whole word must be a number, so "1.5x" fails, and so does the empty word that "" gives.
    if (ec != std::errc() || end != w.data() + w.size()) Fail(Quoted(w) + " is not a number");
    // from_chars takes "nan" and "inf"; one such bone or vertex spoils the whole pose.
    if (!std::isfinite(v)) Fail(Quoted(w) + " is not a finite number");
    return v;
  }
  int Int(std::size_t i) const {
    std::string_view w = words_.at(i);
    int v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // Values beyond the range of int also fail, since from_chars then reports result_out_of_range.
    if (ec != std::errc() || end != w.data() + w.size()) Fail(Quoted(w) + " is not a whole number");
    return v;
  }
  bool Is(std::string_view word) const { return !words_.empty() && words_[0] == word; }

 private:
  void Split() {
    words_.clear();
    std::size_t i = 0;
    // Every byte up to the space, tabs, "\r" and other control bytes included, separates words.
    while (i < line_.size()) {
      while (i < line_.size() && static_cast<unsigned char>(line_[i]) <= ' ') ++i;
      if (i >= line_.size()) break;
      // A quote opens a word only at its start; an unclosed quote runs to the end of the line, and
      // "" gives an empty word.
      if (line_[i] == '"') {
        std::size_t close = line_.find('"', i + 1);
        if (close == std::string_view::npos) close = line_.size();
        words_.push_back(line_.substr(i + 1, close - i - 1));
        // After an unclosed quote, close is the line length, so i passes the end and the loop
        // stops.
        i = close + 1;
      } else {
        std::size_t start = i;
        while (i < line_.size() && static_cast<unsigned char>(line_[i]) > ' ') ++i;
        words_.push_back(line_.substr(start, i - start));
      }
    }
  }

  std::string name_;
  std::string bytes_;
  std::size_t pos_ = 0;
  int number_ = 0;
  std::string_view line_;
  std::vector<std::string_view> words_;
};

// What one pass over the file collects, before LoadSmdMesh or LoadSmdAnimation turns it into its
// result.
struct SmdFile {
  Skeleton skeleton;
  AnimationClip clip;
  bool hasTriangles = false;
  std::vector<SkinnedVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<MeshPart> parts;
};

// Bones are stored parents first (the pose maths relies on it), whatever
// order the file lists them in.
void ReadNodes(Reader& r, SmdFile& out, std::map<int, int>& ids) {
  // line keeps the node's line number for the errors raised after the whole section has been read.
  struct Node {
    int id, parent, line;
    std::string name;
  };
  std::vector<Node> nodes;
  std::map<int, std::size_t> byId;
  while (r.Next() && !r.Is("end")) {
    r.Need(3, "node: id \"name\" parent");
    int id = r.Int(0);
    if (byId.count(id)) r.Fail("node " + std::to_string(id) + " appears twice");
    if (nodes.size() >= kSmdMaxNodes) r.Fail("more than " + std::to_string(kSmdMaxNodes) + " nodes");
    byId[id] = nodes.size();
    // The name is the second word and the parent the last, so any words between them are ignored.
    nodes.push_back({id, r.Int(r.Words().size() - 1), r.Number(), TextOf(r.Words()[1])});
  }
  if (!r.Is("end")) r.Fail("nodes section has no end");
  auto fail = [&](const Node& node, const std::string& why) {
    throw LoadError(r.Name(), "line " + std::to_string(node.line) + ": node " + std::to_string(node.id) + why);
  };
  // Place each node after its parent chain, walking the chain up without
  // recursion (a chain may be as long as the file): state 1 marks nodes on
  // the chain being walked, so meeting one again is a loop.
  std::vector<char> state(nodes.size(), 0);  // 0 not placed, 1 on the walk, 2 placed
  // chain holds the walk from start up to a root or an already placed node; placing it in reverse
  // puts each parent before its child. Example: node 5 with parent 3, listed before root 3, gives
  // chain [5, 3], so 3 becomes bone 0 and 5 becomes bone 1 with parent 0.
  std::vector<std::size_t> chain;
  for (std::size_t start = 0; start < nodes.size(); ++start) {
    chain.clear();
    // The walk stops at a node already placed; state 1 marks only the current chain, since each
    // finished chain is set to 2.
    for (std::size_t n = start; state[n] == 0;) {
      state[n] = 1;
      chain.push_back(n);
      if (nodes[n].parent < 0) break;
      auto it = byId.find(nodes[n].parent);
      if (it == byId.end()) fail(nodes[n], " has an unknown parent " + std::to_string(nodes[n].parent));
      // A node that names itself as its parent also ends here.
      if (state[it->second] == 1) fail(nodes[n], " is its own ancestor");
      n = it->second;
    }
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
      const Node& node = nodes[*c];
      // ids.at always finds the parent: it was placed earlier in this reversal or by an earlier
      // chain.
      int parentIndex = node.parent >= 0 ? ids.at(node.parent) : -1;
      ids[node.id] = static_cast<int>(out.skeleton.bones.size());
      out.skeleton.bones.push_back({node.name, parentIndex});
      // clip.bones follows the bone order, so frames indexed by bone index line up with their
      // track names.
      out.clip.bones.push_back(node.name);
      state[*c] = 2;
    }
  }
}

void ReadSkeleton(Reader& r, SmdFile& out, const std::map<int, int>& ids) {
  std::size_t count = out.skeleton.bones.size();
  while (r.Next() && !r.Is("end")) {
    if (r.Is("time")) {
      r.Need(2, "time N");
      // N is only checked to be a whole number; frames are kept in the order the file gives them.
      r.Int(1);
      // Every frame holds all the bones, however few lines the file gives it.
      if ((out.clip.frames.size() + 1) * std::max<std::size_t>(count, 1) > kSmdMaxBoneTransforms) {
        // Example: with 100 nodes, each new frame adds 100 transforms to the count; taking the max
        // with 1 still counts frames when there are no nodes.
        r.Fail("more than " + std::to_string(kSmdMaxBoneTransforms) + " bone transforms (" + std::to_string(count) +
               " nodes x " + std::to_string(out.clip.frames.size() + 1) + " frames)");
      }
      // A bone a frame leaves out keeps its transform of the frame before.
      out.clip.frames.push_back(out.clip.frames.empty() ? std::vector<BoneTransform>(count) : out.clip.frames.back());
      continue;
    }
    if (out.clip.frames.empty()) r.Fail("bone transform before the first 'time' line");
    r.Need(7, "bone px py pz rx ry rz");
    // The first word is the file's node id, and the transform is stored at the bone index that ids
    // gives it.
    auto it = ids.find(r.Int(0));
    if (it == ids.end()) r.Fail("unknown bone " + Quoted(r.Words()[0]));
    BoneTransform t;
    t.position = {r.Float(1), r.Float(2), r.Float(3)};
    t.rotation = {r.Float(4), r.Float(5), r.Float(6)};
    // A bone listed twice in one frame keeps its last line.
    out.clip.frames.back()[it->second] = t;
  }
  if (!r.Is("end")) r.Fail("skeleton section has no end");
}

SkinnedVertex ReadVertex(Reader& r, const std::map<int, int>& ids) {
  r.Need(9, "vertex: parent px py pz nx ny nz u v");
  auto bone = [&](std::size_t word) {
    auto it = ids.find(r.Int(word));
    if (it == ids.end()) r.Fail("unknown bone " + Quoted(r.Words()[word]));
    return it->second;
  };
  SkinnedVertex v;
  int parent = bone(0);
  v.position = {r.Float(1), r.Float(2), r.Float(3)};
  v.normal = {r.Float(4), r.Float(5), r.Float(6)};
  v.uv = {r.Float(7), r.Float(8)};
  std::vector<std::pair<float, int>> links;
  // Without the optional link count, the vertex belongs wholly to its parent bone.
  if (r.Words().size() > 9) {
    int n = r.Int(9);
    // The count must be non-negative, and all of its (bone, weight) pairs must follow the nine
    // fixed words.
    if (n < 0 || r.Words().size() < 10 + 2 * static_cast<std::size_t>(n)) r.Fail("vertex has fewer bone links than it counts");
    // sum collects the kept weights, and when it falls short of 1 the parent gets the rest: 0.5 on
    // A and 0.3 on B give the parent a link of 0.2.
    float sum = 0.0f;
    for (int k = 0; k < n; ++k) {
      int b = bone(10 + 2 * k);
      float w = r.Float(11 + 2 * k);
      // Zero and negative weights are dropped, and links to the same bone are merged.
      if (w <= 0.0f) continue;
      sum += w;
      auto same = std::find_if(links.begin(), links.end(), [&](auto& l) { return l.second == b; });
      if (same != links.end()) same->first += w; else links.push_back({w, b});
    }
    // Weights short of 1 leave the rest to the parent bone.
    if (sum < 1.0f - 1e-4f) links.push_back({1.0f - sum, parent});
  }
  if (links.empty()) links.push_back({1.0f, parent});
  // Only the four heaviest links are kept, and dividing by their total makes the kept weights sum
  // to 1: five links of 0.2 keep four, of 0.25 each.
  std::sort(links.begin(), links.end(), [](auto& a, auto& b) { return a.first > b.first; });
  if (links.size() > 4) links.resize(4);
  float total = 0.0f;
  for (auto& l : links) total += l.first;
  // Unused slots get bone 0 with weight 0, which SkinPositions skips.
  v.weights = {0, 0, 0, 0};
  v.bones = {0, 0, 0, 0};
  for (std::size_t k = 0; k < links.size(); ++k) {
    v.bones[k] = links[k].second;
    v.weights[k] = links[k].first / total;
  }
  return v;
}

void ReadTriangles(Reader& r, SmdFile& out, const std::map<int, int>& ids) {
  out.hasTriangles = true;
  std::vector<std::string> materials;
  std::vector<std::vector<std::uint32_t>> byMaterial;
  // Vertices merge only when their bytes are identical, so equal values with different bits, such
  // as 0 and -0, stay separate.
  std::unordered_map<std::string, std::uint32_t> known;  // vertex bytes -> index
  std::size_t triangles = 0;
  while (r.Next() && !r.Is("end")) {
    // The limit counts triangles and is checked at each material line.
    if (++triangles > kSmdMaxTriangles)
      r.Fail("more than " + std::to_string(kSmdMaxTriangles) + " triangles, more than a model of the game may hold");
    // The material is the whole trimmed line, converted from code page 1251 when it is not UTF-8.
    std::string material = TextOf(r.Trimmed());
    auto m = std::find(materials.begin(), materials.end(), material);
    // For a new material, mi equals materials.size(), which is the index the push_back below gives
    // it.
    std::size_t mi = m - materials.begin();
    if (m == materials.end()) {
      materials.push_back(material);
      byMaterial.emplace_back();
    }
    for (int k = 0; k < 3; ++k) {
      if (!r.Next()) r.Fail("triangle cut short by the end of the file");
      if (r.Is("end")) r.Fail("triangle cut short by 'end'");
      SkinnedVertex v = ReadVertex(r, ids);
      std::string key(reinterpret_cast<const char*>(&v), sizeof v);
      // A vertex seen before reuses its index; a new one takes the next index in out.vertices.
      auto [it, added] = known.try_emplace(std::move(key), static_cast<std::uint32_t>(out.vertices.size()));
      if (added) out.vertices.push_back(v);
      byMaterial[mi].push_back(it->second);
    }
  }
  if (!r.Is("end")) r.Fail("triangles section has no end");
  // Parts follow the order in which materials first appear, each holding one run of indices: 6
  // indices of A and then 3 of B give parts starting at 0 and at 6.
  for (std::size_t i = 0; i < materials.size(); ++i) {
    out.parts.push_back({materials[i], static_cast<std::uint32_t>(out.indices.size()),
                         static_cast<std::uint32_t>(byMaterial[i].size())});
    out.indices.insert(out.indices.end(), byMaterial[i].begin(), byMaterial[i].end());
  }
}

SmdFile ReadSmd(std::string_view path, bool wantTriangles) {
  std::string name = NameForMessages(path);
  RequireRegularFile(ResolvePath(path), name);
  Reader r(name, ReadFileBytes(path, FileKind::Model));
  SmdFile out;
  if (!r.Next()) r.Fail("empty file");
  // The second word must be exactly "1".
  if (!r.Is("version") || r.Words().size() < 2 || r.Words()[1] != "1") r.Fail("not an SMD file (expected 'version 1')");
  std::map<int, int> ids;  // node id in the file -> bone index
  bool haveNodes = false;
  // After nodes, the sections may come in any order; with wantTriangles false, a "triangles"
  // header is a single word and is skipped like any unused section.
  while (r.Next()) {
    if (r.Is("nodes")) {
      if (haveNodes) r.Fail("second nodes section");
      ReadNodes(r, out, ids);
      haveNodes = true;
    } else if (r.Is("skeleton")) {
      if (!haveNodes) r.Fail("skeleton before nodes");
      // Another skeleton section appends its frames to the same clip.
      ReadSkeleton(r, out, ids);
    } else if (r.Is("triangles") && wantTriangles) {
      if (!haveNodes) r.Fail("triangles before nodes");
      ReadTriangles(r, out, ids);
    } else if (r.Words().size() == 1) {
      // A section we do not use (triangles of an animation, vertexanimation...).
      while (r.Next() && !r.Is("end")) {
      }
      // Any other single-word line opens a section that is read to its "end" unparsed; reaching
      // the end of the file first fails.
      if (!r.Is("end")) r.Fail("section has no end");
    } else {
      r.Fail("unexpected " + Quoted(r.Trimmed()));
    }
  }
  if (out.skeleton.bones.empty()) throw LoadError(name, "no nodes");
  if (out.clip.frames.empty()) throw LoadError(name, "no skeleton frames");
  return out;
}

std::string ClipName(std::string_view path) {
  // Takes the file name up to its first ".": "walk.anim.smd" gives "walk", and a name without a
  // dot stays whole.
  std::string file = fs::path(SlashPath(path)).filename().string();
  return file.substr(0, file.find('.'));
}

}  // namespace

SkinnedMesh LoadSmdMesh(std::string_view path) {
  SmdFile f = ReadSmd(path, true);
  // Fails when the triangles section is absent or empty.
  if (f.indices.empty()) throw LoadError(NameForMessages(path), "no triangles");
  SkinnedMesh mesh;
  mesh.skeleton = std::move(f.skeleton);
  mesh.pose = std::move(f.clip);
  mesh.pose.name = ClipName(path);
  mesh.vertices = std::move(f.vertices);
  mesh.indices = std::move(f.indices);
  mesh.parts = std::move(f.parts);
  // The bind pose is frame 0 with its root translation as written; the inverse of each matrix lets
  // SkinningMatrices move bind-pose vertices into any pose.
  std::vector<glm::mat4> bind = ComputePose(mesh.skeleton, mesh.pose, 0.0f, false);
  mesh.inverseBind.resize(bind.size());
  for (std::size_t i = 0; i < bind.size(); ++i) mesh.inverseBind[i] = glm::inverse(bind[i]);
  return mesh;
}

AnimationClip LoadSmdAnimation(std::string_view path) {
  // Triangles sections are skipped, and the clip's tracks are the file's nodes in parent-first
  // order, as FitClipToSkeleton expects by name.
  SmdFile f = ReadSmd(path, false);
  f.clip.name = ClipName(path);
  return std::move(f.clip);
}

}  // namespace platform
