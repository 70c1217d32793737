// Bullet ring: the slots, taking them in turn and the launch calls.
// Flight is in bullet_flight.cpp, hit tests in bullet_hits.cpp.
#include "shots/bullet_pool.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/random.h"
#include "platform/scene/freeform.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/scene/particles.h"
#include "platform/scene/sprites.h"

// The ring of shots that all spawn, aim and arm calls act on unless a caller passes its own pool,
// as blasts.cpp does with DebrisPool.
T_Nucleus_Bullets BulletPool;
// HitLevel writes each level hit point here with w kept at 1, so it always holds the latest wall
// hit of any pool.
glm::vec4 LastHitPoint{0.0f, 0.0f, 0.0f, 1.0f};

namespace {

constexpr std::size_t kOwnerRoom = 40;  // bytes: bot names are short Cyrillic words

// Current must stay within 0..BULLET_SLOTS-1. AimShot, ArmShot and the trail calls work on
// whatever slot the last spawn took, so they must follow a spawn call.
T_X_Bullet& CurrentSlot(T_Nucleus_Bullets& pool) { return pool.Bullets[static_cast<size_t>(pool.Current)]; }

// Strictly in turn: a bullet still flying in the next slot is taken over.
T_X_Bullet& TakeNextSlot(T_Nucleus_Bullets& pool, std::string_view owner) {
  // The cursor wraps: at BULLET_SLOTS-1 the next slot is 0. After ClearBullets sets Current to 0,
  // the first spawn takes slot 1.
  pool.Current = pool.Current + 1 > BULLET_SLOTS - 1 ? 0 : pool.Current + 1;
  T_X_Bullet& slot = CurrentSlot(pool);
  // Room for any shooter's name from the slot's first use on, so that
  // later shots never allocate for it.
  if (slot.Owner.capacity() < kOwnerRoom) slot.Owner.reserve(std::max(kOwnerRoom, owner.size()));
  // With capacity reserved, a name up to kOwnerRoom bytes is copied in without reallocating.
  slot.Owner.assign(owner);
  return slot;
}

// Each Make call creates its node only once per slot. Later calls keep the existing node even when
// a different parent is passed.
void MakeSprite(T_X_Bullet& slot, platform::Node& parent) {
  if (!slot.Sprite) slot.Sprite = &parent.AddChild<platform::Sprite>("BulletSprite");
}
void MakeHead(T_X_Bullet& slot, platform::Node& parent) {
  if (!slot.Head) slot.Head = &parent.AddChild<platform::DummyCube>("BulletHead");
}
void MakeMesh(T_X_Bullet& slot, platform::Node& parent) {
  if (!slot.Mesh) slot.Mesh = &parent.AddChild<platform::FreeForm>("BulletMesh");
}

// Every part of the model draws with the one texture the caller names.
void DressModel(platform::FreeForm& mesh, std::string_view textureFile, platform::MaterialLibrary* library) {
  // The material is named after the texture file. It is looked up in the library and added if
  // absent; without a library the parts are still renamed.
  const std::string name(textureFile);
  if (library) {
    platform::Material* m = library->Find(name);
    if (!m) m = &library->Add(name, name);
    m->textureEnabled = true;
  }
  // The mesh data is copied, rewritten and set back as a whole.
  platform::MeshData data = mesh.Mesh();
  for (auto& part : data.parts) part.material = name;
  mesh.SetMesh(std::move(data));
}

// A trail needs the sprite. Its particle source is taken from the sprite once and then reused, so
// each call only retunes and re-enables it.
void SetTrail(T_X_Bullet& slot, platform::ParticleManager* manager, float dispersion, float interval, float scale) {
  if (!slot.Sprite) return;
  if (!slot.Effect) slot.Effect = &platform::SourceOf(*slot.Sprite);
  platform::ParticleSource& e = *slot.Effect;
  e.manager = manager;
  e.effectScale = scale;
  e.particleInterval = interval;
  e.positionDispersion = dispersion;
  e.enabled = true;
  e.positionMode = platform::SourcePositionMode::Relative;
}

}  // namespace

// Only the cursor is reset; slots keep their nodes, life and flight.
void ClearBullets(T_Nucleus_Bullets& pool) { pool.Current = 0; }

// Builds hidden nodes for every slot that has none yet, so later spawns reuse them. A slot with
// any node is skipped apart from its name room. Nothing happens without a WorldRoot.
void PrepareShotSlots(T_Nucleus_Bullets& pool) {
  if (!pool.WorldRoot) return;
  for (T_X_Bullet& slot : pool.Bullets) {
    if (slot.Owner.capacity() < kOwnerRoom) slot.Owner.reserve(kOwnerRoom);
    if (slot.Sprite || slot.Head || slot.Mesh) continue;  // in use already
    MakeSprite(slot, *pool.WorldRoot);
    MakeHead(slot, *pool.WorldRoot);
    MakeMesh(slot, *pool.WorldRoot);
    slot.Effect = &platform::SourceOf(*slot.Sprite);
    slot.Effect->enabled = false;
    slot.Sprite->SetVisible(false);
    slot.Head->SetVisible(false);
    slot.Mesh->SetVisible(false);
  }
}

