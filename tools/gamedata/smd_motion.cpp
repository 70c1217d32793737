// Joint angles of every motion over time. Angle signs on this rig: a
// positive X rotation swings a hanging limb backward and tips an upright one
// forward (the body faces -Y); a negative Y rotation moves a left limb
// outward and a positive one a right limb.
#include "smd_motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace gamedata::smd {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Pose {
  std::array<glm::vec3, kBoneCount> rot{};
  glm::vec3 root{0.0f};  // added to the root's bind position

  Pose& Side(int bone, float s, glm::vec3 r) {  // s = +1 left, -1 right; mirrors Y and Z
    rot[bone] += glm::vec3(r.x, r.y * s, r.z * s);
    return *this;
  }
};

constexpr int kMirror = kRClavicle - kLClavicle;
constexpr int kLegMirror = kRThigh - kLThigh;

// The right arm holds the weapon forward with the elbow bent; the left hangs.
Pose Ready() {
  Pose p;
  p.rot[kRUpperArm] = {-0.35f, 0.12f, 0.0f};
  p.rot[kRForearm] = {-1.2f, 0.0f, 0.15f};
  p.rot[kLUpperArm] = {0.05f, -0.12f, 0.0f};
  p.rot[kLForearm] = {-0.35f, 0.0f, 0.0f};
  p.rot[kLThigh] = {0.0f, -0.04f, 0.0f};
  p.rot[kRThigh] = {0.0f, 0.04f, 0.0f};
  return p;
}

// Both arms up, the right one straight at the target, the left supporting.
void Aim(Pose& p, float kick) {
  p.rot[kRUpperArm] = {-1.45f - 0.15f * kick, 0.25f, 0.0f};
  p.rot[kRForearm] = {-0.05f, 0.0f, 0.0f};
  p.rot[kRHand] = {0.05f - 0.2f * kick, 0.0f, 0.0f};
  p.rot[kLUpperArm] = {-1.25f - 0.1f * kick, 0.55f, 0.0f};
  p.rot[kLForearm] = {-0.55f, 0.0f, 0.0f};
  p.rot[kChest].x += -0.06f * kick;
  p.rot[kHead].x += 0.05f;
}

// Legs of a gait at phase ph (radians): stride and knee lift are in radians,
// bob in fractions of the height.
void Legs(Pose& p, float ph, float stride, float knee, float bob, float h) {
  for (int side = 0; side < 2; ++side) {
    const float q = ph + (side == 0 ? 0.0f : kPi);
    const int l = side == 0 ? 0 : kLegMirror;
    const float swing = -stride * std::sin(q);                          // negative: leg forward
    const float bend = 0.12f + knee * std::max(0.0f, std::cos(q));      // knee up while swinging through
    p.rot[kLThigh + l].x += swing - 0.3f * bend;
    p.rot[kLCalf + l].x += bend;
    p.rot[kLFoot + l].x += -0.5f * bend - 0.3f * swing;
  }
  p.root.z += bob * h * (std::cos(2 * ph) - 1.0f) * 0.5f;
  p.rot[kPelvis].z += 0.08f * std::sin(ph);
  p.rot[kSpine].z += -0.1f * std::sin(ph);
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

Pose Blend(const Pose& a, const Pose& b, float t) {
  const float s = Smooth(std::clamp(t, 0.0f, 1.0f));
  Pose p;
  for (int i = 0; i < kBoneCount; ++i) p.rot[i] = a.rot[i] + (b.rot[i] - a.rot[i]) * s;
  p.root = a.root + (b.root - a.root) * s;
  return p;
}

struct Key {
  float t;
  Pose pose;
};

Pose Keys(const std::vector<Key>& keys, float t) {
  if (t <= keys.front().t) return keys.front().pose;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].t) return Blend(keys[i - 1].pose, keys[i].pose, (t - keys[i - 1].t) / (keys[i].t - keys[i - 1].t));
  return keys.back().pose;
}

Pose Stand(float t, float h) {
  Pose p = Ready();
  const float breath = std::sin(2 * kPi * t);
  p.rot[kChest].x += 0.025f * breath;
  p.rot[kHead].z += 0.18f * std::sin(2 * kPi * t);
  p.rot[kLUpperArm].x += 0.03f * breath;
  p.root.z += 0.003f * h * breath;
  return p;
}

