// Actor: SMD (or static 3DS) mesh loading, animation list and pose evaluation.
#include "platform/scene/actor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "platform/core/error.h"
#include "platform/core/texts.h"
#include "platform/geom/mesh.h"
#include "platform/geom/smd.h"
#include "platform/scene/material.h"

namespace platform {

namespace {

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  // A shorter s returns false before substr could be called with an out-of-range position.
  return s.size() >= tail.size() && EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}

// A static mesh as a skinned one with a single bone that never moves.
SkinnedMesh SkinnedFromStatic(const MeshData& data) {
  SkinnedMesh m;
  // One root bone (parent -1) with one frame and an identity inverse bind: the static mesh skins
  // to itself at every frame.
  m.skeleton.bones.push_back({"root", -1});
  m.pose.bones = {"root"};
  m.pose.frames.push_back({BoneTransform{}});
  m.inverseBind.push_back(glm::mat4(1.0f));
  m.vertices.reserve(data.vertices.size());
  for (const auto& v : data.vertices) {
    SkinnedVertex s;
    s.position = v.position;
    s.normal = v.normal;
    s.uv = v.uv;
    // Only position, normal and uv are copied; the vertex's other fields keep their defaults.
    m.vertices.push_back(s);
  }
  m.indices = data.indices;
  m.parts = data.parts;
  return m;
}

}  // namespace

void Actor::LoadMesh(std::string_view file) {
  SkinnedMesh mesh;
  // Only a ".3ds" suffix, in any case, takes the static path; every other name is read as SMD.
  if (EndsWithNoCase(file, ".3ds")) {
    MeshData data = Load3ds(file);
    if (materials) AddMissingMaterials(*materials, data);
    mesh = SkinnedFromStatic(data);
  } else {
    mesh = LoadSmdMesh(file);
    if (mesh.skeleton.bones.empty()) throw LoadError(std::string(file), "the mesh has no skeleton");
    if (materials)
      for (const auto& part : mesh.parts)
        if (!part.material.empty() && !materials->Find(part.material)) materials->Add(part.material, part.material);
  }
  // Every check runs on the local mesh, so a throw happens before mesh_ or any other member is
  // replaced.
  if (mesh.pose.frames.empty()) throw LoadError(std::string(file), "the mesh has no skeleton frame");

  mesh_ = std::move(mesh);
  // A new revision lets anything holding a drawing copy see that the mesh changed.
  revision_ = NewRevision();
  file_ = std::string(file);
  rest_ = mesh_.pose.frames.front();
  offset_ = glm::vec3(0.0f);
  // The barycentre is summed in double. Vertices at x=0 and x=2 give an offset of (1,0,0), which
  // PoseAt and PosedPositions then subtract.
  if (autoCentering && !mesh_.vertices.empty()) {
    glm::dvec3 sum(0.0);
    for (const auto& v : mesh_.vertices) sum += glm::dvec3(v.position);
    offset_ = glm::vec3(sum / static_cast<double>(mesh_.vertices.size()));
  }
  animations_.clear();
  ActorAnimation own;
  own.name = mesh_.pose.name;
  own.clip = mesh_.pose;
  own.startFrame = 0;
  // Animation 0 spans the mesh's own frames: a one-frame reference gives the range 0..0.
  own.endFrame = own.clip.FrameCount() - 1;
  frame_count_ = own.clip.FrameCount();
  animations_.push_back(std::move(own));
  player.SetRange(0, animations_[0].endFrame);
  // Setting -1 forces BoneMatrices to recompute on its next call.
  bones_frame_ = -1;
}

int Actor::AddAnimation(std::string_view file) {
  if (!HasMesh()) throw LoadError(std::string(file), "an animation needs a mesh loaded first");
  AnimationClip clip = LoadSmdAnimation(file);
  if (clip.frames.empty()) throw LoadError(std::string(file), "the animation has no frames");
  // Fitted to the mesh, every frame holds all of the mesh's bones.
  if (clip.frames.size() * mesh_.skeleton.bones.size() > kSmdMaxBoneTransforms) {
    throw LoadError(NameForMessages(file), std::to_string(clip.frames.size()) + " frames for the mesh's " +
                                               std::to_string(mesh_.skeleton.bones.size()) + " bones are more than " +
                                               std::to_string(kSmdMaxBoneTransforms) + " bone transforms");
  }
  ActorAnimation a;
  a.name = clip.name;
  a.clip = FitClipToSkeleton(clip, mesh_.skeleton, rest_);
  // Animations are laid end to end. After a one-frame mesh, a 30-frame clip gets frames 1..30, and
  // frame_count_ becomes 31.
  a.startFrame = frame_count_;
  a.endFrame = frame_count_ + a.clip.FrameCount() - 1;
  frame_count_ += a.clip.FrameCount();
  animations_.push_back(std::move(a));
  return static_cast<int>(animations_.size()) - 1;
}

