// The scene walk: lights, the opaque world in two rounds, near to far, the
// pieces of big meshes, and the direct mesh draws.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"
#include "platform/render/depth_map.h"
#include "platform/scene/particles.h"
#include "platform/scene/water.h"
#include "platform/render/renderer_impl.h"

namespace platform {

namespace {

const Light* FindLight(const Node& node) {
  if (!node.Visible()) return nullptr;
  if (auto* l = dynamic_cast<const Light*>(&node); l && l->shining) return l;
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (const Light* l = FindLight(node.Child(i))) return l;
  return nullptr;
}

}  // namespace

void Renderer::Impl::BeginMeshPass() {
  // View, light and fog go to each program again when it is next used.
  ++passSerial;
  boundProgram = 0;
  state = MeshState{};
  state.fog = view.fog;
}

void Renderer::Impl::SetFog(bool on) { state.fog = on; }

void Renderer::Impl::Collect(const gpu::Mesh& mesh, std::uint32_t first, std::uint32_t count, const Resolved& res,
                             const glm::mat4& model, bool depthWrite, bool lit, const MeshChunk* chunk) {
  const bool seeThrough = Blended(res.material) && !programs.count(res.material);
  std::vector<CollectedDraw>& list = seeThrough ? seeThroughDraws : opaqueDraws;
  CollectedDraw d{.mesh = &mesh, .first = first, .count = count, .material = res.material, .library = res.library,
             .model = model, .depthWrite = depthWrite, .lit = lit, .flip = flipNormals, .pass = pass, .chunk = chunk,
             .distance = glm::length(glm::vec3(model * glm::vec4(chunk ? chunk->centre : mesh.centre, 1.0f)) - cameraPosition),
             .order = list.size()};
  if (state.skinned && boneData && boneCount > 0) {
    d.firstBone = static_cast<int>(collectedBones.size());
    d.boneCount = static_cast<int>(boneCount);
    collectedBones.insert(collectedBones.end(), boneData, boneData + boneCount);
  }
  list.push_back(d);
}

void Renderer::Impl::DrawCollected(const std::vector<CollectedDraw>& draws, Faces faces) {
  if (draws.empty()) return;
  drawingCollected = true;
  for (const CollectedDraw& d : draws) {
    // Only pieces of static meshes that write depth and blend nothing are
    // drawn in two rounds: for the rest the order of their triangles shows,
    // and a skinned mesh would have its vertices worked out twice.
    const bool solid = d.chunk && d.depthWrite && !Blended(d.material);
    if (faces == Faces::AwayFromEye && !solid) continue;
    if (faces == Faces::TowardsEye && solid) glEnable(GL_CULL_FACE);
    else if (faces == Faces::TowardsEye) glDisable(GL_CULL_FACE);
    EnterPass(d.pass);
    flipNormals = d.flip;
    state.skinned = d.boneCount > 0;
    boneData = d.boneCount > 0 ? &collectedBones[static_cast<std::size_t>(d.firstBone)] : nullptr;
    boneCount = static_cast<std::size_t>(d.boneCount);
    UseMaterial({d.material, d.library}, d.depthWrite);
    if (!d.lit) state.lit = false;
    SetModel(d.model);
    if (faces == Faces::AwayFromEye && ClosedSidesHidden(d)) {
      stats.farSidesLeftOut += d.chunk->closedCount / 3;
      if (d.count > d.chunk->closedCount) Draw(*d.mesh, d.first + d.chunk->closedCount, d.count - d.chunk->closedCount);
    } else {
      Draw(*d.mesh, d.first, d.count);
    }
    EndMaterial();
  }
  flipNormals = false;
  state.skinned = false;
  boneData = nullptr;
  boneCount = 0;
  drawingCollected = false;
  glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawParts(const gpu::Mesh& mesh, const glm::mat4& model, const MeshData* data, bool depthWrite) {
  // What lies wholly outside the view is not drawn: the rasterizer would work
  // out its vertices and clip its triangles for nothing. Its pictures are
  // still read (once), so that nothing stops play to read a file when it
  // comes into view.
  const glm::mat4 clip = projection * viewMatrix * model;
  auto resolve = [&](const MeshPart& part) {
    return overrideMaterial.empty() ? Resolve(part.material, data ? data->FindMaterial(part.material) : nullptr)
                                    : Resolve(overrideMaterial, nullptr);
  };
  auto readPicture = [&](const Resolved& res) {
    if (res.material) Texture(res);
  };
  if ((Collecting() || depthPass) && MeshOutsideView(mesh, clip)) {
    if (Collecting())
      for (const MeshPart& part : mesh.parts) readPicture(resolve(part));
    return;
  }
  if (Collecting() && !mesh.chunks.empty()) {
    // A big mesh goes piece by piece, each with its own distance from the eye.
    partMaterials.clear();
    for (const MeshPart& part : mesh.parts) partMaterials.push_back(resolve(part));
    partShown.assign(mesh.parts.size(), 0);
    for (const MeshChunk& c : mesh.chunks)
      if (!OutsideView(clip, c.box)) {
        Collect(mesh, c.first, c.count, partMaterials[c.part], model, depthWrite, true, &c);
        partShown[c.part] = 1;
      }
    for (std::size_t p = 0; p < partShown.size(); ++p)
      if (!partShown[p]) readPicture(partMaterials[p]);
    return;
  }
  if (depthPass && !mesh.chunks.empty()) {
    // The depth map needs only what the light's view holds: runs of adjacent
    // pieces of a part in one draw each.
    std::uint32_t runPart = 0, runFirst = 0, runEnd = 0;
    auto drawRun = [&] {
      if (runEnd > runFirst) {
        UseMaterial(resolve(mesh.parts[runPart]), depthWrite);
        SetModel(model);
        Draw(mesh, runFirst, runEnd - runFirst);
        EndMaterial();
      }
      runFirst = runEnd = 0;
    };
    for (const MeshChunk& c : mesh.chunks) {
      if (OutsideView(clip, c.box)) {
        drawRun();
        continue;
      }
      if (runEnd == runFirst || c.part != runPart || c.first != runEnd) {
        drawRun();
        runPart = c.part;
        runFirst = c.first;
      }
      runEnd = c.first + c.count;
    }
    drawRun();
    return;
  }
  for (const MeshPart& part : mesh.parts) {
    const Resolved res = resolve(part);
    if (Collecting()) {
      Collect(mesh, part.first, part.count, res, model, depthWrite, true);
      continue;
    }
    UseMaterial(res, depthWrite);
    SetModel(model);
    Draw(mesh, part.first, part.count);
    EndMaterial();
  }
}

void Renderer::Impl::DrawShape(const gpu::Mesh& mesh, const glm::mat4& model, const std::string& material,
                               bool depthWrite) {
  state.skinned = false;
  const Resolved res = Resolve(material, nullptr);
  const auto count = static_cast<std::uint32_t>(mesh.indexCount);
  if (Collecting()) {
    Collect(mesh, 0, count, res, model, depthWrite, true);
    return;
  }
  UseMaterial(res, depthWrite);
  SetModel(model);
  Draw(mesh, 0, count);
  EndMaterial();
}

void Renderer::Impl::Walk(Renderer& self, Node& node, const glm::mat4* skyShift) {
  if (!node.Visible()) return;
  glm::mat4 model = node.AbsoluteMatrix();
  if (skyShift) model = *skyShift * model;
  bool depthWrite = skyShift == nullptr;
  if (auto* s = dynamic_cast<Sphere*>(&node)) {
    EnterPass(skyShift ? RenderPass::Sky : RenderPass::Effects);
    DrawShape(sphere, glm::scale(model, glm::vec3(s->radius)), s->material, depthWrite);
  } else if (auto* pl = dynamic_cast<Plane*>(&node)) {
    EnterPass(skyShift ? RenderPass::Sky : RenderPass::Effects);
    DrawShape(plane, glm::scale(model, glm::vec3(pl->width, pl->height, 1.0f)), pl->material, depthWrite);
  } else if (auto* d = dynamic_cast<DirectRender*>(&node)) {
    if (d->render && !depthPass) {
      EnterPass(RenderPass::Other);
      d->render();
      BeginMeshPass();  // the hook may have changed any state
      glEnable(GL_DEPTH_TEST);
    }
  } else if (dynamic_cast<SkyBox*>(&node) && !skyShift) {
    // The sky is drawn after the opaque world (DrawSky); it casts no shadow.
    if (!depthPass) skies.push_back(&node);
    return;
  } else if (auto* dm = dynamic_cast<DepthMapRenderer*>(&node)) {
    DrawDepthMap(self, *dm);
  } else if (auto* sp = dynamic_cast<Sprite*>(&node)) {
    // Sprites cast no shadows; see-through ones wait for the solid pass to end.
    if (!depthPass && sp->noZWrite) deferred.push_back(&node);
    else if (!depthPass) {
      EnterPass(RenderPass::Effects);
      DrawSprite(*sp);
    }
  } else if (dynamic_cast<ParticleManager*>(&node)) {
    if (!depthPass) deferred.push_back(&node);
  } else if (dynamic_cast<HudSprite*>(&node) || dynamic_cast<HudText*>(&node)) {
    if (!depthPass) hud.push_back(&node);
  } else if (auto* w = dynamic_cast<WaterPlane*>(&node)) {
    if (!depthPass) {
      EnterPass(RenderPass::Effects);
      DrawWater(*w, model);
    }
  } else if (DrawExtraKind(self, node, model)) {
  }
  for (std::size_t i = 0; i < node.ChildCount(); ++i) Walk(self, node.Child(i), skyShift);
}

void Renderer::DrawScene(Node& root, const Camera& camera) {
  Impl& r = *impl_;
  r.viewMatrix = camera.ViewMatrix();
  r.projection = camera.ProjectionMatrix(r.width, r.height);
  r.cameraPosition = camera.AbsolutePosition();
  // How far the near plane's corners lie from the eye (perspective only).
  const glm::mat4& p = r.projection;
  r.nearReach = p[2][3] == 0.0f ? 0.0f
                                : std::abs(p[3][2] / (p[2][2] - 1.0f)) *
                                      std::sqrt(1.0f + 1.0f / (p[0][0] * p[0][0]) + 1.0f / (p[1][1] * p[1][1]));
  r.light = FindLight(root);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // the game's viewer draws both faces
  r.deferred.clear();
  r.hud.clear();
  r.opaqueDraws.clear();
  r.seeThroughDraws.clear();
  r.collectedBones.clear();
  r.skies.clear();
  r.BeginMeshPass();
  if (r.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  r.Walk(*this, root, nullptr);
  std::sort(r.opaqueDraws.begin(), r.opaqueDraws.end(), [](const Impl::CollectedDraw& a, const Impl::CollectedDraw& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
  });
  // The solid draws go in two rounds: the faces turned towards the eye, then
  // those turned away. Each triangle is still drawn once and the depth test
  // still decides what shows; but the far sides of solid things (a crate's
  // back, a wall's inner face) now meet a depth buffer that already holds
  // what hides them, and the rasterizer drops them before shading. At equal
  // depth the face turned towards the eye keeps the pixel. The far sides of
  // closed solids seen from outside are not drawn at all (ClosedSidesHidden).
  glCullFace(GL_BACK);
  r.DrawCollected(r.opaqueDraws, Impl::Faces::TowardsEye);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glDepthFunc(GL_LESS);
  r.DrawCollected(r.opaqueDraws, Impl::Faces::AwayFromEye);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  r.opaqueDraws.clear();
  r.DrawSky(*this);
  r.DrawCollected(r.seeThroughDraws, Impl::Faces::All);
  r.seeThroughDraws.clear();
  r.collectedBones.clear();
  r.DrawDeferred();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::DrawMesh(const MeshData& mesh, const glm::mat4& model) {
  Impl& r = *impl_;
  gpu::Mesh& g = r.meshes[&mesh];
  if (!g.vao) g = gpu::Upload(mesh);
  r.state.skinned = false;
  r.DrawParts(g, model, &mesh, true);
}

void Renderer::DrawSkinned(const SkinnedMesh& mesh, const std::vector<glm::mat4>& skinning, const glm::mat4& model) {
  Impl& r = *impl_;
  gpu::Mesh& g = r.meshes[&mesh];
  if (!g.vao) g = gpu::Upload(mesh);
  constexpr std::size_t kMaxBones = 128;
  if (skinning.size() > kMaxBones) {
    Log("RENDER", "a skeleton has more than 128 bones; extra bones stay in the bind pose");
  }
  r.state.skinned = !skinning.empty();
  r.boneData = skinning.data();
  r.boneCount = skinning.size();
  r.DrawParts(g, model, nullptr, true);
  r.state.skinned = false;
  r.boneData = nullptr;
  r.boneCount = 0;
}

void Renderer::ForgetMesh(const void* mesh) {
  auto it = impl_->meshes.find(mesh);
  if (it == impl_->meshes.end()) return;
  gpu::Free(it->second);
  impl_->meshes.erase(it);
}

}  // namespace platform