Pose Walk(float t, float h, bool firing) {
  Pose p = Ready();
  const float ph = 2 * kPi * t;
  Legs(p, ph, 0.42f, 0.7f, 0.018f, h);
  p.rot[kLUpperArm].x += 0.35f * std::sin(ph);  // against the left leg
  p.rot[kRUpperArm].x += -0.1f * std::sin(ph);
  p.rot[kChest].x += 0.05f;
  if (firing) Aim(p, std::max(0.0f, std::sin(4 * ph)) * 0.6f);
  return p;
}

Pose Run(float t, float h) {
  Pose p = Ready();
  const float ph = 2 * kPi * t;
  Legs(p, ph, 0.8f, 1.35f, 0.035f, h);
  p.rot[kSpine].x += 0.12f;
  p.rot[kChest].x += 0.12f;
  p.rot[kHead].x += -0.15f;
  p.rot[kLUpperArm] = {0.7f * std::sin(ph), -0.15f, 0.0f};
  p.rot[kLForearm] = {-1.4f, 0.0f, 0.0f};
  p.rot[kRUpperArm].x += -0.3f * std::sin(ph);
  return p;
}

Pose Fire(float t) {
  Pose p = Ready();
  // The shot at the start of the clip: a quick kick that settles.
  const float kick = t < 0.1f ? t / 0.1f : std::exp(-(t - 0.1f) * 9.0f);
  Aim(p, kick);
  p.rot[kLThigh] = {-0.22f, -0.08f, 0.0f};
  p.rot[kLCalf] = {0.15f, 0.0f, 0.0f};
  p.rot[kRThigh] = {0.18f, 0.1f, 0.0f};
  p.rot[kRCalf] = {0.12f, 0.0f, 0.0f};
  p.rot[kRFoot] = {-0.15f, 0.0f, 0.0f};
  p.rot[kChest].z += -0.12f;
  return p;
}

Pose Throw(float t) {
  Pose ready = Ready();
  Pose wind = Ready();
  wind.rot[kRUpperArm] = {2.5f, 0.35f, 0.0f};
  wind.rot[kRForearm] = {-1.1f, 0.0f, 0.0f};
  wind.rot[kLUpperArm] = {-1.1f, -0.2f, 0.0f};
  wind.rot[kLForearm] = {-0.4f, 0.0f, 0.0f};
  wind.rot[kSpine].x = -0.18f;
  wind.rot[kChest] = {-0.12f, 0.0f, 0.3f};
  wind.rot[kLThigh] = {-0.35f, -0.06f, 0.0f};
  wind.rot[kLCalf].x = 0.2f;
  wind.rot[kRThigh].x = 0.2f;
  Pose release = wind;
  release.rot[kRUpperArm] = {-1.6f, 0.1f, 0.0f};
  release.rot[kRForearm] = {-0.1f, 0.0f, 0.0f};
  release.rot[kLUpperArm] = {0.4f, -0.3f, 0.0f};
  release.rot[kSpine].x = 0.2f;
  release.rot[kChest] = {0.2f, 0.0f, -0.3f};
  release.rot[kRCalf].x = 0.5f;
  Pose follow = release;
  follow.rot[kRUpperArm] = {-0.8f, 0.1f, 0.0f};
  follow.rot[kSpine].x = 0.25f;
  return Keys({{0.0f, ready}, {0.35f, wind}, {0.5f, release}, {0.65f, follow}, {1.0f, ready}}, t);
}

Pose Use(float t) {
  Pose ready = Ready();
  Pose reach = Ready();
  reach.rot[kRUpperArm] = {-1.05f, 0.1f, 0.0f};
  reach.rot[kRForearm] = {-0.25f, 0.0f, 0.0f};
  reach.rot[kRHand].x = -0.6f;
  reach.rot[kSpine].x = 0.2f;
  reach.rot[kHead].x = 0.3f;
  reach.rot[kLCalf].x = 0.25f;
  reach.rot[kLThigh].x = -0.2f;
  return Keys({{0.0f, ready}, {0.4f, reach}, {0.6f, reach}, {1.0f, ready}}, t);
}