int Actor::FindAnimation(std::string_view name) const {
  for (std::size_t i = 0; i < animations_.size(); ++i)
    if (animations_[i].name == name) return static_cast<int>(i);
  // The exact pass runs first, so a name differing only in case cannot shadow an exact match.
  for (std::size_t i = 0; i < animations_.size(); ++i)
    if (EqualsNoCase(animations_[i].name, name)) return static_cast<int>(i);
  return -1;
}

int Actor::AnimationAtFrame(int frame) const {
  // Ranges are appended back to back without overlap, so the first match is the only one.
  for (std::size_t i = 0; i < animations_.size(); ++i)
    if (frame >= animations_[i].startFrame && frame <= animations_[i].endFrame) return static_cast<int>(i);
  return -1;
}

void Actor::MakeSkeletalTranslationStatic(int index) {
  if (index < 0 || index >= AnimationCount()) return;
  animations_[index].staticRootTranslation = true;
  // The pose at the same frame changes, so the cached matrices are invalidated.
  bones_frame_ = -1;
}

bool Actor::SwitchToAnimation(int index) {
  if (index < 0 || index >= AnimationCount()) return false;
  player.SetRange(animations_[index].startFrame, animations_[index].endFrame);
  return true;
}

bool Actor::SwitchToAnimation(std::string_view name) { return SwitchToAnimation(FindAnimation(name)); }

std::string Actor::CurrentAnimation() const {
  const int a = AnimationAtFrame(player.currentFrame);
  return a < 0 ? std::string() : animations_[a].name;
}

void Actor::PoseAt(int frame, std::vector<glm::mat4>& out) const {
  out.clear();
  if (!HasMesh()) return;
  int a = AnimationAtFrame(frame);
  // With reference None, or a frame outside every range, the rest pose is used: frame 0 of
  // animation 0.
  if (reference == ActorReference::None || a < 0) {
    a = 0;
    frame = 0;
  }
  const ActorAnimation& anim = animations_[a];
  // The frame is made local to its clip. Frame 35 of an animation starting at 31 evaluates clip
  // frame 4.
  ComputePose(mesh_.skeleton, anim.clip, static_cast<float>(frame - anim.startFrame), anim.staticRootTranslation,
              out);
  if (offset_ != glm::vec3(0.0f)) {
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), -offset_);
    // Premultiplying moves each bone after its own transform, in model space.
    for (auto& m : out) m = shift * m;
  }
}

const std::vector<glm::mat4>& Actor::BoneMatrices() const {
  // The cache is rebuilt when the frame, the reference or the bone count differs from the last
  // evaluation.
  if (bones_frame_ != player.currentFrame || bones_reference_ != reference ||
      bones_.size() != mesh_.skeleton.bones.size()) {
    PoseAt(player.currentFrame, bones_);
    bones_frame_ = player.currentFrame;
    bones_reference_ = reference;
  }
  return bones_;
}

std::optional<glm::mat4> Actor::BoneMatrix(std::string_view bone) const {
  const int b = mesh_.skeleton.Find(bone);
  if (b < 0) return std::nullopt;
  return BoneMatrices()[b];
}

std::optional<glm::mat4> Actor::AbsoluteBoneMatrix(std::string_view bone) const {
  auto m = BoneMatrix(bone);
  if (!m) return std::nullopt;
  return AbsoluteMatrix() * *m;
}

void Actor::PosedPositions(int frame, std::vector<glm::vec3>& out) const {
  out.clear();
  if (!HasMesh()) return;
  // Scratch space kept between calls: ray tests pose meshes on every frame.
  thread_local std::vector<glm::mat4> global, skinning;
  PoseAt(frame, global);
  // The offset is already in the bone matrices, but inverseBind expects
  // the uncentred pose: undo it there and apply it once to the result.
  if (offset_ != glm::vec3(0.0f)) {
    // Premultiplying by the opposite shift cancels the one PoseAt applied.
    const glm::mat4 back = glm::translate(glm::mat4(1.0f), offset_);
    for (auto& m : global) m = back * m;
  }
  SkinningMatrices(global, mesh_.inverseBind, skinning);
  SkinPositions(mesh_, skinning, out);
  // The offset is applied once, on the skinned positions.
  for (auto& p : out) p -= offset_;
}