void SpawnSpriteShot(T_Nucleus_Bullets& pool, platform::Node* parent, std::string_view material, float size,
                     std::string_view owner) {
  // The slot is taken and the cursor advanced before the parent check. With no parent and no
  // WorldRoot, only the owner changes.
  T_X_Bullet& slot = TakeNextSlot(pool, owner);
  if (!parent) parent = pool.WorldRoot;
  if (!parent) return;
  MakeSprite(slot, *parent);
  MakeHead(slot, *parent);
  MakeMesh(slot, *parent);
  slot.StepTimer.Sum = 0;
  platform::Sprite& s = *slot.Sprite;
  // The sprite is kept under WorldRoot whenever there is one, whatever parent was given; head and
  // mesh stay where they were made.
  if (pool.WorldRoot && s.Parent() != pool.WorldRoot) s.MoveTo(*pool.WorldRoot);
  s.width = size;
  s.height = size;
  s.SetScale(1.0f);
  s.noZWrite = true;
  s.SetVisible(true);
  s.material.assign(material);
}

void SpawnModelShot(T_Nucleus_Bullets& pool, platform::Node* parent, std::string_view modelFile, float scale,
                    std::string_view owner, std::string_view textureFile) {
  T_X_Bullet& slot = TakeNextSlot(pool, owner);
  if (!parent) parent = pool.WorldRoot;
  if (!parent) return;
  MakeMesh(slot, *parent);
  MakeSprite(slot, *parent);
  MakeHead(slot, *parent);
  slot.StepTimer.Sum = 0;
  platform::FreeForm& mesh = *slot.Mesh;
  // A model is loaded and dressed only when its file differs. A later shot of the same model keeps
  // the earlier texture even when it names another.
  if (mesh.FileName() != modelFile) {
    mesh.LoadFromFile(modelFile);  // throws LoadError naming the file; the old model stays
    DressModel(mesh, textureFile, pool.SpriteMaterials);
  }
  mesh.SetScale(scale);
  mesh.SetVisible(true);
  slot.Sprite->SetVisible(true);
}

void AimShot(T_Nucleus_Bullets& pool, const glm::vec3& position, const glm::vec3& direction, float speed) {
  // Speed is set only when the sprite exists; position and direction go to head and mesh in any
  // case.
  T_X_Bullet& slot = CurrentSlot(pool);
  if (slot.Sprite) {
    slot.Sprite->SetAbsolutePosition(position);
    slot.Sprite->SetDirection(direction);
    slot.Speed = speed;
    // The trail starts here, not along a streak from where the slot last flew.
    if (slot.Effect) slot.Effect->Restart();
  }
  for (platform::Node* n : {static_cast<platform::Node*>(slot.Head), static_cast<platform::Node*>(slot.Mesh)})
    if (n) {
      n->SetAbsolutePosition(position);
      n->SetDirection(direction);
    }
}

void ArmShot(T_Nucleus_Bullets& pool, int kind, float damage, float life) {
  T_X_Bullet& slot = CurrentSlot(pool);
  if (!slot.Sprite) return;
  slot.Life = life;
  slot.Damage = damage;
  slot.Kind = kind;
  if (slot.Head) slot.Head->SetVisible(true);
  // Grenades show the mesh and hide the sprite; every other kind shows the sprite.
  const bool model = kind == SHOT_GRENADE;
  slot.Sprite->SetVisible(!model);
  if (slot.Mesh) slot.Mesh->SetVisible(model);
}

void AddShotTrail(T_Nucleus_Bullets& pool, platform::ParticleManager* manager) {
  SetTrail(CurrentSlot(pool), manager, 0.05f, 0.003f, 77.0f);
}

void AddShotEffect(T_Nucleus_Bullets& pool, platform::ParticleManager* manager, float dispersion, float interval,
                   float scale) {
  SetTrail(CurrentSlot(pool), manager, dispersion, interval, scale);
}

void SpreadShot(T_Nucleus_Bullets& pool, int amount) { JitterDirection(CurrentSlot(pool), amount); }

// Each axis, in the order Y, X, Z, gains (plus - minus) / 100. With draws 1 and 0 the axis grows
// by 0.01, and the result is renormalised.
void JitterDirection(T_X_Bullet& slot, int amount) {
  if (!slot.Sprite) return;
  glm::vec3 d = slot.Sprite->Direction();
  for (int axis : {1, 0, 2}) {
    platform::Randomize();
    const int plus = platform::Random(amount);
    const int minus = platform::Random(amount);
    d[axis] += static_cast<float>(plus / 100.0 - minus / 100.0);
  }
  if (glm::length(d) <= 0.0f) return;  // no direction: keep the old one
  d = glm::normalize(d);
  slot.Sprite->SetDirection(d);
  if (slot.Head) slot.Head->SetDirection(d);
  if (slot.Mesh) slot.Mesh->SetDirection(d);
}
