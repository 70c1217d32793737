// The level check's rules over a loaded level.
#include "level_check.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include <glm/geometric.hpp>

#include "commands/commands.h"
#include "scripts/script_points.h"
#include "base/fields.h"

namespace {

std::string Where(glm::vec3 p) {
  char text[64];
  // Rounds each coordinate to whole units, e.g. (12.4, -0.6, 300) gives "12,-1,300".
  std::snprintf(text, sizeof text, "%.0f,%.0f,%.0f", p.x, p.y, p.z);
  return text;
}


// Any verb outside this list is reported as a problem.
bool KnownVerb(const std::string& verb) {
  for (const char* v : {"GameStart", "GameKey", "GameEnd", "МИНАЛОВУШКА", "АПТЕЧКА", "БАКСЫ", "ПАТРОНЫ", "МАГАЗИН",
                        "БОНУС", "БОТ"})
    if (verb == v) return true;
  return false;
}

// What the hero must be able to walk to.
bool MustReach(const std::string& verb) {
  // GameStart, МИНАЛОВУШКА and БОТ points are not required to be reachable.
  for (const char* v : {"GameKey", "GameEnd", "АПТЕЧКА", "БАКСЫ", "ПАТРОНЫ", "МАГАЗИН", "БОНУС"})
    if (verb == v) return true;
  return false;
}

// Whether some reachable place puts the hero's body inside the point's radius.
bool Reachable(const WalkGrid& grid, const std::vector<bool>& reach, const CheckedPoint& p) {
  // Scans every place; reach must hold one flag per place, as ReachableFrom gives. The body point
  // is kBodyHeight above the floor, e.g. a place at y 0 under a point at y 100 is at distance 0.
  for (int k = 0; k < grid.PlaceCount(); ++k) {
    if (!reach[static_cast<size_t>(k)]) continue;
    const glm::vec3 body = grid.PlacePoint(k) + glm::vec3(0, kBodyHeight, 0);
    if (glm::length(body - p.at) <= p.radius) return true;
  }
  return false;
}

}  // namespace

LevelReport CheckLevel(const LevelMesh& mesh, const std::vector<CheckedPoint>& points, const std::string& script,
                       float cell) {
  auto Name = [&](const CheckedPoint& p) { return script + " line " + std::to_string(p.number) + " «" + p.action + "»"; };
  LevelReport r;
  const WalkGrid grid(mesh, cell);
  const CheckedPoint* start = nullptr;
  int keys = 0, exits = 0;
  // The start must be known before the reachability pass below, so this first pass only finds it
  // and counts.
  for (const CheckedPoint& p : points) {
    const std::string verb = ActionVerb(p.action);
    if (verb == "GameStart") {
      if (start)
        r.warnings.push_back(Name(p) + ": a second start point (the first is line " + std::to_string(start->number) +
                             "); the game starts the hero at the later one");
      // Keeps a pointer into points, which must outlive this function's use of it.
      start = &p;  // the later one wins, as in the game
    }
    if (verb == "GameKey") ++keys;
    if (verb == "GameEnd") ++exits;
  }
  r.facts.push_back(std::to_string(points.size()) + " points, " + std::to_string(keys) + " keys");
  if (!start) r.problems.push_back("no start point («GameStart>1>»)");
  else r.facts.push_back("start point " + Where(start->at));
  if (exits == 0) r.problems.push_back("no exit («GameEnd>...>»)");
  // Missing keys only warn: the level can still be finished.
  if (keys == 0) r.warnings.push_back("no keys («GameKey>*>»): the exit is open from the start");

  std::vector<bool> reach;
  if (start) {
    // With no start, reach stays empty and the reach check below is skipped by its start guard.
    reach = grid.ReachableFrom(start->at);
    if (grid.PlaceAt(start->at) < 0) r.problems.push_back("the start point " + Where(start->at) + " has no floor to stand on");
  }
  for (const CheckedPoint& p : points) {
    const std::string verb = ActionVerb(p.action);
    if (!KnownVerb(verb)) r.problems.push_back(Name(p) + ": unknown action «" + verb + "»");
    if (verb == "МИНАЛОВУШКА") {
      try {
        // The parsed vector is discarded; only whether parsing throws matters.
        GetFieldVector(p.action, 2, '>');
      } catch (const std::exception& e) {
        r.problems.push_back(Name(p) + ": the mine's blast point is not x;y;z;w; (" + e.what() + ")");
      }
    }
    if (verb == "GameEnd" && ExitLevel(ActionArgument(p.action)).empty())
      r.problems.push_back(Name(p) + ": the exit leads to no level of the asset list (EVEL1..EVEL9 or a level name "
                                     "such as LEVEL2)");
    if (verb == "БОТ" && !BotKindValid(p.action)) r.problems.push_back(Name(p) + ": bot kind out of 0 to 10");
    if (!p.modelFound) r.problems.push_back(Name(p) + ": marker model " + p.model + " not found");
    // The floor check runs only for points not inside a wall, so a point gets at most one of these
    // two problems.
    if (InsideSolid(mesh, p.at)) r.problems.push_back(Name(p) + " at " + Where(p.at) + " stands inside a wall");
    else if (!FloorBelow(mesh, p.at, 400)) r.problems.push_back(Name(p) + " at " + Where(p.at) + " has no floor under it");
    if (start && MustReach(verb) && !Reachable(grid, reach, p))
      r.problems.push_back(Name(p) + " at " + Where(p.at) + " cannot be reached on foot from the start");
  }
  return r;
}
