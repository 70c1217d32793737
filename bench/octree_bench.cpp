// Octree benchmark: builds level-like meshes (rooms, walls with doorways,
// pillars, ramps) of about 5k, 50k and 250k triangles, writes them as .3DS
// files for other libraries to use, and measures octree build time and
// nearest-hit ray casts per second (single thread, rays of length 5000 from
// random points inside the level). Times are the thread's CPU time.
//
//   bench_octree_bench [--out FOLDER]            the three generated levels
//   bench_octree_bench --mesh FILE [--rays N]    one 3DS file
//   (--depth D limits the run to one depth; default 4 and 7)
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/geom/mesh.h"
#include "platform/geom/octree.h"

using namespace platform;

namespace {

struct Builder {
  MeshData mesh;
  // A flat rectangle from corner o along edges u and v, cut into nu x nv quads.
  // skip(i, j) leaves a hole (doorways).
  template <class Skip>
  void Grid(glm::vec3 o, glm::vec3 u, glm::vec3 v, int nu, int nv, Skip skip) {
    for (int i = 0; i < nu; ++i) {
      for (int j = 0; j < nv; ++j) {
        if (skip(i, j)) continue;
        glm::vec3 a = o + u * (float(i) / nu) + v * (float(j) / nv);
        glm::vec3 du = u / float(nu), dv = v / float(nv);
        auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (glm::vec3 p : {a, a + du, a + du + dv, a + dv}) mesh.vertices.push_back({p, {0, 0, 1}, {p.x / 100, p.y / 100}});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
    }
  }
  void Grid(glm::vec3 o, glm::vec3 u, glm::vec3 v, int nu, int nv) {
    Grid(o, u, v, nu, nv, [](int, int) { return false; });
  }
  // An upright box on the floor, every side cut into n x n quads.
  void Box(glm::vec3 lo, glm::vec3 size, int n) {
    glm::vec3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    Grid(lo, y, z, n, n);
    Grid(lo + x, z, y, n, n);
    Grid(lo, z, x, n, n);
    Grid(lo + y, x, z, n, n);
    Grid(lo + z, x, y, n, n);
  }
};

// rooms x rooms rooms of 400 x 400 x 200 units, Z up as in a 3DS level;
// t sets how finely every surface is cut.
MeshData MakeLevel(int rooms, int t) {
  Builder b;
  const float size = 400.0f, height = 200.0f;
  for (int rx = 0; rx < rooms; ++rx) {
    for (int ry = 0; ry < rooms; ++ry) {
      glm::vec3 o(rx * size, ry * size, 0.0f);
      b.Grid(o, {size, 0, 0}, {0, size, 0}, t, t);                      // floor
      b.Grid(o + glm::vec3(0, 0, height), {0, size, 0}, {size, 0, 0}, t, t);  // ceiling
      int rows = std::max(2, t / 2);
      // Walls with a doorway in the middle column, lower two thirds.
      auto door = [&](int i, int j) { return i == t / 2 && j < rows * 2 / 3; };
      b.Grid(o, {0, 0, height}, {size, 0, 0}, rows, t, [&](int i, int j) { return door(j, i); });
      b.Grid(o, {0, size, 0}, {0, 0, height}, t, rows, door);
      b.Grid(o + glm::vec3(size, 0, 0), {0, 0, height}, {0, size, 0}, rows, t, [&](int i, int j) { return door(j, i); });
      b.Grid(o + glm::vec3(0, size, 0), {size, 0, 0}, {0, 0, height}, t, rows, door);
      // Four pillars and a ramp.
      int n = std::max(1, t / 6);
      for (glm::vec3 p : {glm::vec3(100, 100, 0), glm::vec3(270, 100, 0), glm::vec3(100, 270, 0), glm::vec3(270, 270, 0)}) {
        b.Box(o + p, {30, 30, height}, n);
      }
      b.Grid(o + glm::vec3(150, 40, 0), {100, 0, 60}, {0, 60, 0}, t / 2, n);
    }
  }
  b.mesh.parts.push_back({"level", 0, static_cast<std::uint32_t>(b.mesh.indices.size())});
  b.mesh.materials.push_back({"level", "level.jpg", glm::vec4(1.0f)});
  ComputeNormals(b.mesh);
  return b.mesh;
}

// Milliseconds of CPU time used by this thread: the machines running this are
// shared, and wall time would measure the neighbours as well.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void Measure(const std::string& label, const MeshData& mesh, long rays, int onlyDepth) {
  std::vector<glm::vec3> positions = Positions(mesh);
  Aabb box = BoundingBox(mesh);
  // Rays start inside the level (a hair inside its bounds) in random directions.
  std::mt19937 rng(12345);
  glm::vec3 lo = box.min + box.Size() * 0.001f, hi = box.max - box.Size() * 0.001f;
  std::uniform_real_distribution<float> ux(lo.x, hi.x), uy(lo.y, hi.y), uz(lo.z, hi.z), dir(-1.0f, 1.0f);
  std::vector<glm::vec3> origins(rays), dirs(rays);
  for (long i = 0; i < rays; ++i) {
    origins[i] = {ux(rng), uy(rng), uz(rng)};
    glm::vec3 d;
    do d = {dir(rng), dir(rng), dir(rng)}; while (glm::length(d) < 0.05f);
    dirs[i] = glm::normalize(d);
  }
  for (int depth : {4, 7}) {
    if (onlyDepth >= 0 && depth != onlyDepth) continue;
    Octree tree;
    double buildMs = 1e300;
    for (int pass = 0; pass < 2; ++pass) {
      double t0 = CpuMs();
      tree.Build(positions, mesh.indices, depth);
      buildMs = std::min(buildMs, CpuMs() - t0);
    }
    // Best of three passes: the neighbours on a shared machine only ever slow a pass down.
    long hits = 0;
    double sum = 0, rayMs = 1e300;
    for (int pass = 0; pass < 3; ++pass) {
      hits = 0;
      double t1 = CpuMs();
      for (long i = 0; i < rays; ++i) {
        if (auto h = tree.RayCast(origins[i], dirs[i], 5000.0f)) {
          ++hits;
          sum += h->distance + h->normal.x;
        }
      }
      rayMs = std::min(rayMs, CpuMs() - t1);
    }
    std::printf("%-28s triangles %7zu  depth %d  build ms %8.1f  nodes %8zu  refs %8zu  rays/s %10.0f  hits %.1f%%  (%.0f)\n",
                label.c_str(), mesh.TriangleCount(), depth, buildMs, tree.NodeCount(), tree.LeafReferenceCount(),
                rays / (rayMs / 1000.0), 100.0 * hits / rays, sum);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "/tmp", meshFile;
  long rays = 1000000;
  int depth = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--out") out = next();
    else if (a == "--mesh") meshFile = next();
    else if (a == "--rays") rays = std::atol(next().c_str());
    else if (a == "--depth") depth = std::atoi(next().c_str());
    else {
      std::fprintf(stderr, "usage: %s [--out FOLDER] [--mesh FILE] [--rays N] [--depth D]\n", argv[0]);
      return 2;
    }
  }
  if (rays <= 0) rays = 1;
  try {
    if (!meshFile.empty()) {
      double t0 = CpuMs();
      MeshData mesh = Load3ds(meshFile);
      std::printf("load ms %.1f\n", CpuMs() - t0);
      Measure(meshFile, mesh, rays, depth);
      return 0;
    }
    struct Level {
      const char* name;
      int rooms, t;
    };
    for (Level l : {Level{"level_5k", 3, 8}, Level{"level_50k", 6, 12}, Level{"level_250k", 10, 17}}) {
      MeshData made = MakeLevel(l.rooms, l.t);
      std::string file = out + "/" + l.name + ".3DS";
      Save3ds(made, file);
      MeshData mesh = Load3ds(file);  // measure exactly what the file gives
      Measure(file, mesh, rays, depth);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
