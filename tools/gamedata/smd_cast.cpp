// The cast table. Kind 1 is the low-polygon body that far-away bots of every
// kind borrow; kind 2's mesh is a third of the usual size because the game
// draws it three times larger; the boss is the big one.
#include "smd_cast.h"

namespace gamedata::smd {

namespace {

// Every bot kind gets these four clips; the number is each clip's frame count, and the file name
// gives the clip its name.
std::vector<ClipSpec> BotClips() {
  return {{"Walk_Stop.smd", Motion::Stand, 30},
          {"Fire.smd", Motion::Fire, 10},
          {"Walk.smd", Motion::Walk, 20},
          {"Death01.smd", Motion::Death, 30}};
}

// Only the hero gets these eight clips, which add running, throwing, using and firing while
// walking.
std::vector<ClipSpec> HeroClips() {
  return {{"Stand.smd", Motion::Stand, 30},        {"run.smd", Motion::Run, 14},
          {"walk.smd", Motion::Walk, 20},          {"Death01.smd", Motion::Death, 30},
          {"Fire.smd", Motion::Fire, 10},          {"Granate002.SMD", Motion::Throw, 20},
          {"Use2.smd", Motion::Use, 12},           {"Walk_Fire.smd", Motion::WalkFire, 20}};
}

// Index k is kind k. Builds and palettes use C++20 designated initialisers, which must follow the
// field order of Build and Palette; fields left out keep their initial values.
std::vector<CastMember> MakeCast() {
  std::vector<CastMember> c(12);

  CastMember& hero = c[0];
  hero.folder = "Hero";
  hero.mesh = "7773.smd";
  hero.skin = "7773.jpg";
  // The hero sets only height; every other proportion keeps its initial value.
  hero.build.height = 188;
  hero.palette = {.skin = {222, 176, 140, 255}, .hair = {70, 45, 25, 255}, .shirt = {110, 70, 40, 255},
                  .trim = {210, 200, 170, 255}, .pants = {50, 70, 110, 255}, .boots = {45, 35, 30, 255},
                  .gear = {80, 60, 40, 255}, .metal = {150, 150, 160, 255}, .eyes = {60, 90, 60, 255},
                  .pattern = Pattern::Coat, .longSleeves = true};
  hero.clips = HeroClips();

  CastMember& low = c[1];
  low.folder = "LowPoly";
  low.mesh = "stafaz.smd";
  low.skin = "1.jpg";
  low.build = {.height = 186, .shoulders = 0.12f, .chest = 0.1f, .depth = 0.06f, .limbs = 0.95f};
  // Four sides also switches MakeBody to the small head and drops the nose.
  low.outfit.sides = 4;
  low.palette = {.skin = {200, 160, 120, 255}, .hair = {30, 30, 30, 255}, .shirt = {120, 130, 110, 255},
                 .trim = {80, 80, 60, 255}, .pants = {90, 95, 85, 255}, .boots = {40, 40, 40, 255},
                 .gear = {100, 100, 90, 255}};

  CastMember& pirate = c[2];
  pirate.folder = "Pirat";
  pirate.mesh = "пират.smd";
  pirate.skin = "2.jpg";
  // Height 63 is about a third of the 180 to 202 used by the ordinary kinds.
  pirate.build = {.height = 63, .shoulders = 0.135f, .chest = 0.115f, .belly = 1.1f, .limbs = 1.05f};
  pirate.outfit.brimmedHat = true;
  pirate.palette = {.skin = {205, 150, 110, 255}, .hair = {20, 20, 20, 255}, .shirt = {235, 235, 225, 255},
                    .trim = {180, 30, 30, 255}, .pants = {40, 35, 35, 255}, .boots = {60, 35, 20, 255},
                    .gear = {25, 25, 25, 255}, .pattern = Pattern::Stripes, .beard = true};

  CastMember& soldier = c[3];
  soldier.folder = "6Солдат";
  soldier.mesh = "6солдат.smd";
  soldier.skin = "3.jpg";
  soldier.build = {.height = 190, .shoulders = 0.135f, .chest = 0.115f, .depth = 0.07f, .limbs = 1.05f};
  soldier.outfit.helmet = true;
  soldier.outfit.backpack = true;
  soldier.palette = {.skin = {210, 165, 125, 255}, .hair = {60, 50, 30, 255}, .shirt = {85, 100, 60, 255},
                     .trim = {120, 110, 70, 255}, .pants = {80, 95, 55, 255}, .boots = {35, 30, 25, 255},
                     .gear = {70, 85, 50, 255}, .pattern = Pattern::Camo, .longSleeves = true, .gloves = true};

  CastMember& iron = c[4];
  iron.folder = "ЖелезРук";
  iron.mesh = "3киберРук.smd";
  iron.skin = "4.jpg";
  iron.build = {.height = 194, .shoulders = 0.14f, .chest = 0.115f, .limbs = 1.15f};
  // ironArms maps sleeve and arm onto the metal area, so the metal colour paints both arms.
  iron.outfit.ironArms = true;
  iron.outfit.shoulderPads = true;
  iron.palette = {.skin = {190, 150, 120, 255}, .hair = {150, 150, 150, 255}, .shirt = {40, 50, 90, 255},
                  .trim = {200, 200, 210, 255}, .pants = {30, 30, 45, 255}, .boots = {20, 20, 25, 255},
                  .gear = {120, 125, 140, 255}, .metal = {160, 165, 180, 255}, .pattern = Pattern::Plates};

  CastMember& captain = c[5];
  captain.folder = "капитан";
  captain.mesh = "1капитан.smd";
  captain.skin = "5.jpg";
  captain.build = {.height = 192, .shoulders = 0.13f, .chest = 0.11f, .belly = 1.08f};
  captain.outfit.brimmedHat = true;
  captain.palette = {.skin = {225, 180, 150, 255}, .hair = {200, 200, 200, 255}, .shirt = {25, 35, 75, 255},
                     .trim = {230, 190, 60, 255}, .pants = {25, 30, 60, 255}, .boots = {15, 15, 15, 255},
                     .gear = {20, 25, 55, 255}, .pattern = Pattern::Coat, .longSleeves = true, .gloves = true,
                     .beard = true};

  CastMember& boss = c[6];
  boss.folder = "Босс";
  boss.mesh = "8 Босс.smd";
  boss.skin = "6.jpg";
  // Height 275 against 180 to 202 for the others, with every width and the limb factor (1.35)
  // raised as well.
  boss.build = {.height = 275, .shoulders = 0.155f, .hips = 0.065f, .chest = 0.135f, .depth = 0.08f,
                .belly = 1.15f, .limbs = 1.35f, .head = 0.06f};
  boss.outfit.helmet = true;
  boss.outfit.shoulderPads = true;
  // rightArm 1.2 thickens only the right forearm and hand.
  boss.outfit.rightArm = 1.2f;
  boss.palette = {.skin = {170, 120, 100, 255}, .hair = {10, 10, 10, 255}, .shirt = {110, 20, 20, 255},
                  .trim = {230, 160, 30, 255}, .pants = {35, 25, 25, 255}, .boots = {15, 10, 10, 255},
                  .gear = {50, 45, 45, 255}, .metal = {120, 110, 110, 255}, .eyes = {200, 30, 20, 255},
                  .pattern = Pattern::Plates, .longSleeves = true, .gloves = true};

  CastMember& cyborg = c[7];
  cyborg.folder = "кибор";
  cyborg.mesh = "2кибер.smd";
  cyborg.skin = "7.jpg";
  cyborg.build = {.height = 196, .shoulders = 0.135f, .chest = 0.11f, .limbs = 1.1f};
  cyborg.outfit.visor = true;
  cyborg.outfit.ironArms = true;
  cyborg.palette = {.skin = {180, 180, 185, 255}, .hair = {90, 95, 100, 255}, .shirt = {130, 135, 145, 255},
                    .trim = {40, 220, 240, 255}, .pants = {70, 75, 85, 255}, .boots = {50, 50, 55, 255},
                    .gear = {90, 95, 100, 255}, .metal = {40, 200, 230, 255}, .pattern = Pattern::Plates};

  CastMember& loi = c[8];
  loi.folder = "лои";
  loi.mesh = "7лои.smd";
  loi.skin = "8.jpg";
  // Only kinds 8 and 11 set legs.
  loi.build = {.height = 202, .shoulders = 0.12f, .chest = 0.095f, .depth = 0.055f, .limbs = 0.85f, .legs = 1.07f};
  loi.palette = {.skin = {200, 150, 115, 255}, .hair = {230, 200, 90, 255}, .shirt = {230, 110, 20, 255},
                 .trim = {240, 240, 240, 255}, .pants = {230, 110, 20, 255}, .boots = {240, 240, 240, 255},
                 .gear = {200, 90, 20, 255}, .pattern = Pattern::Plain, .longSleeves = true};

  CastMember& pirate2 = c[9];
  pirate2.folder = "пират";
  pirate2.mesh = "5 пират.smd";
  pirate2.skin = "9.jpg";
  pirate2.build = {.height = 184, .shoulders = 0.14f, .chest = 0.12f, .depth = 0.075f, .belly = 1.25f,
                   .limbs = 1.1f};
  pirate2.palette = {.skin = {215, 160, 120, 255}, .hair = {120, 40, 20, 255}, .shirt = {110, 70, 35, 255},
                     .trim = {210, 200, 150, 255}, .pants = {150, 130, 100, 255}, .boots = {50, 30, 20, 255},
                     .gear = {160, 20, 30, 255}, .pattern = Pattern::Coat, .beard = true, .bandana = true};

  CastMember& righty = c[10];
  righty.folder = "праврук!!";
  righty.mesh = "9 праврук.smd";
  righty.skin = "10.jpg";
  // The only member that sets prefix.
  righty.build = {.prefix = "Bip02", .height = 190, .shoulders = 0.135f, .chest = 0.115f};
  // 1.9 multiplies the right forearm and hand half sizes, making them almost twice as thick as the
  // left.
  righty.outfit.rightArm = 1.9f;
  righty.palette = {.skin = {200, 155, 120, 255}, .hair = {240, 210, 40, 255}, .shirt = {230, 200, 30, 255},
                    .trim = {20, 20, 20, 255}, .pants = {25, 25, 25, 255}, .boots = {230, 200, 30, 255},
                    .gear = {20, 20, 20, 255}, .pattern = Pattern::Stripes, .gloves = true};

  CastMember& vamp = c[11];
  vamp.folder = "Вампирка!!";
  vamp.mesh = "4вамп.smd";
  vamp.skin = "11.jpg";
  vamp.build = {.height = 180, .shoulders = 0.115f, .hips = 0.06f, .chest = 0.095f, .depth = 0.06f,
                .belly = 0.85f, .limbs = 0.85f, .head = 0.066f, .legs = 1.05f};
  // The only member with the two-sided cloth behind the back.
  vamp.outfit.cape = true;
  vamp.palette = {.skin = {235, 225, 225, 255}, .hair = {15, 10, 20, 255}, .shirt = {60, 10, 30, 255},
                  .trim = {180, 20, 40, 255}, .pants = {25, 15, 25, 255}, .boots = {20, 10, 15, 255},
                  .gear = {150, 10, 30, 255}, .eyes = {200, 20, 30, 255}, .pattern = Pattern::Plain,
                  .longSleeves = true, .longHair = true};

  // This runs after every entry above, so clips set on a bot earlier would be replaced, while the
  // hero keeps HeroClips. Kinds 3 to 11 are stored inside out; the hero and kinds 1 and 2 are not.
  for (int k = 1; k < 12; ++k) {
    c[static_cast<size_t>(k)].clips = BotClips();
    c[static_cast<size_t>(k)].insideOut = k >= 3;
  }
  return c;
}

}  // namespace

// A function-local static is built on the first call, C++ guarantees a single initialisation
// across threads, and the reference stays valid for the rest of the program.
const std::vector<CastMember>& Cast() {
  static const std::vector<CastMember> cast = MakeCast();
  return cast;
}

// The skin picture's file name doubles as the material every triangle names. Inside-out members
// are flipped only after MakeBody has oriented every triangle away from its piece's inside.
Model MakeModel(const CastMember& member) {
  Model m = MakeBody(MakeRig(member.build), member.outfit, member.skin);
  if (member.insideOut) TurnInsideOut(m);
  return m;
}

}  // namespace gamedata::smd
