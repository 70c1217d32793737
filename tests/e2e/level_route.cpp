// Play-through support: script points, walk plans and their input lines.
#include "level_route.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/files.h"
#include "base/fields.h"

namespace e2e {

namespace {

constexpr double kPixelsPerDegree = 6.0;  // the hero turns a degree for six pixels of mouse motion
constexpr int kMaxStep = 240;              // pixels of motion in one frame
constexpr long kSettle = 40;               // frames for the hero to come to a stand

}  // namespace

std::vector<LevelPoint> ReadLevelPoints(const std::filesystem::path& file) {
  std::vector<LevelPoint> points;
  int n = 0;
  for (const std::string& line : platform::ReadTextLines(file.string())) {
    LevelPoint p;
    p.number = ++n;
    p.at = {GetFieldFloat(line, 2), GetFieldFloat(line, 3), GetFieldFloat(line, 4)};
    p.radius = GetFieldFloat(line, 6);
    p.action = GetField(line, 8);
    points.push_back(p);
  }
  return points;
}

const LevelPoint* FindPoint(const std::vector<LevelPoint>& points, const std::string& verb) {
  for (const LevelPoint& p : points)
    if (p.action.rfind(verb + ">", 0) == 0) return &p;
  return nullptr;
}

void WalkScript::WalkTo(glm::vec3 from, glm::vec3 to) {
  glm::vec3 d(to.x - from.x, 0, to.z - from.z);
  const double length = glm::length(d);
  if (length < 20) return;
  d /= static_cast<float>(length);
  // A positive turn carries +X toward +Z.
  const glm::vec3 h = glm::normalize(glm::vec3(heading_.x, 0, heading_.z));
  const double degrees = std::atan2(h.x * d.z - h.z * d.x, h.x * d.x + h.z * d.z) * 180.0 / M_PI;
  long pixels = std::lround(degrees * kPixelsPerDegree);
  while (pixels != 0) {
    const long step = std::clamp<long>(pixels, -kMaxStep, kMaxStep);
    Add("move " + std::to_string(step) + " 0");
    ++frame_;
    pixels -= step;
  }
  heading_ = d;
  frame_ += 2;
  const long frames = std::max<long>(1, std::lround((length - rate_.Offset) / rate_.PerFrame));
  Hold("w", frames);
  frame_ += kSettle;
}

void WalkScript::Hold(const std::string& ch, long frames) {
  Add("char " + ch);
  frame_ += frames;
  Add("charup " + ch);
  ++frame_;
}

std::vector<glm::vec3> PlanLegs(const WalkGrid& grid, glm::vec3 from, glm::vec3 target) {
  // Looked up a step above the floor: on a ramp the middle of the hero's
  // place can lie a little higher than where he stands.
  const glm::vec3 above = from + glm::vec3(0, kStepHeight, 0);
  const int start = grid.PlaceAt(above);
  const std::vector<bool> reach = grid.ReachableFrom(above);
  // The open place nearest under the target.
  int goal = -1;
  float best = std::numeric_limits<float>::max();
  for (int k = 0; k < grid.PlaceCount(); ++k) {
    if (!reach[static_cast<size_t>(k)] || !grid.Open(k)) continue;
    const glm::vec3 p = grid.PlacePoint(k);
    const float d = std::hypot(p.x - target.x, p.z - target.z) + std::abs(p.y - target.y);
    if (d < best) best = d, goal = k;
  }
  std::vector<glm::vec3> legs = grid.Legs(grid.Route(start, goal));
  if (!legs.empty()) legs.front() = from;
  return legs;
}

}  // namespace e2e
