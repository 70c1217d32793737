// The picture of a game-like frame must not change when the renderer is made
// faster: a sky box of two spheres, a level mesh with every material mode
// (opaque, alpha-tested with and without holes, see-through, additive,
// replace, untextured), a skinned character, water, world sprites, fog,
// screen-space sprites and text, and motion blur over a turning camera. The
// frame is compared block by block (8 x 8 pixels, mean colour) with the
// blocks recorded in data/frame_picture.txt. After a change that is meant to
// alter the picture, record it again with RECORD_FRAME_PICTURE=1 and look at
// frame_picture.png in the build folder.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../../support/offscreen_gl.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/water.h"
#include "platform/window/window.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 256, kBlock = 8;
constexpr double kTolerance = 3.0;  // mean difference per channel of a block, 0..255

// A picture made by f(x, y) -> RGBA.
template <class F>
void WritePicture(const fs::path& path, int size, F f) {
  std::vector<std::uint8_t> px(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const glm::u8vec4 c = f(x, y);
      std::uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4);
}

std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

void MakePictures(const fs::path& dir) {
  WritePicture(dir / "sky.png", 64, [](int x, int y) {
    const double cloud = 0.5 + 0.5 * std::sin(x * 0.4) * std::cos(y * 0.3);
    return glm::u8vec4(Byte(90 + 120 * cloud), Byte(140 + 90 * cloud), 230, 255);
  });
  WritePicture(dir / "red.png", 8, [](int, int) { return glm::u8vec4(255, 0, 0, 255); });
  WritePicture(dir / "ground.png", 32, [](int x, int y) {
    return glm::u8vec4(Byte(70 + 40 * ((x / 4 + y / 4) % 2)), Byte(120 + 3 * (x % 8)), 50, 255);
  });
  // Bars with holes between them: the alpha test keeps or drops whole texels.
  WritePicture(dir / "fence.png", 32, [](int x, int y) {
    const bool bar = (x / 4) % 2 == 0 || (y / 8) % 4 == 0;
    return glm::u8vec4(180, 150, 90, bar ? 255 : 0);
  });
  WritePicture(dir / "crate.png", 16, [](int x, int y) {
    const bool edge = x < 2 || y < 2 || x > 13 || y > 13 || x == y;
    return glm::u8vec4(edge ? 90 : 170, edge ? 60 : 120, 40, 255);
  });
  WritePicture(dir / "glass.png", 16, [](int x, int y) { return glm::u8vec4(Byte(x * 16), 200, Byte(y * 16), 255); });
  WritePicture(dir / "flare.png", 32, [](int x, int y) {
    const double r = std::hypot(x - 15.5, y - 15.5) / 16.0;
    return glm::u8vec4(255, 220, 120, Byte(255 * std::max(0.0, 1 - r)));
  });
  WritePicture(dir / "poster.png", 16, [](int x, int y) {
    return glm::u8vec4(Byte(x * 15), Byte(255 - y * 15), 200, 255);
  });
  WritePicture(dir / "skin.png", 8, [](int x, int y) { return glm::u8vec4(60, Byte(150 + 10 * ((x + y) % 3)), 200, 255); });
}

