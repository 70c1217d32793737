// Places of the walk grid round closed solids: nothing stands where a solid
// stands on the floor, however tall it is, and a floor under a raised deck
// keeps its places.
#include <gtest/gtest.h>

#include "../../support/level_solids.h"
#include "platform/geom/walk_grid.h"

namespace {

TEST(WalkGrid, NoPlaceWhereASolidStandsOnTheFloor) {
  platform::LevelMesh mesh;
  test_support::Floor(mesh, -1000, 1000);
  test_support::Box(mesh, {-220, 0, -220}, {-80, 100, -80});   // a crate
  test_support::Box(mesh, {485, 0, -1000}, {540, 450, 1000});  // a wall across the floor, taller than headroom
  test_support::Box(mesh, {-700, 250, 200}, {-300, 270, 700});  // a deck with room beneath
  const platform::WalkGrid grid(mesh, 50);
  // Points at the centres of the grid's cells (the floor starts at -1000).
  struct Case {
    const char* where;
    glm::vec3 at;
    bool place, roomy;
  } cases[] = {
      {"under the crate", {-125, 1, -125}, false, false},
      {"inside the wall", {525, 1, 25}, false, false},
      {"under the deck", {-475, 1, 425}, true, true},
      {"on the open floor", {-575, 1, -575}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const int k = grid.PlaceAt(c.at);
    EXPECT_EQ(k >= 0, c.place);
    if (k >= 0) {
      EXPECT_EQ(grid.Roomy(k), c.roomy);
    }
  }
}

}  // namespace
