// The three demo levels. Heights: ground 0, walls 400-600, upper floors 320
// (reached by ramps); the hero's first random place (0..1000 on X and Z) lies
// on open ground in every level.
#include "level_plans.h"

namespace gamedata {

namespace {

// These are parallel arrays indexed by LevelMat. Begin prefixes the names with "L" and the level
// number (giving "L2Wall"), and LevelTexture turns the second array into "l2wall.jpg".
const char* kMatNames[kLevelMatCount] = {"Ground", "Floor", "Wall", "Crate", "Metal", "Deck"};
const char* kTexNames[kLevelMatCount] = {"ground", "floor", "wall", "crate", "metal", "deck"};

// Deck slabs span kUp - 20 to kUp, and ramps and script points on upper floors use this same
// height.
constexpr float kUp = 320;  // upper floor height
// Add adds this to y, so a key placed on a deck at kUp ends up at y = 360.
constexpr float kLift = 40;  // script points float this far above the floor

const std::string kInv = "models\\Инвентарь\\";

// Each level gets its own six materials. Ground repeats its texture every 400 units and the other
// materials every 256.
LevelPlan Begin(int n, std::vector<glm::vec3> colours) {
  LevelPlan plan;
  plan.number = n;
  std::vector<LevelMaterial> mats;
  for (int m = 0; m < kLevelMatCount; ++m)
    mats.push_back({"L" + std::to_string(n) + kMatNames[m], LevelTexture(n, m), m == kGround ? 400.0f : 256.0f});
  // The builder is replaced as a whole, so its bucket list is sized for these six materials,
  // giving twelve buckets.
  plan.geometry = LevelBuilder(std::move(mats));
  plan.colours = std::move(colours);
  return plan;
}

// Points holds a reference to plan.points, so it must not outlive the plan. The helpers append one
// ScriptPoint each; Add's argument order (recharge, size, radius) is rearranged into the struct's
// order (size, radius, recharge).
struct Points {
  std::vector<ScriptPoint>& list;
  void Add(float x, float y, float z, std::string action, std::string model, float recharge = 10, float size = 6,
           float radius = 200) {
    list.push_back({{x, y + kLift, z}, size, radius, recharge, std::move(action), kInv + model});
  }
  void Start(float x, float y, float z) { Add(x, y, z, "GameStart>1>", "GameStart\\GameStart.3DS", 1); }
  void Key(float x, float y, float z) { Add(x, y, z, "GameKey>*>", "GameKey\\GameKey.3DS", 1, 8, 150); }
  // The action names the next level, so Exit(..., 2) gives "GameEnd>EVEL2>".
  void Exit(float x, float y, float z, int next) {
    Add(x, y, z, "GameEnd>EVEL" + std::to_string(next) + ">", "GameEnd\\GameEnd.3DS", 5, 10, 180);
  }
  void Med(float x, float y, float z) { Add(x, y, z, "АПТЕЧКА>15>", "аптека\\aptechka.3DS", 30); }
  void Cash(float x, float y, float z) { Add(x, y, z, "БАКСЫ>40>", "баксы\\баксы.3DS", 60); }
  void Ammo(float x, float y, float z) { Add(x, y, z, "ПАТРОНЫ>5>", "патроны\\shell_box.3DS", 30); }
  void Shop(float x, float y, float z) { Add(x, y, z, "МАГАЗИН>>", "МАГАЗИН\\МАГАЗИН.3DS", 3, 8, 150); }
  void Bonus(float x, float y, float z) { Add(x, y, z, "БОНУС>*>", "письмо\\письмо.3DS", 1); }
  // The action stops at "МИНАЛОВУШКА>". ScriptLines appends the centred position and ";0;>" for
  // points with blastHere.
  void Mine(float x, float y, float z) {
    // The blast goes off where the trap lies; the writer fills in the vector.
    Add(x, y, z, "МИНАЛОВУШКА>", "Бомба\\Model boom.3DS", 8, 6, 120);
    list.back().blastHere = true;
  }
  void Bot(float x, float y, float z, int kind) {
    // A recharge of 99999 is passed for bots, unlike any other point type.
    Add(x, y, z, "БОТ>" + std::to_string(kind) + ">", "БОТ\\БОТ.3DS", 99999, 6, 100);
  }
};

// A room: walls around [x0,x1] x [z0,z1], door centres per side.
void Room(LevelBuilder& g, float x0, float z0, float x1, float z1, float h, const std::vector<float>& north,
          const std::vector<float>& south, const std::vector<float>& west, const std::vector<float>& east) {
  // The X walls run t / 2 past each corner, while the Z walls stop t / 2 short of it. The X walls
  // therefore close the corners, and the Z walls meet their inner faces without overlapping.
  const float t = 40;
  g.WallX(z0, x0 - t / 2, x1 + t / 2, 0, h, t, north, kWall);
  g.WallX(z1, x0 - t / 2, x1 + t / 2, 0, h, t, south, kWall);
  g.WallZ(x0, z0 + t / 2, z1 - t / 2, 0, h, t, west, kWall);
  g.WallZ(x1, z0 + t / 2, z1 - t / 2, 0, h, t, east, kWall);
  // The floor covers the inside of the walls as an 8 × 8 grid at y = 2, so it doesn't lie in the
  // same plane as ground laid at 0.
  g.Ground(x0 + t / 2, z0 + t / 2, x1 - t / 2, z1 - t / 2, 2, 8, kFloor);
}

// An upper floor over [x0,x1] x [z0,z1] on pillars, its top at kUp.
void Deck(LevelBuilder& g, float x0, float z0, float x1, float z1, float pillarStep) {
  // The slab's bottom shows because it is the ceiling seen from below.
  g.Box({x0, kUp - 20, z0}, {x1, kUp, z1}, kDeck, true);
  // Pillars go every pillarStep from x0 + 60 while x ≤ x1 - 60, in two rows. For Harbour's deck
  // (2300..2880, step 380), x = 2360 and 2740, giving four 60 × 60 pillars up to the slab's
  // underside.
  for (float x = x0 + 60; x <= x1 - 60; x += pillarStep)
    for (float z : {z0 + 60, z1 - 60}) g.Box({x - 30, 0, z - 30}, {x + 30, kUp - 20, z + 30}, kMetal);
}

// The crate is a cube of side s centred on x, z with its base at y. Passing y = s of a lower crate
// stacks one crate on another.
void Crate(LevelBuilder& g, float x, float z, float s = 100, float y = 0) {
  g.Box({x - s / 2, y, z - s / 2}, {x + s / 2, y + s, z + s / 2}, kCrate);
}

void Pillar(LevelBuilder& g, float x, float z, float h = 400) { g.Box({x - 40, 0, z - 40}, {x + 40, h, z + 40}, kWall); }

// Level 1: a harbour. Two warehouses joined by a corridor, an upper floor in
// the east warehouse, a yard with a colonnade, and a beach into the sea.
LevelPlan Harbour() {
  LevelPlan plan = Begin(1, {{0.76f, 0.70f, 0.52f}, {0.55f, 0.50f, 0.45f}, {0.62f, 0.36f, 0.28f},
                             {0.62f, 0.46f, 0.26f}, {0.45f, 0.48f, 0.52f}, {0.50f, 0.42f, 0.34f}});
  plan.title = "Уровень 1: Гавань";
  plan.captions = {"Склады у моря", "Ключи спрятаны в складах", "Выход ждёт на берегу", "Осторожно: мины!"};
  LevelBuilder& g = plan.geometry;
  // 4400 × 3600 units in 20 × 20 cells.
  g.Ground(-1200, -1200, 3200, 2400, 0, 20, kGround);
  // The beach descends along Z from height 0 at z 2400 to -300 at z 3400, where the sea bed
  // continues. It has no bottom face.
  g.Ramp(-1200, 2400, 3200, 3400, 0, -300, false, kGround, false);  // the beach
  g.Ground(-1200, 3400, 3200, 5200, -300, 12, kGround);         // sea bed
  g.WallX(-1200, -1220, 3220, 0, 500, 40, {}, kWall);
  g.WallZ(-1200, -1200, 2400, 0, 500, 40, {}, kWall);
  g.WallZ(3200, -1200, 2400, 0, 500, 40, {}, kWall);
  // The sea stretch of the boundary walls starts at -300, so with h = 500 their tops are at 200.
  g.WallZ(-1200, 2400, 5200, -300, 500, 40, {}, kWall);
  g.WallZ(3200, 2400, 5200, -300, 500, 40, {}, kWall);
  g.WallX(5200, -1220, 3220, -300, 500, 40, {}, kWall);

  // West warehouse: a south door at x = -200 and an east door at z = -500. The east warehouse has
  // its west door at the same z.
  Room(g, -900, -900, 500, 300, 450, {}, {-200}, {}, {-500});   // west warehouse
  Room(g, 1500, -900, 2900, 300, 450, {}, {1800}, {-500}, {});  // east warehouse
  // Corridor walls at z = -650 and -350 line up exactly with the 300-wide doors centred on z =
  // -500, which join the two warehouses.
  g.WallX(-650, 500, 1500, 0, 400, 40, {}, kWall);              // corridor
  g.WallX(-350, 500, 1500, 0, 400, 40, {}, kWall);
  // The deck's edges match the east warehouse's inner wall faces: 2900 - 20 = 2880 and -900 + 20 =
  // -880.
  Deck(g, 2300, -880, 2880, 280, 380);                          // upper floor
  // The ramp rises along X from the floor at x 1500 to kUp at x 2300, the deck's west edge.
  g.Ramp(1500, -200, 2300, 50, 0, kUp, true, kDeck);
  for (float x : {0.f, 500.f, 1000.f, 1500.f, 2000.f, 2500.f}) Pillar(g, x, 1600);
  Crate(g, -600, -600);
  Crate(g, -480, -600);
  // Its span of -590..-490 bridges the two crates below, which span -650..-550 and -530..-430.
  Crate(g, -540, -600, 100, 100);
  Crate(g, 300, 100, 140);
  Crate(g, 1700, -800);
  Crate(g, 2700, 1000, 160);
  Crate(g, 2840, 1000, 120);
  Crate(g, -900, 1900, 200);

  Points p{plan.points};
  p.Start(400, 0, 800);
  p.Key(-600, 0, 0);
  p.Key(2600, kUp, -500);
  p.Key(2500, 0, 2000);
  // At z = 2900 the beach lies halfway down, at -150, so the exit sits 40 above the sand.
  p.Exit(1000, -150, 2900, 2);
  p.Med(-200, 0, -500);
  p.Med(2000, 0, 1200);
  p.Cash(1000, 0, -500);
  p.Cash(2700, kUp, 100);
  p.Ammo(-700, 0, 1200);
  p.Ammo(2100, 0, -700);
  p.Shop(200, 0, 1300);
  p.Mine(1250, 0, 1600);
  p.Bonus(-1000, 0, 2200);
  p.Bot(-300, 0, -300, 0);
  p.Bot(1900, 0, 200, 1);
  p.Bot(2600, kUp, -200, 2);
  p.Bot(800, 0, 2000, 0);
  p.Bot(2800, 0, 1800, 8);
  p.Bot(-900, 0, 800, 1);
  // The beach at z = 3100 is at -210, so after the lift this point is 50 above it.
  p.Bot(1800, -200, 3100, 4);
  // Each eye/target pair yields one preview frame. Captions are reused cyclically if there are
  // fewer of them than views.
  plan.views = {{{2600, 1400, 3800}, {1000, 0, 600}},
                {{-1100, 900, 1500}, {500, 0, -400}},
                {{1000, 700, 3600}, {1000, -100, 1800}},
                {{3000, 1300, -1100}, {1200, 0, 800}}};
  return plan;
}

// Level 2: a fortress. A great hall with a gallery, side rooms, a courtyard
// of crates and a gate in the north wall.
LevelPlan Fortress() {
  LevelPlan plan = Begin(2, {{0.42f, 0.52f, 0.30f}, {0.50f, 0.50f, 0.50f}, {0.60f, 0.58f, 0.54f},
                             {0.55f, 0.40f, 0.22f}, {0.40f, 0.40f, 0.44f}, {0.45f, 0.32f, 0.22f}});
  plan.title = "Уровень 2: Крепость";
  plan.captions = {"Большой зал и галерея", "Боковые покои", "Двор с ящиками"};
  LevelBuilder& g = plan.geometry;
  g.Ground(-1600, -1600, 2800, 2600, 0, 22, kGround);
  // The north gate at x = 600 is 400 wide and 420 tall, under a lintel up to 600. It lines up with
  // the great hall's north door.
  g.WallX(-1600, -1620, 2820, 0, 600, 40, {600}, kWall, 400, 420);
  g.WallX(2600, -1620, 2820, 0, 600, 40, {}, kWall);
  g.WallZ(-1600, -1600, 2600, 0, 600, 40, {}, kWall);
  g.WallZ(2800, -1600, 2600, 0, 600, 40, {}, kWall);
  // The gatehouse is a small walled yard from z -1900 to -1600 outside the gate. A key lies in it,
  // at (600, 0, -1750).
  g.WallX(-1900, 400, 800, 0, 600, 40, {}, kWall);  // gatehouse beyond the north gate
  g.WallZ(400, -1900, -1600, 0, 600, 40, {}, kWall);
  g.WallZ(800, -1900, -1600, 0, 600, 40, {}, kWall);
  g.Ground(400, -1900, 800, -1600, 0, 1, kFloor);

  Room(g, -200, -1200, 1400, 200, 600, {600}, {200, 1000}, {-500}, {-500});  // great hall
  // Gallery pillars at x = -120, 280, 680 and 1080, in two rows, for eight in all.
  Deck(g, -180, -1180, 1380, -800, 400);                                      // gallery
  // y0 > y1, so this ramp descends along Z, from the gallery edge at z -800 down to the floor at z
  // 20.
  g.Ramp(1000, -800, 1300, 20, kUp, 0, false, kDeck);
  for (float x : {100.f, 500.f, 900.f}) Pillar(g, x, -300, 600);
  Room(g, -1300, -1200, -500, 200, 450, {}, {-900}, {}, {-500});   // west room
  Room(g, 1700, -1200, 2500, 200, 450, {}, {2100}, {-500}, {});    // east room
  Crate(g, -1100, -1000);
  Crate(g, 2300, -1000, 120);
  // Six crates in a zigzag: x steps by 260 from -1200, and z alternates between 1500 and 1800.
  for (int i = 0; i < 6; ++i) Crate(g, -1200.0f + i * 260, 1500.0f + (i % 2) * 300, 120);
  Crate(g, 1800, 1600, 200);
  // The 120 crate stands on top of the 200 crate at the same spot.
  Crate(g, 1800, 1600, 120, 200);
  Crate(g, 2200, 2200, 160);
  for (float x : {-1000.f, 0.f, 1000.f, 2000.f}) Pillar(g, x, 900, 500);

  Points p{plan.points};
  p.Start(600, 0, 1200);
  p.Key(1200, kUp, -1000);
  p.Key(-1100, 0, -600);
  p.Key(600, 0, -1750);
  p.Exit(2400, 0, 2300, 3);
  p.Med(2300, 0, -600);
  p.Med(-800, 0, 2200);
  p.Cash(0, kUp, -950);
  p.Cash(200, 0, 0);
  p.Ammo(1900, 0, -300);
  p.Ammo(-1300, 0, 900);
  p.Shop(300, 0, 700);
  // Between the outer north wall (-1600) and the great hall's north wall (-1200), in front of the
  // gate.
  p.Mine(600, 0, -1350);
  p.Bonus(2100, 0, -1000);
  p.Bot(400, 0, -500, 2);
  p.Bot(800, kUp, -1000, 3);
  p.Bot(-900, 0, -300, 5);
  p.Bot(2100, 0, -500, 6);
  p.Bot(-600, 0, 2050, 4);
  p.Bot(1500, 0, 2200, 7);
  p.Bot(2500, 0, 700, 2);
  p.Bot(-1400, 0, -1400, 9);
  plan.views = {{{600, 1500, 3200}, {600, 0, 0}},
                {{-1500, 1000, 2400}, {0, 0, 0}},
                {{2700, 900, 2500}, {1000, 0, 1200}}};
  return plan;
}

// Level 3: a factory. Two towers joined by a bridge, a maze of workshop
// walls and rows of containers.
LevelPlan Factory() {
  LevelPlan plan = Begin(3, {{0.45f, 0.45f, 0.43f}, {0.40f, 0.42f, 0.45f}, {0.55f, 0.55f, 0.50f},
                             {0.30f, 0.45f, 0.60f}, {0.50f, 0.52f, 0.55f}, {0.52f, 0.45f, 0.30f}});
  plan.title = "Уровень 3: Завод";
  plan.captions = {"Две башни и мост", "Цеха-лабиринт", "Контейнеры", "Финал: вернуться к морю"};
  LevelBuilder& g = plan.geometry;
  // 4400 units square in 22 × 22 cells of 200.
  g.Ground(-1200, -1200, 3200, 3200, 0, 22, kGround);
  g.WallX(-1200, -1220, 3220, 0, 500, 40, {}, kWall);
  g.WallX(3200, -1220, 3220, 0, 500, 40, {}, kWall);
  g.WallZ(-1200, -1200, 3200, 0, 500, 40, {}, kWall);
  g.WallZ(3200, -1200, 3200, 0, 500, 40, {}, kWall);

  Deck(g, -700, -900, 100, -100, 380);    // west tower
  Deck(g, 1900, -900, 2700, -100, 380);   // east tower
  // The bridge runs from the west tower's edge at x 100 to the east tower's edge at x 1900, at
  // deck height. Three metal supports stand under it.
  g.Box({100, kUp - 20, -600}, {1900, kUp, -400}, kDeck, true);  // bridge
  for (float x : {600.f, 1000.f, 1400.f}) g.Box({x - 30, 0, -530}, {x + 30, kUp - 20, -470}, kMetal);
  // Both ramps descend from a tower edge at kUp. This one goes along Z from z -100; the next goes
  // along X from x 2700.
  g.Ramp(-500, -100, -200, 700, kUp, 0, false, kDeck);
  g.Ramp(2700, -800, 3100, -500, kUp, 0, true, kDeck);
  // Workshops: a maze of walls with doors.
  g.WallX(1400, -1180, 1600, 0, 400, 40, {-700, 300, 1200}, kWall);
  g.WallX(2200, 200, 3180, 0, 400, 40, {700, 2000}, kWall);
  g.WallZ(300, 1400, 2200, 0, 400, 40, {1800}, kWall);
  g.WallZ(1600, 1400, 3000, 0, 400, 40, {2400}, kWall);
  // The workshop floor at y = 2 spans the area between the walls at z 1400 and 2200.
  g.Ground(-1180, 1420, 1580, 2180, 2, 3, kFloor);
  // Containers.
  for (int i = 0; i < 4; ++i) g.Box({2000.0f + i * 280, 0, 300}, {2200.0f + i * 280, 260, 900}, kCrate);
  g.Box({2000, 260, 300}, {2200, 520, 900}, kCrate);
  for (int i = 0; i < 5; ++i) Crate(g, -900.0f + i * 150, 2700, 120);
  Crate(g, 1200, 2800, 200);
  Pillar(g, 900, 300, 500);
  Pillar(g, 1400, 300, 500);

  Points p{plan.points};
  p.Start(500, 0, 800);
  p.Key(-300, kUp, -500);
  p.Key(2300, kUp, -500);
  p.Key(-800, 0, 2000);
  // Naming level 1 makes the last level lead back to the first.
  p.Exit(2800, 0, 2800, 1);
  p.Med(1000, kUp, -500);
  p.Med(800, 0, 2600);
  p.Cash(2400, 0, 1100);
  p.Cash(-900, 0, 2500);
  p.Ammo(-800, 0, 300);
  p.Ammo(2900, 0, 1900);
  p.Shop(1200, 0, 1000);
  p.Mine(950, 0, 1800);
  p.Bonus(2500, kUp, -300);
  p.Bot(2600, 0, 2600, 5);
  p.Bot(-100, 0, 1800, 3);
  p.Bot(2100, kUp, -700, 6);
  p.Bot(-600, kUp, -800, 10);
  p.Bot(1200, 0, 2000, 7);
  p.Bot(2900, 0, 1200, 9);
  p.Bot(300, 0, -900, 1);
  p.Bot(2400, 0, 1800, 4);
  p.Bot(-1000, 0, 800, 0);
  p.Bot(1000, 0, 300, 8);
  plan.views = {{{1000, 1400, 2500}, {1000, 0, -400}},
                {{-1000, 1300, 3000}, {800, 0, 1600}},
                {{3100, 1200, 200}, {1600, 0, 800}},
                {{1000, 900, 3100}, {1500, 0, 1900}}};
  return plan;
}

}  // namespace

// String concatenation only, for example (2, kWall) gives "l2wall.jpg".
std::string LevelTexture(int level, int material) {
  return "l" + std::to_string(level) + kTexNames[material] + ".jpg";
}

// Any number other than 1 or 2, including 0 and 4, yields the factory level.
LevelPlan PlanLevel(int number) {
  switch (number) {
    case 1: return Harbour();
    case 2: return Fortress();
    default: return Factory();
  }
}

}  // namespace gamedata