// A character: a box on the second of two bones, which leans over the frames.
std::string CharacterSmd() {
  std::ostringstream s;
  s << "version 1\nnodes\n0 \"root\" -1\n1 \"body\" 0\nend\nskeleton\n";
  for (int t = 0; t < 4; ++t) s << "time " << t << "\n0 0 0 0 0 0 0\n1 0 0 20 0 " << 0.1 * t << " 0\n";
  s << "end\ntriangles\n";
  const glm::vec3 lo(-8, -5, -20), hi(8, 5, 25);
  auto face = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    const glm::vec3 q[4] = {a, b, c, d};
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int tri = 0; tri < 2; ++tri) {
      s << "skin.png\n";
      const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (int k : idx[tri])
        s << "1 " << q[k].x << " " << q[k].y << " " << q[k].z << " " << n.x << " " << n.y << " " << n.z << " "
          << uv[k].x << " " << uv[k].y << "\n";
    }
  };
  face({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
  face({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0});
  face({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {-1, 0, 0});
  face({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
  face({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
  s << "end\n";
  return s.str();
}

// The level: ground, a wall of panels in every material, a far wall in the
// fog. Y up, quads as two triangles, one part per material.
MeshData Level() {
  std::map<std::string, std::vector<std::pair<MeshVertex, int>>> byMaterial;
  std::vector<std::string> order;
  auto quad = [&](const std::string& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float repeat) {
    if (!byMaterial.count(m)) order.push_back(m);
    auto& list = byMaterial[m];
    const glm::vec3 n = glm::normalize(glm::cross(b - a, d - a));
    const MeshVertex v[4] = {{a, n, {0, 0}}, {b, n, {repeat, 0}}, {c, n, {repeat, repeat}}, {d, n, {0, repeat}}};
    for (int k : {0, 1, 2, 0, 2, 3}) list.push_back({v[k], 0});
  };
  quad("ground", {-600, 0, 200}, {600, 0, 200}, {600, 0, -1400}, {-600, 0, -1400}, 12);
  const char* panels[] = {"fence", "crate", "glass", "paint", "window", "glow", "poster", "fence"};
  for (int i = 0; i < 8; ++i) {
    const float x0 = -240.0f + 60.0f * static_cast<float>(i);
    quad(panels[i], {x0, 0, -150}, {x0 + 55, 0, -150}, {x0 + 55, 70, -150}, {x0, 70, -150}, 1);
  }
  // A box of crates in front, the fence again in the middle distance, a far wall.
  quad("crate", {-60, 0, -90}, {-20, 0, -90}, {-20, 40, -90}, {-60, 40, -90}, 1);
  quad("crate", {-20, 0, -90}, {-20, 0, -130}, {-20, 40, -130}, {-20, 40, -90}, 1);
  quad("fence", {60, 0, -400}, {300, 0, -400}, {300, 120, -400}, {60, 120, -400}, 4);
  quad("paint", {-600, 0, -1300}, {600, 0, -1300}, {600, 260, -1300}, {-600, 260, -1300}, 1);
  MeshData mesh;
  for (const std::string& m : order) {
    const auto first = static_cast<std::uint32_t>(mesh.indices.size());
    for (const auto& [v, unused] : byMaterial[m]) {
      mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
      mesh.vertices.push_back(v);
    }
    mesh.parts.push_back({m, first, static_cast<std::uint32_t>(mesh.indices.size()) - first});
  }
  return mesh;
}

struct FrameScene {
  MaterialLibrary materials;
  Scene scene;
  Camera* camera = nullptr;

  explicit FrameScene(const fs::path& dir) {
    materials.texturePaths = dir.string();
    auto add = [&](const char* name, const char* file, Blending blending) -> Material& {
      Material& m = materials.Add(name, file);
      m.blending = blending;
      return m;
    };
    add("SkyA", "sky.png", Blending::Opaque).textureMode = TextureMode::Replace;
    add("SkyOuter", "red.png", Blending::Opaque).textureMode = TextureMode::Replace;
    add("ground", "ground.png", Blending::AlphaTest50);
    add("fence", "fence.png", Blending::AlphaTest50);
    add("crate", "crate.png", Blending::Opaque);
    Material& glass = add("glass", "glass.png", Blending::AlphaTest100);  // never passes: alpha 0
    glass.imageAlpha = ImageAlpha::AlphaFromIntensity;
    glass.diffuse.a = 0;
    Material& paint = add("paint", "", Blending::Opaque);
    paint.textureEnabled = false;
    paint.diffuse = {0.8f, 0.3f, 0.3f, 1};
    add("window", "glass.png", Blending::Transparency).diffuse.a = 0.5f;
    add("glow", "flare.png", Blending::Additive);
    add("poster", "poster.png", Blending::AlphaTest50).textureMode = TextureMode::Replace;
    add("hud", "poster.png", Blending::Transparency);

    camera = &scene.AddChild<Camera>("camera");
    camera->SetPosition(0, 45, 40);
    camera->SetDirection(0, -0.12f, -1);
    camera->SetUp({0, 1, 0});
    camera->focalLength = kWidth / 20.0f;
    camera->depthOfView = 90000;
    camera->nearPlaneBias = 5;
    auto& light = scene.AddChild<Light>("light");
    light.SetPosition(300, 600, 400);

    auto& sky = scene.AddChild<SkyBox>("sky");
    auto& outer = sky.AddChild<Sphere>("outer");
    outer.radius = 66;
    outer.material = "SkyOuter";
    outer.normalsInside = true;
    auto& inner = sky.AddChild<Sphere>("inner");
    inner.radius = 63;
    inner.material = "SkyA";
    inner.normalsInside = true;
    inner.Turn(20);

    auto& world = scene.AddChild<DummyCube>("world");
    auto& level = world.AddChild<FreeForm>("level");
    level.materials = &materials;
    level.SetMesh(Level());
    auto& guy = world.AddChild<Actor>("guy");
    guy.materials = &materials;
    guy.LoadMesh((dir / "guy.smd").string());
    guy.SetDirection(0, 1, 0);
    guy.SetPosition(70, 0, -60);
    guy.player.SetRange(0, guy.FrameCount() - 1);
    guy.player.interval = 30;

    auto& water = scene.AddChild<WaterPlane>("water");
    water.SetResolution(32);
    water.SetScale({200, 1, 200});
    water.SetPosition(-200, 2, -40);
    water.heightScale = 4;
    water.CreateRipple(10, 12, 2.0f);

    auto& flare = scene.AddChild<Sprite>("flare");
    flare.material = "glow";
    flare.width = flare.height = 40;
    flare.noZWrite = true;
    flare.SetPosition(-30, 60, -100);
    auto& marker = scene.AddChild<Sprite>("marker");
    marker.material = "crate";
    marker.width = marker.height = 14;
    marker.SetPosition(30, 55, -80);

    auto& panel = scene.AddChild<HudSprite>("panel");
    panel.material = "hud";
    panel.width = 80, panel.height = 30;
    panel.SetPosition(kWidth - 50, kHeight - 25, 0);
    auto& text = scene.AddChild<HudText>("text");
    text.text = "FPS: 59.87";
    text.SetPosition(6, 4, 0);
    text.SetScale(0.6f);
  }
};

using Blocks = std::vector<glm::dvec3>;

Blocks BlockMeans(const std::vector<std::uint8_t>& px) {
  Blocks out;
  for (int by = 0; by < kHeight / kBlock; ++by)
    for (int bx = 0; bx < kWidth / kBlock; ++bx) {
      glm::dvec3 sum(0);
      for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
        for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
          const std::uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
          sum += glm::dvec3(p[0], p[1], p[2]);
        }
      out.push_back(sum / double(kBlock * kBlock));
    }
  return out;
}

fs::path ReferenceFile() { return fs::path(GAME_SOURCE_DIR) / "tests/platform/render/data/frame_picture.txt"; }

class FramePictureTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("frame_picture_" + std::to_string(::getpid()));
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;

  void SetUp() override {
    if (const std::string why = OpenOffscreen(kWidth, kHeight, window, renderer); !why.empty()) GTEST_SKIP() << why;
    fs::create_directories(dir);
    MakePictures(dir);
    std::ofstream(dir / "guy.smd") << CharacterSmd();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Four frames with the camera turning and the scene moving on; the last is read.
  std::vector<std::uint8_t> Frames(FrameScene& t) {
    const ViewSettings view{.background = {0.0f, 0.5f, 0.75f, 1.0f}, .fog = true, .fogStart = 1, .fogEnd = 900,
                            .fogColor = {0.0f, 0.5f, 0.75f, 1.0f}, .motionBlur = 0.19f};
    renderer->SetMaterials(&t.materials);
    for (int frame = 0; frame < 4; ++frame) {
      t.camera->Turn(3);
      t.scene.Update(0.03);
      renderer->BeginFrame(kWidth, kHeight, view);
      renderer->DrawScene(t.scene, *t.camera);
      renderer->FinishScene();
      window->Present();
    }
    return renderer->ReadPixels();
  }
};

TEST_F(FramePictureTest, FrameKeepsItsPictureBlockByBlock) {
  FrameScene t(dir);
  const std::vector<std::uint8_t> px = Frames(t);
  const char* out = std::getenv("GAME_BINARY_DIR");
  renderer->SaveScreenshot((fs::path(out ? out : ".") / "frame_picture.png").string());
  const Blocks now = BlockMeans(px);

  if (std::getenv("RECORD_FRAME_PICTURE")) {
    fs::create_directories(ReferenceFile().parent_path());
    std::ofstream f(ReferenceFile());
    f << kWidth << " " << kHeight << " " << kBlock << "\n";
    for (size_t i = 0; i < now.size(); ++i)
      f << std::lround(now[i].r * 10) << " " << std::lround(now[i].g * 10) << " " << std::lround(now[i].b * 10)
        << ((i + 1) % (kWidth / kBlock) ? " " : "\n");
    GTEST_SKIP() << "recorded " << ReferenceFile();
  }

  std::ifstream f(ReferenceFile());
  ASSERT_TRUE(f) << "no reference picture " << ReferenceFile();
  int w = 0, h = 0, block = 0;
  f >> w >> h >> block;
  ASSERT_EQ(glm::ivec3(w, h, block), glm::ivec3(kWidth, kHeight, kBlock));
  int differing = 0;
  double worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    long r = 0, g = 0, b = 0;
    ASSERT_TRUE(f >> r >> g >> b) << "the reference ends early";
    const glm::dvec3 d = glm::abs(now[i] - glm::dvec3(r, g, b) / 10.0);
    const double most = std::max({d.r, d.g, d.b});
    if (most > kTolerance) ++differing;
    if (most > worst) worst = most, worstAt = i;
  }
  const size_t across = kWidth / kBlock;
  EXPECT_EQ(differing, 0) << differing << " blocks differ by more than " << kTolerance << "; the worst by " << worst
                          << " at pixel (" << worstAt % across * kBlock << ", " << worstAt / across * kBlock << ")";
}

// The outer sky sphere is hidden by the inner one wherever the world leaves
// the sky open; the world shows in front of the sky.
TEST_F(FramePictureTest, InnerSkySphereAndWorldCoverTheOuterSphere) {
  FrameScene t(dir);
  const std::vector<std::uint8_t> px = Frames(t);
  int red = 0;
  for (size_t i = 0; i < px.size(); i += 4) red += px[i] > 200 && px[i + 1] < 60 && px[i + 2] < 60;
  EXPECT_EQ(red, 0) << "the outer sky sphere shows";
  const std::uint8_t* top = &px[(static_cast<size_t>(20) * kWidth + kWidth / 2) * 4];
  EXPECT_GT(top[2], 200) << "no sky at the top";
}

// A big mesh (a level) is drawn in pieces ordered by distance; the picture
// must be that of the same triangles drawn as small meshes, which go whole:
// no triangle lost, none with another part's material.
TEST_F(FramePictureTest, BigMeshDrawnInPiecesLooksAsDrawnWhole) {
  // A wavy floor of 40 x 40 cells in three materials interleaved by rows,
  // and a wall across it: 3 400 triangles.
  auto floor = [](int rowFrom, int rowTo, bool withWall) {
    MeshData m;
    std::vector<std::vector<std::uint32_t>> byPart(3);
    auto vertex = [&](float x, float y, float z, float u, float v) {
      m.vertices.push_back({{x, y, z}, {0, 1, 0}, {u, v}});
      return static_cast<std::uint32_t>(m.vertices.size() - 1);
    };
    for (int row = rowFrom; row < rowTo; ++row)
      for (int col = 0; col < 40; ++col) {
        const float x0 = -150.0f + 7.5f * col, z0 = -450.0f + 7.5f * row, e = 7.5f;
        auto h = [](float x, float z) { return 4.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f); };
        const std::uint32_t a = vertex(x0, h(x0, z0), z0, 0, 0), b = vertex(x0 + e, h(x0 + e, z0), z0, 1, 0),
                            c = vertex(x0 + e, h(x0 + e, z0 + e), z0 + e, 1, 1),
                            d = vertex(x0, h(x0, z0 + e), z0 + e, 0, 1);
        byPart[static_cast<size_t>(row % 3)].insert(byPart[static_cast<size_t>(row % 3)].end(), {a, b, c, a, c, d});
      }
    if (withWall)
      for (int i = 0; i < 100; ++i) {
        const float x0 = -150.0f + 3.0f * i;
        const std::uint32_t a = vertex(x0, 0, -300, 0, 0), b = vertex(x0 + 3, 0, -300, 1, 0),
                            c = vertex(x0 + 3, 60, -300, 1, 1), d = vertex(x0, 60, -300, 0, 1);
        byPart[1].insert(byPart[1].end(), {a, b, c, a, c, d});
      }
    const char* names[] = {"ground", "crate", "paint"};
    for (size_t p = 0; p < 3; ++p) {
      m.parts.push_back({names[p], static_cast<std::uint32_t>(m.indices.size()), static_cast<std::uint32_t>(byPart[p].size())});
      m.indices.insert(m.indices.end(), byPart[p].begin(), byPart[p].end());
    }
    return m;
  };
  std::vector<std::vector<std::uint8_t>> pictures;
  for (bool whole : {false, true}) {
    FrameScene t(dir);
    t.scene.Find("world")->SetVisible(false);
    t.camera->SetPosition(0, 300, -60);
    t.camera->SetDirection(0, -1, -0.6f);
    t.camera->SetUp({0, 1, 0});
    auto& level = t.scene.AddChild<FreeForm>("big");
    level.materials = &t.materials;
    if (!whole) {
      level.SetMesh(floor(0, 40, true));
      ASSERT_GT(level.Mesh().indices.size() / 3, 3000u);
    } else {
      // The same triangles in meshes too small to be cut up.
      level.SetMesh(floor(0, 10, true));
      for (int from = 10; from < 40; from += 10) {
        auto& piece = t.scene.AddChild<FreeForm>("piece" + std::to_string(from));
        piece.materials = &t.materials;
        piece.SetMesh(floor(from, from + 10, false));
      }
    }
    pictures.push_back(Frames(t));
    if (!whole) {
      const char* out = std::getenv("GAME_BINARY_DIR");
      renderer->SaveScreenshot((fs::path(out ? out : ".") / "frame_picture_pieces.png").string());
    }
  }
  int differing = 0;
  for (size_t i = 0; i < pictures[0].size(); i += 4)
    for (int c = 0; c < 3; ++c) differing += std::abs(pictures[0][i + c] - pictures[1][i + c]) > 2;
  EXPECT_EQ(differing, 0) << "pixels differ between the big mesh and its pieces";
}


// Cubes of six faces, each face with corners of its own, turned outwards.
// faces: which of the six (bits 0..5: +X -X +Y -Y +Z -Z) to make.
void AddCube(MeshData& m, const std::string& material, glm::vec3 centre, float half, unsigned faces = 63) {
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // Normal, then two directions across the face whose cross product is the normal.
  const glm::vec3 axes[6][3] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
  const auto first = static_cast<std::uint32_t>(m.indices.size());
  for (int f = 0; f < 6; ++f) {
    if (!(faces >> f & 1)) continue;
    const auto [n, u, v] = axes[f];
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const glm::vec3 corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) m.vertices.push_back({centre + half * corners[k], n, uvs[k]});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m.parts.push_back({material, first, static_cast<std::uint32_t>(m.indices.size()) - first});
}

// Closed solids seen from outside have the faces turned away from the eye
// skipped; wherever that could show (the eye in a solid, the near plane
// cutting one, holes in its texture, a mirrored drawing) they are drawn.
// Either way the picture must be that of the same faces drawn as open
// surfaces: the cubes cut in two halves of three faces each.
TEST_F(FramePictureTest, ClosedSolidsLookAsOpenSurfacesFromEveryWhere) {
  struct Eye {
    const char* where;
    glm::vec3 position, direction;
    int skipped;  // triangles of the cubes whose far sides need not be drawn
  };
  const Eye eyes[] = {
      {"outside, above", {0, 120, 160}, {0, -0.5f, -1}, 3 * 12},
      {"in the big cube", {0, 20, -100}, {0.3f, -0.2f, 1}, 2 * 12},
      // (the fence cube beside this eye is out of view: not drawn at all)
      {"so near a crate that the near plane cuts it", {70, 20, 23}, {0, 0, -1}, 1 * 12},
  };
  // A big cube of plain colour round the middle eye, two crates, a fence
  // cube with holes; mirrored: another crate drawn with X reversed.
  auto solids = [](unsigned faces) {
    MeshData m;
    AddCube(m, "paint", {0, 40, -100}, 60, faces);
    AddCube(m, "crate", {-70, 20, 0}, 20, faces);
    AddCube(m, "fence", {0, 20, 20}, 20, faces);
    AddCube(m, "crate", {70, 20, 0}, 20, faces);
    return m;
  };
  for (const Eye& eye : eyes) {
    SCOPED_TRACE(eye.where);
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<long long> leftOut;
    for (bool closed : {true, false}) {
      FrameScene t(dir);
      t.scene.Find("world")->SetVisible(false);
      t.camera->SetPosition(eye.position.x, eye.position.y, eye.position.z);
      t.camera->SetDirection(eye.direction.x, eye.direction.y, eye.direction.z);
      t.camera->SetUp({0, 1, 0});
      for (unsigned faces : closed ? std::vector<unsigned>{63} : std::vector<unsigned>{7, 56}) {
        auto& cubes = t.scene.AddChild<FreeForm>("cubes" + std::to_string(faces));
        cubes.materials = &t.materials;
        cubes.SetMesh(solids(faces));
        auto& mirrored = t.scene.AddChild<FreeForm>("mirrored" + std::to_string(faces));
        mirrored.materials = &t.materials;
        MeshData m;
        AddCube(m, "crate", {30, 15, -20}, 15, faces);
        mirrored.SetMesh(std::move(m));
        mirrored.SetScale({-1, 1, 1});
      }
      pictures.push_back(Frames(t));
      leftOut.push_back(renderer->Stats().farSidesLeftOut);
    }
    int differing = 0, drawn = 0;
    for (size_t i = 0; i < pictures[0].size(); i += 4) {
      bool differs = false;
      for (int c = 0; c < 3; ++c) differs = differs || std::abs(pictures[0][i + c] - pictures[1][i + c]) > 2;
      differing += differs;
      drawn += pictures[0][i] != 0 || pictures[0][i + 1] != 128 || pictures[0][i + 2] != 191;
    }
    EXPECT_EQ(differing, 0) << "pixels differ between the closed cubes and the same faces left open";
    EXPECT_GT(drawn, kWidth * kHeight / 10) << "the cubes are hardly in view";
    EXPECT_EQ(leftOut[0], eye.skipped) << "triangles of the closed cubes left out of the round of far sides";
    EXPECT_EQ(leftOut[1], 0) << "open surfaces keep their far sides";
  }
}

// A character of one box on bone "body", at x = 3000 in its bind pose
// (frame 0); frame 1 moves the bone back by 3000 and frame 2 by 6000.
std::string FarCharacterSmd() {
  std::ostringstream s;
  s << "version 1\nnodes\n0 \"root\" -1\n1 \"body\" 0\nend\nskeleton\n";
  for (int t = 0; t < 3; ++t) s << "time " << t << "\n0 0 0 0 0 0 0\n1 " << 3000 - 3000 * t << " 20 -60 0 0 0\n";
  s << "end\ntriangles\n";
  MeshData box;
  AddCube(box, "skin", {0, 0, 0}, 15);
  for (std::size_t i = 0; i < box.indices.size(); ++i) {
    if (i % 3 == 0) s << "skin.png\n";
    const MeshVertex& v = box.vertices[box.indices[i]];
    s << "1 " << v.position.x + 3000 << " " << v.position.y + 20 << " " << v.position.z - 60 << " " << v.normal.x
      << " " << v.normal.y << " " << v.normal.z << " " << v.uv.x << " " << v.uv.y << "\n";
  }
  s << "end\n";
  return s.str();
}

// What lies wholly outside the view is left out, but nothing that shows: a
// crate behind the eye is not drawn; a character whose bind pose is far off
// to the side is drawn when its pose brings it into view, and left out when
// the pose takes it the other way.
TEST_F(FramePictureTest, OnlyWhatLiesWhollyOutsideTheViewIsLeftOut) {
  std::ofstream(dir / "far.smd") << FarCharacterSmd();
  struct Case {
    const char* what;
    int frame;               // of the character
    bool crateBehind;        // a crate behind the eye as well
    long long triangles;     // drawn of the character and the crate
    bool characterShows;
  };
  // The character and the crate are drawn without blur or fog; the picture
  // without them is the reference.
  const Case cases[] = {
      {"posed into view", 1, true, 12, true},
      {"in its bind pose, off to the side", 0, false, 0, false},
      {"posed off to the other side", 2, false, 0, false},
  };
  long long alone = -1;
  std::vector<std::uint8_t> without;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool with : {false, true}) {
      FrameScene t(dir);
      t.scene.Find("world")->SetVisible(false);
      if (with) {
        auto& guy = t.scene.AddChild<Actor>("far");
        guy.materials = &t.materials;
        guy.LoadMesh((dir / "far.smd").string());
        guy.player.interval = 0;
        guy.player.currentFrame = c.frame;
        if (c.crateBehind) {
          auto& crate = t.scene.AddChild<FreeForm>("behind");
          crate.materials = &t.materials;
          MeshData m;
          AddCube(m, "crate", {0, 45, 200}, 20);
          crate.SetMesh(std::move(m));
        }
      }
      renderer->SetMaterials(&t.materials);
      const ViewSettings view{.background = {0.0f, 0.5f, 0.75f, 1.0f}};
      renderer->BeginFrame(kWidth, kHeight, view);
      renderer->DrawScene(t.scene, *t.camera);
      renderer->FinishScene();
      window->Present();
      const std::vector<std::uint8_t> px = renderer->ReadPixels();
      if (!with) {
        alone = renderer->Stats().triangles;
        without = px;
        continue;
      }
      int differing = 0;
      for (size_t i = 0; i < px.size(); ++i) differing += px[i] != without[i];
      EXPECT_EQ(renderer->Stats().triangles - alone, c.triangles);
      EXPECT_EQ(differing > 100, c.characterShows) << differing << " values differ from the picture without it";
    }
  }
}
}  // namespace
}  // namespace platform
