// Drawing of the scene's richer object kinds, as the walk meets them:
// free-form meshes, skinned actors and their proxies (skinned on the GPU).
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/renderer_impl.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/freeform.h"

namespace platform {

namespace {

// Bone matrices (model space, the actor's offset applied) times the inverse
// bind pose: what carries a bind-pose vertex to the pose.
void Skinning(const SkinnedMesh& mesh, const std::vector<glm::mat4>& bones, std::vector<glm::mat4>& out) {
  out.resize(bones.size());
  for (std::size_t b = 0; b < bones.size(); ++b)
    out[b] = b < mesh.inverseBind.size() ? bones[b] * mesh.inverseBind[b] : bones[b];
}

}  // namespace

// The GPU copy of a mesh is kept by the mesh's address. A changed structure
// (new file, edited mesh), or another object made where a destroyed one
// was, comes with a revision the copy was not made from: it is made again.
void Renderer::Impl::KeepCopyCurrent(Renderer& self, const void* mesh, std::uint64_t revision) {
  auto rev = meshRevisions.find(mesh);
  if (rev != meshRevisions.end() && rev->second == revision) return;
  self.ForgetMesh(mesh);
  meshRevisions[mesh] = revision;
}

void Renderer::Impl::DrawFreeForm(Renderer& self, FreeForm& ff, const glm::mat4& model) {
  const MeshData& mesh = ff.Mesh();
  if (mesh.indices.empty()) return;
  KeepCopyCurrent(self, &mesh, ff.Revision());
  MaterialLibrary* saved = materials;
  if (ff.materials) materials = ff.materials;
  flipNormals = ff.normalsInverted;
  self.DrawMesh(mesh, model);
  flipNormals = false;
  materials = saved;
}

bool Renderer::Impl::DrawExtraKind(Renderer& self, Node& node, const glm::mat4& model) {
  thread_local std::vector<glm::mat4> pose, skin;
  if (auto* ff = dynamic_cast<FreeForm*>(&node)) {
    EnterPass(RenderPass::Level);
    DrawFreeForm(self, *ff, model);
    return true;
  }
  if (auto* actor = dynamic_cast<Actor*>(&node)) {
    EnterPass(RenderPass::Characters);
    if (!actor->HasMesh()) return true;
    MaterialLibrary* saved = materials;
    if (actor->materials) materials = actor->materials;
    KeepCopyCurrent(self, &actor->Mesh(), actor->MeshRevision());
    Skinning(actor->Mesh(), actor->BoneMatrices(), skin);
    self.DrawSkinned(actor->Mesh(), skin, model);
    materials = saved;
    return true;
  }
  if (auto* proxy = dynamic_cast<ActorProxy*>(&node)) {
    EnterPass(RenderPass::Characters);
    // A hidden master is drawn only here, with the proxy's transform and frame.
    Actor* master = proxy->master;
    if (!master || !master->HasMesh() || !proxy->drawMasterMesh) return true;
    KeepCopyCurrent(self, &master->Mesh(), master->MeshRevision());
    master->PoseAt(proxy->player.currentFrame, pose);
    Skinning(master->Mesh(), pose, skin);
    MaterialLibrary* saved = materials;
    if (master->materials) materials = master->materials;
    overrideMaterial = proxy->material;  // empty: the master's own materials
    self.DrawSkinned(master->Mesh(), skin, model);
    overrideMaterial.clear();
    materials = saved;
    return true;
  }
  return false;
}

}  // namespace platform
