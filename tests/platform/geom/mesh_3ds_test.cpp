// 3DS files written through assimp's exporter and read back: coordinates kept,
// normals regenerated, parts by material, big objects, bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/geom/chunks_3ds.h"
#include "platform/geom/mesh.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a per-process scratch folder with a Sub subfolder, and the folder is removed
// after the test.
class Mesh3ds : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("geom_3ds_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "Sub");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Builds a path inside the scratch folder; names may hold subfolders, such as "Sub/Level.3DS".
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// A floor quad facing +Z (Z is up in 3DS) and a wall triangle facing -Y,
// with coordinates that tell every axis apart.
MeshData Fixture() {
  MeshData m;
  // The normals are left at zero, so any normals read back must come from the loader.
  auto add = [&](glm::vec3 p, glm::vec2 uv) { m.vertices.push_back({p, {0, 0, 0}, uv}); };
  // Floor corners at z = 0 span x 1..11 and y 2..22, so no two axes share a range.
  add({1, 2, 0}, {0, 0});
  add({11, 2, 0}, {1, 0});
  add({11, 22, 0}, {1, 1});
  add({1, 22, 0}, {0, 1});
  // The wall lies in the plane y = 5; its edges (6,0,0) and (0,0,8.5) cross to (0,-51,0), a normal
  // facing -Y.
  add({1, 5, 0.5f}, {0, 0});
  add({7, 5, 0.5f}, {1, 0});
  add({1, 5, 9}, {0, 1});
  // The first six indices are the floor's two triangles, and the last three are the wall.
  m.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
  // Each part gives its material, its first index and its index count: the floor uses indices 0..5
  // and the wall uses 6..8.
  m.parts = {{"Floor", 0, 6}, {"07 - Default", 6, 3}};
  // The second material name holds spaces and digits, and its name must survive the round trip.
  m.materials = {{"Floor", "floor.jpg", {0.5f, 0.25f, 1.0f, 1.0f}}, {"07 - Default", "wall.bmp", {1, 1, 1, 1}}};
  return m;
}

// Reads the whole file and looks for the raw byte pattern anywhere in it.
bool FileHolds(const std::string& file, const void* bytes, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), {});
  return data.find(std::string(static_cast<const char*>(bytes), size)) != std::string::npos;
}

