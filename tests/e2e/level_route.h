// Support for headless play-throughs: a level's script points, a walk over
// its floor planned on the walkable places, and the walk as an input script
// of mouse turns and the W key. Nothing is moved by the test: the hero goes
// where the keys and the mouse take him.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "level_read.h"

namespace e2e {

struct LevelPoint {
  int number = 0;
  glm::vec3 at{0.0f};
  float radius = 0;
  std::string action;
};

// The points of a level script file, in file order.
std::vector<LevelPoint> ReadLevelPoints(const std::filesystem::path& file);
// The first point whose action starts with verb + ">".
const LevelPoint* FindPoint(const std::vector<LevelPoint>& points, const std::string& verb);

// Distance walked when W is held for n frames and then let go, until the
// hero stands again: about Offset + PerFrame * n (measured in the game).
struct WalkRate {
  double Offset = 0;
  double PerFrame = 0;
};

// Builds input lines: turns with mouse motion (6 pixels a degree), walks with
// W, waits for the hero to stand before each turn.
class WalkScript {
 public:
  WalkScript(long firstFrame, glm::vec3 heading, WalkRate rate) : frame_(firstFrame), heading_(heading), rate_(rate) {}
  // Turn toward the target and walk the straight line to it.
  void WalkTo(glm::vec3 from, glm::vec3 to);
  // Where the hero looks now (as the game reports it).
  void SetHeading(glm::vec3 look) { heading_ = look; }
  void Wait(long frames) { frame_ += frames; }
  // Holds a character key for some frames.
  void Hold(const std::string& ch, long frames);
  void Add(const std::string& line) { lines_.push_back(std::to_string(frame_) + " " + line); }
  long Frame() const { return frame_; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  long frame_;
  glm::vec3 heading_;
  WalkRate rate_;
  std::vector<std::string> lines_;
};

// Legs (floor points) of a walk from a place to a point: the route over the
// grid to the place nearest the target that the hero can stand on.
std::vector<glm::vec3> PlanLegs(const WalkGrid& grid, glm::vec3 from, glm::vec3 target);

}  // namespace e2e
