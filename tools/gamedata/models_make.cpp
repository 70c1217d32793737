// Weapon models (held in the right hand's frame: barrel along -Z, grip
// toward +Y, the fist at the origin) and the pick-up and marker models of
// the level scripts (Z up, standing on z = 0), each with its texture.
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "characters.h"
#include "gamedata.h"

namespace gamedata {

namespace {

constexpr float kPi = 3.14159265358979f;

// Appends shapes to one part; UVs map each face or ring onto the texture.
struct Shapes {
  // Every shape appends to this one part; new indices are offset by the vertex count already
  // present.
  MeshPart part;

  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1}) {
    // The base is the vertex count before the append, so the six indices refer to the four
    // vertices added here.
    const auto base = static_cast<std::uint32_t>(part.positions.size());
    part.positions.insert(part.positions.end(), {a, b, c, d});
    // Corner a takes uv0, b takes (uv1.x, uv0.y), c takes uv1 and d takes (uv0.x, uv1.y).
    part.uvs.insert(part.uvs.end(), {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}});
    // Splits the quad into triangles a-b-c and a-c-d, both keeping the order of the corners.
    part.indices.insert(part.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // An axis-aligned box from lo to hi, faces wound outward; uv0..uv1 is the
  // texture area every face shows.
  void Box(glm::vec3 lo, glm::vec3 hi, glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1}) {
    // Indices 0..3 go round the bottom at lo.z and 4..7 round the top at hi.z, in the same order.
    const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // The bottom lists its corners in the reverse of the top's order, so the two faces point
    // opposite ways (-Z and +Z).
    Quad(p[0], p[3], p[2], p[1], uv0, uv1);  // bottom
    Quad(p[4], p[5], p[6], p[7], uv0, uv1);  // top
    Quad(p[0], p[1], p[5], p[4], uv0, uv1);  // -Y
    Quad(p[2], p[3], p[7], p[6], uv0, uv1);  // +Y
    Quad(p[1], p[2], p[6], p[5], uv0, uv1);  // +X
    Quad(p[3], p[0], p[4], p[7], uv0, uv1);  // -X
  }

  // A closed cylinder from a to b (any direction) with radius r.
  void Cylinder(glm::vec3 a, glm::vec3 b, float ra, float rb, int sides, glm::vec2 uv0 = {0, 0},
                glm::vec2 uv1 = {1, 1}) {
    // a must differ from b; otherwise the axis has zero length and cannot be normalised.
    const glm::vec3 w = glm::normalize(b - a);
    // Uses Z as the helper unless the axis lies nearly along Z (|w.z| >= 0.9). This keeps the
    // cross product far from zero.
    const glm::vec3 helper = std::fabs(w.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    // u and v are unit vectors at right angles that span the plane across the axis.
    const glm::vec3 u = glm::normalize(glm::cross(w, helper)), v = glm::cross(w, u);
    auto at = [&](const glm::vec3& c, float r, int k) {
      // Angle k / sides of a full turn; k = sides gives the same point as k = 0, which closes the
      // ring.
      const float t = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
      return c + r * (std::cos(t) * u + std::sin(t) * v);
    };
    for (int k = 0; k < sides; ++k) {
      // The texture's width is spread around the sides. With 8 sides and uv 0..1, side 2 maps to
      // 0.25..0.375.
      const float s0 = uv0.x + (uv1.x - uv0.x) * static_cast<float>(k) / static_cast<float>(sides);
      const float s1 = uv0.x + (uv1.x - uv0.x) * static_cast<float>(k + 1) / static_cast<float>(sides);
      // Different end radii ra and rb make a cone or a frustum. The BOT marker narrows to 0.5 at
      // the top.
      Quad(at(a, ra, k), at(a, ra, k + 1), at(b, rb, k + 1), at(b, rb, k), {s0, uv0.y}, {s1, uv1.y});
      // The two caps list their rim points in opposite orders, so they face opposite ways.
      Fan(a, at(a, ra, k + 1), at(a, ra, k));
      Fan(b, at(b, rb, k), at(b, rb, k + 1));
    }
  }

  // r holds a radius per axis, so the shape can be an ellipsoid. Rings run from the pole at -Z (ph
  // = -pi/2) to +Z.
  void Sphere(glm::vec3 c, glm::vec3 r, int sides, int rings) {
    for (int i = 0; i < rings; ++i)
      for (int k = 0; k < sides; ++k) {
        auto at = [&](int ii, int kk) {
          const float ph = -kPi / 2 + kPi * static_cast<float>(ii) / static_cast<float>(rings);
          const float th = 2 * kPi * static_cast<float>(kk) / static_cast<float>(sides);
          // At a pole cos(ph) is 0, so every k gives the same point and the end rings' quads
          // collapse to triangles; no caps are needed.
          return c + r * glm::vec3(std::cos(ph) * std::cos(th), std::cos(ph) * std::sin(th), std::sin(ph));
        };
        const glm::vec2 uv0(static_cast<float>(k) / static_cast<float>(sides), static_cast<float>(i) / static_cast<float>(rings));
        const glm::vec2 uv1(static_cast<float>(k + 1) / static_cast<float>(sides), static_cast<float>(i + 1) / static_cast<float>(rings));
        Quad(at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k), uv0, uv1);
      }
  }