TEST_F(Mesh3ds, RoundTripKeepsFileCoordinatesPartsAndMaterials) {
  Save3ds(Fixture(), File("Sub/Level.3DS"));
  // The exporter writes the vertices as given (no Y-up turn), so the reader's
  // job is to undo the turn its importer adds.
  const float corner[3] = {11, 22, 0};
  // The float bytes of (11, 22, 0) must appear in the file exactly as given, with no axes swapped.
  EXPECT_TRUE(FileHolds(File("Sub/Level.3DS"), corner, sizeof corner));

  // Windows-style path with other letter case, as the game names its files.
  FolderGuard guard;
  SetCurrentFolder(dir_);
  // A backslashed path in different letter case, relative to the current folder, must still find
  // Sub/Level.3DS.
  MeshData m = Load3ds("sub\\LEVEL.3ds");
  EXPECT_EQ(m.TriangleCount(), 3u);
  Aabb box = BoundingBox(m);
  // The box runs from (1,2,0) to (11,22,9), so Z stays up: the 9 is the wall's top corner.
  EXPECT_NEAR(glm::distance(box.min, glm::vec3(1, 2, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(box.max, glm::vec3(11, 22, 9)), 0.0f, 1e-5f);

  // Parts come back in the saved order, with the same index counts.
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[0].material, "Floor");
  EXPECT_EQ(m.parts[0].count, 6u);
  EXPECT_EQ(m.parts[1].material, "07 - Default");
  EXPECT_EQ(m.parts[1].count, 3u);
  const MeshMaterial* floor = m.FindMaterial("Floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->textureFile, "floor.jpg");
  // The diffuse green channel is only required within 1e-3 of the saved 0.25.
  EXPECT_NEAR(floor->diffuse.g, 0.25f, 1e-3f);
  ASSERT_NE(m.FindMaterial("07 - Default"), nullptr);
  EXPECT_EQ(m.FindMaterial("07 - Default")->textureFile, "wall.bmp");

  // Normals come back unit length and facing the way the winding says.
  for (std::uint32_t i = 0; i < m.parts[0].count; ++i) {
    const MeshVertex& v = m.vertices[m.indices[m.parts[0].first + i]];
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    EXPECT_NEAR(v.normal.z, 1.0f, 1e-4f);
  }
  // The wall's normals must face -Y, as its winding gives.
  for (std::uint32_t i = 0; i < m.parts[1].count; ++i) {
    const MeshVertex& v = m.vertices[m.indices[m.parts[1].first + i]];
    EXPECT_NEAR(v.normal.y, -1.0f, 1e-4f);
  }
  // Texture coordinates survive.
  bool foundCorner = false;
  // The vertex at the corner (11,22,0) must exist and keep its texture coordinate (1,1).
  for (const auto& v : m.vertices) {
    if (glm::distance(v.position, glm::vec3(11, 22, 0)) < 1e-5f) {
      foundCorner = true;
      EXPECT_NEAR(glm::distance(v.uv, glm::vec2(1, 1)), 0.0f, 1e-5f);
    }
  }
  EXPECT_TRUE(foundCorner);
}

TEST_F(Mesh3ds, ObjectsOverTheFormatsVertexLimitAreSplitAndMergedBack) {
  // 23,000 separate triangles: 69,000 vertices, more than one 3DS object holds.
  MeshData m;
  // Two hundred triangles per row; each triangle has its own three vertices, so none are shared
  // and the vertex count is 69,000, past what a 16-bit count holds.
  for (int i = 0; i < 23000; ++i) {
    float x = static_cast<float>(i % 200), y = static_cast<float>(i / 200);
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({{x, y, 0}, {}, {}});
    m.vertices.push_back({{x + 0.5f, y, 0}, {}, {}});
    m.vertices.push_back({{x, y + 0.5f, 0}, {}, {}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }
  m.parts = {{"Big", 0, static_cast<std::uint32_t>(m.indices.size())}};
  Save3ds(m, File("big.3ds"));
  MeshData back = Load3ds(File("big.3ds"));
  // The split objects must come back as one part of 69,000 indices.
  EXPECT_EQ(back.TriangleCount(), 23000u);
  ASSERT_EQ(back.parts.size(), 1u);
  EXPECT_EQ(back.parts[0].count, 69000u);
  Aabb a = BoundingBox(m), b = BoundingBox(back);
  // The sum of the two corner distances must be near zero, so the bounding box is unchanged.
  EXPECT_NEAR(glm::distance(a.min, b.min) + glm::distance(a.max, b.max), 0.0f, 1e-4f);
}

TEST_F(Mesh3ds, MeshWithoutPartsIsWrittenAsOneDefaultPart) {
  MeshData m = Fixture();
  // Without parts or materials, the mesh is still written, and is read back as one part named
  // "Default".
  m.parts.clear();
  m.materials.clear();
  Save3ds(m, File("plain.3ds"));
  MeshData back = Load3ds(File("plain.3ds"));
  EXPECT_EQ(back.TriangleCount(), 3u);
  ASSERT_EQ(back.parts.size(), 1u);
  EXPECT_EQ(back.parts[0].material, "Default");
}

TEST_F(Mesh3ds, BadFilesThrowLoadErrorNamingTheFile) {
  Save3ds(Fixture(), File("good.3ds"));
  std::string good = ReadFileBytes(File("good.3ds"));
  struct Case {
    const char* name;
    std::string bytes;
    bool write;
  };
  // The cases cover a file that was never written, an empty one, plain text, one cut in half, and
  // one holding only a 6-byte chunk header.
  const Case cases[] = {
      {"missing.3ds", "", false},
      {"empty.3ds", "", true},
      {"text.3ds", "this is not a 3DS file\r\n", true},
      {"cut.3ds", good.substr(0, good.size() / 2), true},
      {"header_only.3ds", good.substr(0, 6), true},
  };
  for (const auto& c : cases) {
    std::string file = File(c.name);
    // The missing case is not written, so Load3ds meets a path that does not exist.
    if (c.write) WriteFileAtomic(file, c.bytes);
    try {
      Load3ds(file);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const LoadError& e) {
      // Every refusal must name the path it was given and carry a non-empty reason.
      EXPECT_EQ(e.file(), file) << c.name;
      EXPECT_FALSE(e.reason().empty()) << c.name;
    }
  }
  try {
    // Sub is a folder, and must be refused with the same reason the text reader gives.
    Load3ds(File("Sub"));
    ADD_FAILURE() << "a folder loaded";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.reason(), "cannot read: it is a folder, not a file");
  }
}

TEST_F(Mesh3ds, NonFiniteTextureCoordinatesAreReported) {
  std::vector<std::string> lines;
  // The sink captures lines by reference; it is reset before the checks, while the vector still
  // exists.
  SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
  MeshData m = Fixture();
  // Only vertex 0 gets a NaN texture coordinate, so exactly one report is expected.
  m.vertices[0].uv.x = std::numeric_limits<float>::quiet_NaN();
  Save3ds(m, File("uv.3ds"));
  MeshData back = Load3ds(File("uv.3ds"));
  SetLogSink({});
  EXPECT_EQ(back.TriangleCount(), 3u);
  // The triangles are kept, but every texture coordinate read back must be finite.
  for (const auto& v : back.vertices) EXPECT_TRUE(std::isfinite(v.uv.x) && std::isfinite(v.uv.y));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("non-finite texture coordinate"), std::string::npos) << lines[0];
}

// Little-endian pieces of a 3DS file.
std::string U16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// Low 16 bits first, to match the format's little-endian layout.
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// Copies the float's bits unchanged, so NaN and infinity are written as they are.
std::string F32(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return U32(bits);
}
// The length counts the 6-byte header (2-byte id plus 4-byte length) as well as the body.
std::string Chunk(std::uint16_t id, const std::string& body) { return U16(id) + U32(6 + body.size()) + body; }

// The file with the keyframer chunk added at the end of its main chunk.
std::string WithKeyframer(std::string file, const std::string& keyframer) {
  // Reads the main chunk's length from bytes 2..5, little-endian; the top byte is widened to 32
  // bits before its shift of 24, so the value cannot reach int's sign bit.
  std::uint32_t main = static_cast<unsigned char>(file[2]) | static_cast<unsigned char>(file[3]) << 8 |
                       static_cast<unsigned char>(file[4]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(file[5])) << 24;
  // Inserting at offset main puts the chunk right after the main chunk's current end, and its
  // length is then grown to cover it.
  file.insert(main, keyframer);
  file.replace(2, 4, U32(main + keyframer.size()));
  return file;
}

// The file with a keyframer chunk holding one object track with the given
// key track (id, key count, key bytes).
std::string WithKeyTrack(const std::string& file, std::uint16_t track, std::uint32_t count, const std::string& keys) {
  // The key track sits inside an object node (0xB002) inside the keyframer (0xB000): ten zero
  // bytes, then the 32-bit key count, then the key bytes.
  return WithKeyframer(file, Chunk(0xB000, Chunk(0xB002, Chunk(track, std::string(10, '\0') + U32(count) + keys))));
}

TEST_F(Mesh3ds, KeyCountsThatDoNotFitTheirChunkAreRefusedBeforeReading) {
  // The importer reserves memory for a track's 32-bit key count before it
  // reads a key: such a count asked for up to 96 GB.
  Save3ds(Fixture(), File("good.3ds"));
  std::string good = ReadFileBytes(File("good.3ds"));
  // One position key is 18 bytes: a 32-bit frame, 16-bit flags and three floats.
  const std::string positionKey = U32(0) + U16(0) + F32(1) + F32(2) + F32(3);
  struct Case {
    const char* what;
    std::uint16_t track;
    std::uint32_t count;
    std::string keys;
    bool loads;
  };
  // The cases that load have counts that fit their bytes; every other count asks for more keys
  // than the chunk holds, as with 2 keys in 18 bytes.
  const Case cases[] = {
      {"one position key", 0xB020, 1, positionKey, true},
      {"no keys", 0xB021, 0, "", true},
      {"position keys past the chunk", 0xB020, 0xFFFFFFF0u, positionKey, false},
      {"two keys in the room of one", 0xB020, 2, positionKey, false},
      {"rotation keys past the chunk", 0xB021, 0x40000000u, positionKey, false},
      {"roll keys past the chunk", 0xB024, 0xFFFFFFFFu, "", false},
      {"one scale key", 0xB022, 1, positionKey, true},
      {"scale keys past the chunk", 0xB022, 0xFFFFFF00u, positionKey, false},
  };
  for (const auto& c : cases) {
    std::string file = File("keys.3ds");
    // Each case overwrites the same file, built from the good file with its own track added.
    WriteFileAtomic(file, WithKeyTrack(good, c.track, c.count, c.keys));
    try {
      MeshData m = Load3ds(file);
      // Reached only when the load succeeded, which must be a case marked as loading.
      EXPECT_TRUE(c.loads) << c.what;
      EXPECT_EQ(m.TriangleCount(), 3u) << c.what;
    } catch (const LoadError& e) {
      EXPECT_FALSE(c.loads) << c.what << ": " << e.what();
      // Refusals must name the file, and their reason must mention the keyframe track.
      EXPECT_EQ(e.file(), file) << c.what;
      EXPECT_NE(e.reason().find("keyframe track"), std::string::npos) << c.what << ": " << e.reason();
    }
  }
}

TEST_F(Mesh3ds, AKeyframerWithTooManyNodesIsRefusedBeforeTheImporterRecursesThroughThem) {
  // Each node the child of the one before: the importer's placement recursed
  // once a node and overflowed its stack at about 50,000.
  Save3ds(Fixture(), File("good.3ds"));
  const std::string good = ReadFileBytes(File("good.3ds"));
  // Builds n object nodes, each holding id i and a 0xB010 header of name "a", two zero words and a
  // parent id; the first node's parent is 0xFFFF, and every other node's parent is the one before
  // it.
  auto chain = [](int n) {
    std::string nodes;
    for (int i = 0; i < n; ++i) {
      const auto parent = static_cast<std::uint16_t>(i == 0 ? 0xFFFF : i - 1);
      nodes += Chunk(0xB002, Chunk(0xB030, U16(static_cast<std::uint16_t>(i))) +
                                 Chunk(0xB010, std::string("a\0", 2) + U16(0) + U16(0) + U16(parent)));
    }
    return Chunk(0xB000, nodes);
  };
  // 100 nodes must load; one past kMax3dsKeyframerNodes, and 60,000, must be refused with a reason
  // naming object nodes.
  for (const int n : {100, kMax3dsKeyframerNodes + 1, 60000}) {
    WriteFileAtomic(File("chain.3ds"), WithKeyframer(good, chain(n)));
    try {
      EXPECT_EQ(Load3ds(File("chain.3ds")).TriangleCount(), 3u) << n;
      EXPECT_LE(n, kMax3dsKeyframerNodes) << n << " nodes loaded";
    } catch (const LoadError& e) {
      EXPECT_GT(n, kMax3dsKeyframerNodes) << e.what();
      EXPECT_NE(e.reason().find("object nodes"), std::string::npos) << e.reason();
    }
  }
}

TEST_F(Mesh3ds, AScenePastTheVertexOrFaceBoundIsRefusedBeforeReading) {
  // Face and vertex counts are 16 bits an object, but objects are many: a
  // level of a million faces took 15 s and 244 MB to load.
  auto scene = [](int objects, std::uint16_t vertices, std::uint16_t faces) {
    std::string body;
    for (int i = 0; i < objects; ++i)
      body += Chunk(0x4000, std::string("o\0", 2) +
                                Chunk(0x4100, Chunk(0x4110, U16(vertices)) + Chunk(0x4120, U16(faces))));
    return Chunk(0x4D4D, Chunk(0x3D3D, body));
  };
  // fit is the number of 65,535-face objects that stay within kMax3dsFaces; fit objects pass, and
  // fit + 1 objects go over.
  const int fit = static_cast<int>(kMax3dsFaces / 65535);
  EXPECT_NO_THROW(Check3dsCounts(scene(fit, 1000, 65535)));
  EXPECT_THROW(Check3dsCounts(scene(fit + 1, 1000, 65535)), std::runtime_error);
  // The vertex total is checked the same way, with 65,535 vertices per object.
  EXPECT_THROW(Check3dsCounts(scene(static_cast<int>(kMax3dsVertices / 65535) + 1, 65535, 10)), std::runtime_error);
}

TEST_F(Mesh3ds, NonFiniteVerticesAreDroppedWithTheirTriangles) {
  std::vector<std::string> lines;
  SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf}) {
    lines.clear();
    MeshData m = Fixture();
    // Vertex 6 is used only by the wall triangle, so dropping it leaves the two floor triangles.
    m.vertices[6].position.z = bad;  // the wall's top corner
    Save3ds(m, File("bad.3ds"));
    MeshData back = Load3ds(File("bad.3ds"));
    EXPECT_EQ(back.TriangleCount(), 2u) << bad;
    for (const auto& v : back.vertices) {
      EXPECT_TRUE(std::isfinite(v.position.x + v.position.y + v.position.z)) << bad;
      EXPECT_TRUE(std::isfinite(v.normal.x + v.normal.y + v.normal.z)) << bad;
    }
    // After vertices are dropped, the indices must be renumbered so that each one still points
    // inside the shorter vertex list.
    for (std::uint32_t i : back.indices) EXPECT_LT(i, back.vertices.size()) << bad;
    ASSERT_EQ(lines.size(), 1u) << bad;
    // One log line must name the file and give the count of dropped vertices and the count of
    // dropped triangles.
    EXPECT_NE(lines[0].find(File("bad.3ds") + ": dropped 1 vertices"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("1 triangles"), std::string::npos) << lines[0];
  }
  // Nothing finite left is an error, not an empty level.
  MeshData all = Fixture();
  // With every x set to NaN no vertex survives, and the load must throw rather than return an
  // empty mesh.
  for (auto& v : all.vertices) v.position.x = nan;
  Save3ds(all, File("nan.3ds"));
  EXPECT_THROW(Load3ds(File("nan.3ds")), LoadError);
  SetLogSink({});
}

TEST_F(Mesh3ds, SaveIsWholeOrNothing) {
  Save3ds(Fixture(), File("keep.3ds"));
  std::string before = ReadFileBytes(File("keep.3ds"));
  MeshData empty;
  // Saving an empty mesh must throw, and must leave the file written earlier unchanged byte for
  // byte.
  EXPECT_THROW(Save3ds(empty, File("keep.3ds")), LoadError);
  EXPECT_EQ(ReadFileBytes(File("keep.3ds")), before);
  // A target folder that does not exist is reported as a LoadError too.
  EXPECT_THROW(Save3ds(Fixture(), File("no/such/folder/x.3ds")), LoadError);
}

}  // namespace
}  // namespace platform
