// Poses of the generated characters: heights, the dying fall, the weapon
// hand's aim, and preview pictures of every character for a human to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <glm/geometric.hpp>

#include "gamedata.h"
#include "smd_cast.h"
#include "smd_preview.h"

namespace {

using namespace gamedata;
using namespace gamedata::smd;

// The lowest and highest Z of a shape. Both start inverted so that the first position sets both of
// them.
struct Extent {
  float minZ = 1e9f, maxZ = -1e9f;
};

Extent ExtentOf(const Shape& s) {
  Extent e;
  for (const auto& p : s.positions) {
    e.minZ = std::min(e.minZ, p.z);
    e.maxZ = std::max(e.maxZ, p.z);
  }
  return e;
}

// Builds the member's rig and a clip of `frames` frames, then returns frame `at`. Using .at throws
// when the index is past the end.
Frame FrameOf(const CastMember& m, Motion motion, int frames, int at) {
  const Rig rig = MakeRig(m.build);
  return MakeClip(rig, motion, "x", frames).frames.at(static_cast<size_t>(at));
}

// For a height of 180, the feet must lie within ±5.4 of Z = 0 and the top between 165.6 and 194.4.
// Frame 29 is the last frame of the 30-frame death; in it the body must stay above -9 and end
// below 63.
TEST(CharacterPoses, EveryoneStandsOnTheFloorAtTheirHeightAndLiesLowWhenDead) {
  for (const CastMember& m : Cast()) {
    SCOPED_TRACE(m.mesh);
    const Model model = MakeModel(m);
    const Extent stand = ExtentOf(PosedShape(model, model.bind, nullptr));
    const float h = m.build.height;
    EXPECT_NEAR(stand.minZ, 0.0f, 0.03f * h);
    EXPECT_NEAR(stand.maxZ, h, 0.08f * h);  // hats and helmets may stand a little higher
    const Extent dead = ExtentOf(PosedShape(model, FrameOf(m, Motion::Death, 30, 29), nullptr));
    EXPECT_GT(dead.minZ, -0.05f * h) << "sinks into the floor";
    EXPECT_LT(dead.maxZ, 0.35f * h) << "still upright at the end of the death";
  }
}

// Uses Cast()[0], frame 5 of 10-frame clips. The hand's -Z axis goes through the hand matrix with
// w = 0, so the translation drops out. A Y value below -0.75 keeps the barrel within about 41
// degrees of -Y.
TEST(CharacterPoses, WeaponHandAimsForwardWhileFiring) {
  // The weapon lies along the hand's -Z axis; the body faces -Y.
  for (Motion motion : {Motion::Fire, Motion::Stand, Motion::Walk}) {
    const CastMember& hero = Cast()[0];
    const Rig rig = MakeRig(hero.build);
    const Frame f = MakeClip(rig, motion, "x", 10).frames[5];
    const glm::mat4 hand = GlobalMatrices(rig.bones, f)[kRHand];
    const glm::vec3 barrel = glm::normalize(glm::vec3(hand * glm::vec4(0, 0, -1, 0)));
    EXPECT_LT(barrel.y, -0.75f) << "motion " << static_cast<int>(motion);
  }
}

// Uses Cast()[3]. Comparing the first frame with the last checks the step across the loop seam.
// The root must keep its bind X and Y in every frame, so only its Z can move.
TEST(CharacterPoses, LoopsCloseAndWalkingStaysInPlace) {
  const CastMember& bot = Cast()[3];
  const Rig rig = MakeRig(bot.build);
  for (Motion motion : {Motion::Stand, Motion::Walk, Motion::Run, Motion::Fire}) {
    const Clip c = MakeClip(rig, motion, "x", 20);
    const Frame& first = c.frames.front();
    const Frame& last = c.frames.back();
    for (size_t b = 0; b < first.size(); ++b) {
      // One frame step from the end back to the start is small.
      EXPECT_LT(glm::length(first[b].rotation - last[b].rotation), 0.45f) << rig.bones[b].name;
    }
    for (const Frame& f : c.frames) {
      EXPECT_FLOAT_EQ(f[kRoot].position.x, rig.bind[kRoot].position.x);
      EXPECT_FLOAT_EQ(f[kRoot].position.y, rig.bind[kRoot].position.y);
    }
  }
}

// Front and side views of the bind pose and of walking, firing and dying,
// written beside the build for a look (not compared with anything).
TEST(CharacterPoses, PreviewPictures) {
  // GAME_BINARY_DIR here is the macro fixed at build time, not the environment variable.
  const std::filesystem::path dir = std::filesystem::path(GAME_BINARY_DIR) / "previews";
  std::filesystem::create_directories(dir);
  // Pairs of motion and frame index. Death clips are made 30 frames long below, so index 29 is
  // their last frame; the other motions get 20 frames.
  const std::vector<std::pair<Motion, int>> poses = {
      {Motion::Stand, 0}, {Motion::Walk, 5}, {Motion::Fire, 2}, {Motion::Throw, 7}, {Motion::Death, 12}, {Motion::Death, 29}};
  // The eight corners of a box 4 wide on X and 6 deep on Y that runs from +4 to -26 on Z, so the
  // gun reaches along the hand's -Z.
  const std::vector<glm::vec3> gun = {{-2, -8, 4}, {2, -8, 4}, {2, -8, -26}, {-2, -8, -26},
                                      {-2, -2, 4}, {2, -2, 4}, {2, -2, -26}, {-2, -2, -26}};
  // Twelve triangles over those corners, two for each face of the box.
  const std::vector<std::uint32_t> box = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                          3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 2, 6, 1, 6, 5};
  Output out{dir};
  for (size_t i = 0; i < Cast().size(); ++i) {
    const CastMember& m = Cast()[i];
    const Model model = MakeModel(m);
    const Image skin = PaintSkin(m.palette, 1);
    // One column 200 pixels wide per pose, with the front view in the top 200 rows and the side
    // view in the bottom 200.
    Image pic(200 * static_cast<int>(poses.size()), 400, {235, 235, 240, 255});
    const Rig rig = MakeRig(m.build);
    for (size_t k = 0; k < poses.size(); ++k) {
      const Frame f = MakeClip(rig, poses[k].first, "x", poses[k].first == Motion::Death ? 30 : 20).frames[poses[k].second];
      std::vector<Shape> shapes = {PosedShape(model, f, &skin),
                                   AttachedShape(model, f, kRHand, gun, box, {40, 40, 40, 255})};
      Image half(200, 200, {235, 235, 240, 255});
      DrawShapes(half, shapes, View::Front, 100, m.build.height * 1.1f);
      pic.Paste(half, 200 * static_cast<int>(k), 0, 200, 200);
      Image side(200, 200, {225, 230, 235, 255});
      DrawShapes(side, shapes, View::Side, 100, m.build.height * 1.1f);
      pic.Paste(side, 200 * static_cast<int>(k), 200, 200, 200);
    }
    WritePicture(out, "cast" + std::to_string(i) + ".png", pic);
    WritePicture(out, "skin" + std::to_string(i) + ".png", skin);
  }
}

}  // namespace