 private:
  // Every cap vertex takes the texture's centre, so a cap shows the single colour found there.
  void Fan(glm::vec3 c, glm::vec3 p, glm::vec3 q) {
    const auto base = static_cast<std::uint32_t>(part.positions.size());
    part.positions.insert(part.positions.end(), {c, p, q});
    part.uvs.insert(part.uvs.end(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
    part.indices.insert(part.indices.end(), {base, base + 1, base + 2});
  }
};

// Without a texture, the material name falls back to the part name. The part is returned by value.
MeshPart Named(Shapes& s, const std::string& name, const std::string& texture, glm::vec3 colour) {
  s.part.name = name;
  s.part.material = texture.empty() ? name : texture;
  s.part.texture = texture;
  s.part.diffuse = colour;
  return s.part;
}

// Pictures: brushed metal, painted metal with rivets, labelled boxes.
Image Metal(Rgba base, std::uint64_t seed) {
  Rng rng(seed);
  Image im(128, 128, base);
  im.Clouds(rng, 4, base, Shade(base, 0.7f), 0.6f);
  // Dark seams 2 pixels high at y 8, 40, 72 and 104.
  for (int y = 8; y < 128; y += 32) im.FillRect(0, y, 128, 2, Shade(base, 0.5f));
  // Rivets along y 20 at x 12, 38, 64, 90 and 116.
  for (int x = 12; x < 128; x += 26) im.FillEllipse(static_cast<float>(x), 20, 2.5f, 2.5f, Shade(base, 1.5f));
  im.Noise(rng, 12);
  return im;
}

// When cross is true, draws a plus of two 28-pixel bars spanning 84 pixels, and the text is not
// drawn. Otherwise draws a disc of radius 40 with the text in a lighter shade of the base.
Image Label(Rgba base, Rgba mark, std::string_view text, std::uint64_t seed, bool cross = false) {
  Rng rng(seed);
  Image im(128, 128, base);
  im.Noise(rng, 10);
  im.Frame(0, 0, 128, 128, 5, Shade(base, 0.6f));
  if (cross) {
    im.FillRect(50, 22, 28, 84, mark);
    im.FillRect(22, 50, 84, 28, mark);
  } else {
    im.FillEllipse(64, 64, 40, 40, mark);
    im.CentredText(64, 50, 28, text, Shade(base, 1.3f), Font::Bold);
  }
  return im;
}

void Weapons(Output& out) {
  const std::string dir = "Models\\Weapons\\";
  // The fixed seeds 11..14 make every run write the same pictures.
  WritePicture(out, dir + "gun_unw_.jpg", Metal({70, 72, 78, 255}, 11));
  WritePicture(out, dir + "granate.jpg", Metal({80, 95, 55, 255}, 12));
  WritePicture(out, dir + "granate-red2.jpg", Metal({150, 40, 30, 255}, 13));
  WritePicture(out, dir + "granate-green4.jpg", Metal({60, 110, 50, 255}, 14));

  Shapes pistol;
  // Negative Z points toward the muzzle. The slide sits at y -10..-5.5, on the side away from the
  // grip, and its back end at z 1 passes just over the fist.
  pistol.Box({-1.6f, -10, -24}, {1.6f, -5.5f, 1});      // slide over the fist
  // The barrel continues the slide forward from z -24 to -27.
  pistol.Cylinder({0, -8, -24}, {0, -8, -27}, 1.0f, 1.0f, 8);
  pistol.Box({-1.5f, -5.5f, -10}, {1.5f, 7, -4});        // grip through the fist
  pistol.Box({-0.6f, -5.5f, -15}, {0.6f, -1.5f, -10});   // trigger guard
  Export3ds(out, dir + "WeaponPistol.3DS", {Named(pistol, "pistol", "gun_unw_.jpg", {0.5f, 0.5f, 0.55f})});

  Shapes rifle;
  rifle.Box({-2, -11, -30}, {2, -5.5f, 8});              // receiver
  // The barrel narrows from 1.3 to 1.1 between the receiver's front at z -30 and z -58.
  rifle.Cylinder({0, -8.5f, -30}, {0, -8.5f, -58}, 1.3f, 1.1f, 8);
  // The stock lies at positive Z, behind the hand.
  rifle.Box({-1.8f, -9.5f, 8}, {1.8f, 1, 26});           // stock toward the elbow
  rifle.Box({-1.5f, -5.5f, -10}, {1.5f, 6, -4});         // grip
  rifle.Box({-1.4f, -5.5f, -20}, {1.4f, 9, -14});        // magazine
  rifle.Cylinder({0, -13.5f, -4}, {0, -13.5f, -22}, 1.8f, 1.8f, 8);  // sight
  Export3ds(out, dir + "WeaponRifle.3DS", {Named(rifle, "rifle", "gun_unw_.jpg", {0.45f, 0.45f, 0.5f})});

  Shapes blaster;
  blaster.Box({-3, -13, -26}, {3, -5.5f, 6});
  blaster.Cylinder({0, -9, -26}, {0, -9, -44}, 3.2f, 2.4f, 10);  // short wide muzzle
  // The drum's axis runs along X from -4 to 4, across the gun.
  blaster.Cylinder({-4, -6, -20}, {4, -6, -20}, 5.0f, 5.0f, 10); // drum of charges
  blaster.Box({-1.5f, -5.5f, -10}, {1.5f, 6, -4});
  blaster.Box({-2, -11, 6}, {2, -2, 18});
  Export3ds(out, dir + "WeaponRifle2.3DS", {Named(blaster, "blaster", "granate-red2.jpg", {0.7f, 0.2f, 0.15f})});

  // "granate.3DS" in the hand and the thrown "Granate.3DS" differ only in
  // case: on a file system that ignores case (Windows) they are one file, so
  // one is made here, and the path resolver finds it under either name. The game gives each use its
  // own texture.
  Shapes grenade;
  // An ellipsoid 4 x 4 x 4.6; its top at z 4.6 overlaps the fuse cylinder, which spans z 4..6.5.
  grenade.Sphere({0, 0, 0}, {4, 4, 4.6f}, 10, 6);
  grenade.Cylinder({0, 0, 4}, {0, 0, 6.5f}, 1.5f, 1.5f, 6);
  grenade.Box({-0.8f, -3.8f, -2}, {0.8f, -2.5f, 6});
  Export3ds(out, dir + "granate.3DS", {Named(grenade, "granate", "granate.jpg", {0.25f, 0.45f, 0.2f})});
}

// Bundles one marker's folder, model and texture file names, its picture and its shapes; colour
// becomes the part's diffuse colour.
struct Marker {
  std::string folder, file, texture;
  Image picture;
  Shapes shapes;
  glm::vec3 colour;
};

void Markers(Output& out) {
  std::vector<Marker> m;
  {
    // Fields in declaration order: folder, file, texture, picture, empty shapes, colour.
    Marker s{"GameStart", "GameStart.3DS", "start.jpg", Label({40, 90, 200, 255}, {250, 250, 250, 255}, "S", 21), {}, {0.2f, 0.4f, 0.9f}};
    // A flat disc of radius 60 and height 6, then a spike from radius 8 tapering to 2 up to z 70.
    s.shapes.Cylinder({0, 0, 0}, {0, 0, 6}, 60, 60, 16);
    s.shapes.Cylinder({0, 0, 6}, {0, 0, 70}, 8, 2, 8);
    m.push_back(std::move(s));
  }
  {
    Marker k{"GameKey", "GameKey.3DS", "key.jpg", Metal({230, 190, 50, 255}, 22), {}, {0.9f, 0.75f, 0.2f}};
    // Ten rods join consecutive points on a circle of radius 18 round (0, 60) in the XZ plane;
    // each rod ends where the next begins.
    for (int i = 0; i < 10; ++i) {  // the bow: a ring of short rods
      const float a0 = 2 * kPi * static_cast<float>(i) / 10, a1 = 2 * kPi * static_cast<float>(i + 1) / 10;
      k.shapes.Cylinder({18 * std::cos(a0), 0, 60 + 18 * std::sin(a0)}, {18 * std::cos(a1), 0, 60 + 18 * std::sin(a1)},
                        4, 4, 6);
    }
    // The shaft starts at the bow's lowest point (60 - 18 = 42) and runs down to -20.
    k.shapes.Cylinder({0, 0, 42}, {0, 0, -20}, 4, 4, 8);  // the shaft
    k.shapes.Box({0, -3, -20}, {14, 3, -12});              // the bit
    k.shapes.Box({0, -3, -4}, {10, 3, 2});
    m.push_back(std::move(k));
  }
  {
    Marker e{"GameEnd", "GameEnd.3DS", "exit.jpg", Label({30, 140, 50, 255}, {240, 240, 240, 255}, "EXIT", 23), {}, {0.2f, 0.6f, 0.25f}};
    // Two posts 200 high, a lintel from z 200 to 240 spanning both posts, and a low threshold
    // between them.
    e.shapes.Box({-70, -10, 0}, {-50, 10, 200});
    e.shapes.Box({50, -10, 0}, {70, 10, 200});
    e.shapes.Box({-75, -12, 200}, {75, 12, 240});
    e.shapes.Box({-50, -2, 0}, {50, 2, 6});
    m.push_back(std::move(e));
  }
  {
    Marker b{"Бомба", "Model boom.3DS", "boom.jpg", Metal({70, 75, 60, 255}, 24), {}, {0.3f, 0.3f, 0.25f}};
    b.shapes.Cylinder({0, 0, 0}, {0, 0, 12}, 40, 34, 14);
    b.shapes.Cylinder({0, 0, 12}, {0, 0, 20}, 8, 7, 10);
    m.push_back(std::move(b));
  }
  {
    // With cross set, the empty text is never drawn.
    Marker a{"аптека", "aptechka.3DS", "aptechka.jpg", Label({240, 240, 235, 255}, {210, 25, 25, 255}, "", 25, true), {}, {0.95f, 0.95f, 0.95f}};
    a.shapes.Box({-40, -18, 0}, {40, 18, 50});
    a.shapes.Box({-12, -4, 50}, {12, 4, 58});  // handle
    m.push_back(std::move(a));
  }
  {
    Image money(128, 128, {90, 150, 80, 255});
    money.Frame(6, 10, 116, 108, 4, {40, 90, 40, 255});
    money.FillEllipse(64, 64, 22, 30, {60, 110, 60, 255});
    money.CentredText(64, 46, 32, "$", {220, 240, 210, 255}, Font::Bold);
    Marker c{"баксы", "баксы.3DS", "baksy.jpg", std::move(money), {}, {0.4f, 0.7f, 0.35f}};
    // Bundle i shifts 4 units along X and 10 units up, and each is 9.5 thick. Bundle 2 spans x
    // -28..44 and z 20..29.5.
    for (int i = 0; i < 3; ++i)  // three bundles, the top one askew
      c.shapes.Box({-36.0f + 4.0f * static_cast<float>(i), -18, 10.0f * static_cast<float>(i)},
                   {36.0f + 4.0f * static_cast<float>(i), 18, 10.0f * static_cast<float>(i) + 9.5f});
    // The band uses only the middle tenth of the picture in each direction, around the centre of
    // the oval.
    c.shapes.Box({-6, -19, 0}, {6, 19, 31}, {0.45f, 0.45f}, {0.55f, 0.55f});  // paper band
    m.push_back(std::move(c));
  }
  {
    Marker p{"патроны", "shell_box.3DS", "shell_box.jpg", Label({95, 105, 55, 255}, {200, 170, 60, 255}, "AMMO", 26), {}, {0.4f, 0.45f, 0.25f}};
    p.shapes.Box({-35, -22, 0}, {35, 22, 40});
    p.shapes.Box({-37, -24, 40}, {37, 24, 46});
    m.push_back(std::move(p));
  }
  {
    Marker s{"МАГАЗИН", "МАГАЗИН.3DS", "shop.jpg", Label({150, 90, 40, 255}, {240, 200, 60, 255}, "SHOP", 27), {}, {0.6f, 0.4f, 0.2f}};
    s.shapes.Box({-80, -40, 0}, {80, 40, 90});            // counter
    s.shapes.Box({-80, 30, 90}, {-70, 40, 200});          // posts
    s.shapes.Box({70, 30, 90}, {80, 40, 200});
    s.shapes.Box({-95, -55, 200}, {95, 50, 215});         // roof
    s.shapes.Box({-60, -46, 150}, {60, -40, 195});        // sign board
    m.push_back(std::move(s));
  }
  {
    Image paper(128, 128, {245, 235, 205, 255});
    paper.Frame(0, 0, 128, 128, 4, {180, 150, 100, 255});
    paper.Line(4, 4, 64, 70, 3, {180, 150, 100, 255});
    paper.Line(124, 4, 64, 70, 3, {180, 150, 100, 255});
    paper.FillEllipse(64, 72, 12, 12, {190, 30, 30, 255});
    Marker l{"письмо", "письмо.3DS", "pismo.jpg", std::move(paper), {}, {0.95f, 0.9f, 0.8f}};
    l.shapes.Box({-45, -3, 20}, {45, 3, 80});  // an envelope on its edge, above the ground
    m.push_back(std::move(l));
  }
  {
    Marker t{"БОТ", "БОТ.3DS", "bot.jpg", Label({160, 30, 30, 255}, {30, 30, 30, 255}, "BOT", 28), {}, {0.7f, 0.15f, 0.15f}};
    // Four sides turn the tapering cylinder into a square pillar that narrows from 30 to 0.5.
    t.shapes.Cylinder({0, 0, 0}, {0, 0, 100}, 30, 0.5f, 4);  // a pointed warning pillar
    t.shapes.Box({-40, -40, 0}, {40, 40, 5});
    m.push_back(std::move(t));
  }
  // Each marker's picture and model go into its own folder, "models\Инвентарь\<folder>\".
  for (Marker& x : m) {
    const std::string dir = "models\\Инвентарь\\" + x.folder + "\\";
    WritePicture(out, dir + x.texture, x.picture);
    // Only the баксы model names its part "baksy"; every other marker's part is named "marker".
    Export3ds(out, dir + x.file, {Named(x.shapes, x.folder == "баксы" ? "baksy" : "marker", x.texture, x.colour)});
  }
}

}  // namespace

void MakeModels(Output& out) {
  Weapons(out);
  Markers(out);
}

}  // namespace gamedata