void Actor::Progress(double dt) {
  player.Advance(dt);
  // Evaluating here fills the cache, so drawing reads bones already computed for the new frame.
  if (Visible() && HasMesh()) BoneMatrices();
}

std::optional<RayHit> Actor::RayCast(const glm::vec3& origin, const glm::vec3& direction) const {
  if (!HasMesh()) return std::nullopt;
  thread_local std::vector<glm::vec3> posed;
  PosedPositions(player.currentFrame, posed);
  return RayCastPosedMesh(AbsoluteMatrix(), posed, mesh_.indices, origin, direction, normalsInverted);
}

std::optional<RayHit> RayCastTriangles(const std::vector<glm::vec3>& p, const std::vector<std::uint32_t>& indices,
                                       const glm::vec3& origin, const glm::vec3& direction, bool flipNormal) {
  std::optional<RayHit> best;
  float best_t = std::numeric_limits<float>::max();
  // The i + 2 bound ignores a trailing incomplete triangle.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    // A triangle with an index past the positions is skipped rather than read.
    if (indices[i] >= p.size() || indices[i + 1] >= p.size() || indices[i + 2] >= p.size()) continue;
    const glm::vec3 &a = p[indices[i]], &b = p[indices[i + 1]], &c = p[indices[i + 2]];
    // Möller–Trumbore, both faces.
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 h = glm::cross(direction, e2);
    const float det = glm::dot(e1, h);
    // A determinant near zero means the ray runs parallel to the triangle's plane. Its sign is not
    // tested, so both faces count.
    if (std::fabs(det) < 1e-12f) continue;
    const float inv = 1.0f / det;
    const glm::vec3 s = origin - a;
    const float u = glm::dot(s, h) * inv;
    // u and v are barycentric coordinates; a point outside the triangle fails these bounds.
    if (u < 0.0f || u > 1.0f) continue;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) continue;
    const float t = glm::dot(e2, q) * inv;
    // Hits behind the origin are dropped. The strict comparison keeps the first of equally near
    // triangles.
    if (t < 0.0f || t >= best_t) continue;
    best_t = t;
    RayHit hit;
    hit.point = origin + direction * t;
    const glm::vec3 n = glm::cross(e1, e2);
    hit.normal = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 0, 1);
    if (flipNormal) hit.normal = -hit.normal;
    // t is in units of direction's length: a direction of length 2 with t=3 gives a distance of 6.
    hit.distance = t * glm::length(direction);
    hit.triangle = static_cast<std::uint32_t>(i / 3);
    best = hit;
  }
  return best;
}

std::optional<RayHit> RayCastPosedMesh(const glm::mat4& world, const std::vector<glm::vec3>& positions,
                                       const std::vector<std::uint32_t>& indices, const glm::vec3& origin,
                                       const glm::vec3& direction, bool flipNormal) {
  // A zero direction could never hit, so it returns nothing.
  if (glm::length(direction) <= 0.0f) return std::nullopt;
  const glm::mat4 inv = glm::inverse(world);
  // w=1 lets the origin take the inverse translation; w=0 keeps the direction free of it.
  const glm::vec3 o = glm::vec3(inv * glm::vec4(origin, 1.0f));
  const glm::vec3 d = glm::vec3(inv * glm::vec4(direction, 0.0f));
  // d is not normalised, so t stays comparable between triangles even when world scales the ray.
  auto hit = RayCastTriangles(positions, indices, o, d, flipNormal);
  if (!hit) return std::nullopt;
  hit->point = glm::vec3(world * glm::vec4(hit->point, 1.0f));
  // Normals go through the inverse transpose (non-uniform scales).
  hit->normal = glm::normalize(glm::vec3(glm::transpose(inv) * glm::vec4(hit->normal, 0.0f)));
  // The distance is recomputed in world space, because the model-space one is scaled by world.
  hit->distance = glm::length(hit->point - origin);
  return hit;
}

}  // namespace platform