// Hit in the chest, the knees give way and the body falls on its back.
Pose Death(float t, float h) {
  Pose stand = Ready();
  Pose hit = stand;
  hit.rot[kChest].x = -0.35f;
  hit.rot[kHead].x = -0.45f;
  hit.Side(kLUpperArm, 1, {0.3f, -0.7f, 0.0f}).Side(kLUpperArm + kMirror, -1, {0.3f, -0.5f, 0.0f});
  hit.rot[kLThigh].x = -0.25f;
  hit.rot[kRThigh].x = -0.25f;
  hit.rot[kLCalf].x = 0.45f;
  hit.rot[kRCalf].x = 0.45f;
  hit.root = {0.0f, 0.02f * h, -0.04f * h};
  Pose kneel = hit;
  kneel.rot[kRoot].x = -0.5f;
  kneel.rot[kLThigh].x = -0.9f;
  kneel.rot[kRThigh].x = -0.7f;
  kneel.rot[kLCalf].x = 1.5f;
  kneel.rot[kRCalf].x = 1.3f;
  kneel.rot[kLFoot].x = -0.4f;
  kneel.root = {0.0f, 0.1f * h, -0.24f * h};
  Pose down = kneel;
  const float rootZ = 0.52f * h;  // the root lies on the pelvis' depth
  down.rot[kRoot].x = -kPi / 2;
  down.rot[kChest].x = -0.05f;
  down.rot[kHead].x = 0.1f;
  down.rot[kHead].z = 0.4f;
  down.rot[kLThigh].x = -0.15f;
  down.rot[kRThigh] = {-0.35f, 0.2f, 0.0f};
  down.rot[kLCalf].x = 0.25f;
  down.rot[kRCalf].x = 0.6f;
  down.rot[kLFoot].x = 0.2f;
  down.rot[kRFoot].x = 0.2f;
  down.rot[kLUpperArm] = {0.15f, -1.1f, 0.0f};
  down.rot[kRUpperArm] = {0.1f, 0.95f, 0.0f};
  down.rot[kRForearm] = {-0.3f, 0.0f, 0.0f};
  down.rot[kRHand] = {0.0f, 0.0f, 0.0f};
  down.rot[kLForearm] = {-0.2f, 0.0f, 0.0f};
  down.root = {0.0f, 0.18f * h, -(rootZ - 0.085f * h)};
  Pose bounce = down;
  bounce.rot[kRoot].x = -kPi / 2 + 0.12f;
  bounce.root.z += 0.02f * h;
  return Keys({{0.0f, stand}, {0.15f, hit}, {0.45f, kneel}, {0.72f, down}, {0.82f, bounce}, {0.92f, down}}, t);
}

Pose PoseAt(const Rig& rig, Motion m, float t) {
  const float h = rig.build.height;
  switch (m) {
    case Motion::Stand: return Stand(t, h);
    case Motion::Walk: return Walk(t, h, false);
    case Motion::WalkFire: return Walk(t, h, true);
    case Motion::Run: return Run(t, h);
    case Motion::Fire: return Fire(t);
    case Motion::Throw: return Throw(t);
    case Motion::Use: return Use(t);
    case Motion::Death: return Death(t, h);
  }
  return Ready();
}

}  // namespace

Clip MakeClip(const Rig& rig, Motion motion, const std::string& name, int frames) {
  Clip clip;
  clip.name = name;
  const bool once = motion == Motion::Death;
  for (int f = 0; f < frames; ++f) {
    const float t = once ? static_cast<float>(f) / static_cast<float>(std::max(1, frames - 1))
                         : static_cast<float>(f) / static_cast<float>(frames);
    const Pose p = PoseAt(rig, motion, t);
    Frame frame = rig.bind;
    for (int b = 0; b < kBoneCount; ++b) frame[b].rotation = p.rot[b];
    frame[kRoot].position += p.root;
    clip.frames.push_back(std::move(frame));
  }
  return clip;
}

}  // namespace gamedata::smd
