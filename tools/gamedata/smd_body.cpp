// Building a character's mesh from prisms and ellipsoids on its bones.
#include "smd_body.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace gamedata::smd {

namespace {

constexpr float kPi = 3.14159265358979f;

// A 4x4 grid of 64-pixel cells on a 256 picture; some areas span two cells.
constexpr RegionRect kRegions[kRegionCount] = {
    {0.0f, 0.0f, 0.5f, 0.25f},     // kFace
    {0.5f, 0.0f, 0.75f, 0.25f},    // kHair
    {0.75f, 0.0f, 1.0f, 0.25f},    // kGear
    {0.0f, 0.25f, 0.5f, 0.5f},     // kShirt
    {0.5f, 0.25f, 0.75f, 0.5f},    // kBelt
    {0.75f, 0.25f, 1.0f, 0.5f},    // kNeckSkin
    {0.0f, 0.5f, 0.25f, 0.75f},    // kSleeve
    {0.25f, 0.5f, 0.5f, 0.75f},    // kArm
    {0.5f, 0.5f, 0.75f, 0.75f},    // kHand
    {0.75f, 0.5f, 1.0f, 0.75f},    // kCape
    {0.0f, 0.75f, 0.25f, 1.0f},    // kThigh
    {0.25f, 0.75f, 0.5f, 1.0f},    // kShin
    {0.5f, 0.75f, 0.75f, 1.0f},    // kBoot
    {0.75f, 0.75f, 1.0f, 1.0f},    // kMetal
};

glm::vec2 Uv(Region r, float u, float down) {
  const RegionRect& q = kRegions[r];
  // A small inset keeps filtering from bleeding in the neighbour's colours.
  const float x = q.x0 + 0.02f * (q.x1 - q.x0) + u * 0.96f * (q.x1 - q.x0);
  const float y = q.y0 + 0.02f * (q.y1 - q.y0) + down * 0.96f * (q.y1 - q.y0);
  return {x, 1.0f - y};
}

// Appends triangles to the model it was given, one bone per piece. It holds a reference, so it
// must not outlive that model.
class Builder {
 public:
  explicit Builder(Model& m) : m_(m) {}

  // Adds a triangle facing away from the point inside.
  void Tri(int bone, const Vertex& a, const Vertex& b, const Vertex& c, const glm::vec3& inside) {
    // Every vertex is weighted wholly to bone, whatever bone the incoming vertices carried.
    Triangle t{{a, b, c}};
    for (Vertex& v : t.v) v.bone = bone;
    // This is the winding's geometric normal; if it points back towards inside, swapping the last
    // two vertices reverses the winding. Vertex normals are left as given.
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    const glm::vec3 centre = (a.position + b.position + c.position) / 3.0f;
    if (glm::dot(n, centre - inside) < 0.0f) std::swap(t.v[1], t.v[2]);
    m_.triangles.push_back(t);
  }

  // A prism from a to b, half sizes (side, depth) at each end; the seam is
  // at the back (+Y) so the front lies in the middle of the area.
  void Tube(int bone, glm::vec3 a, glm::vec3 b, glm::vec2 ra, glm::vec2 rb, Region region, int sides,
            bool caps = true) {
    // w runs along the tube, so a and b must differ. back is +Y with its part along w removed. It
    // falls back to +Z when the tube lies within about 11.5 degrees of Y, where the projection is
    // shorter than 0.2.
    const glm::vec3 w = glm::normalize(b - a);
    glm::vec3 back = glm::vec3(0, 1, 0) - w * glm::dot(w, glm::vec3(0, 1, 0));
    if (glm::length(back) < 0.2f) back = glm::vec3(0, 0, 1) - w * glm::dot(w, glm::vec3(0, 0, 1));
    back = glm::normalize(back);
    // side completes the frame with back and w, so angle th sweeps from back (th 0) towards side.
    const glm::vec3 side = glm::normalize(glm::cross(back, w));
    // A square turned by 45 degrees puts flat faces on the front, back and sides. Widening by sqrt
    // 2 pulls those flats out to the given half sizes: a corner at r * sqrt 2 and 45 degrees lies
    // r * sqrt 2 * sin 45 = r along side.
    const float offset = sides == 4 ? kPi / 4 : 0.0f;
    const float widen = sides == 4 ? std::sqrt(2.0f) : 1.0f;
    auto ring = [&](float t, int k) {
      // k == sides repeats the position of k == 0 but with u = 1, so the seam gets its own
      // vertices and the last strip maps onto the right edge of the area.
      const float th = offset + 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
      const glm::vec2 r = (ra + (rb - ra) * t) * widen;
      Vertex v;
      // The normal follows dir, the round direction, whatever the two half sizes are.
      const glm::vec3 dir = std::sin(th) * side + std::cos(th) * back;
      v.position = a + (b - a) * t + r.x * std::sin(th) * side + r.y * std::cos(th) * back;
      v.normal = glm::normalize(dir);
      // down is 1 - t, so end a sits at the bottom of the area and end b at the top.
      v.uv = Uv(region, static_cast<float>(k) / static_cast<float>(sides), 1.0f - t);
      return v;
    };
    for (int k = 0; k < sides; ++k) {
      const Vertex a0 = ring(0, k), a1 = ring(0, k + 1), b0 = ring(1, k), b1 = ring(1, k + 1);
      // The strip centre, pushed inwards by the mean outward normal, lies inside the surface,
      // which lets Tri turn both triangles outward.
      const glm::vec3 inside = (a0.position + a1.position + b0.position + b1.position) / 4.0f -
                               (a0.normal + a1.normal) * 0.5f;
      Tri(bone, a0, a1, b1, inside);
      Tri(bone, a0, b1, b0, inside);
    }
    if (!caps) return;
    for (int end = 0; end < 2; ++end) {
      const float t = static_cast<float>(end);
      Vertex c;
      c.position = a + (b - a) * t;
      // Each cap is a fan of sides triangles around the end's centre. Its ring vertices take the
      // cap's axis normal so the cap shades flat, and the inside point sits one unit back along
      // the axis.
      c.normal = end == 0 ? -w : w;
      c.uv = Uv(region, 0.5f, 1.0f - t);
      const glm::vec3 inside = c.position - c.normal;
      for (int k = 0; k < sides; ++k) {
        Vertex p = ring(t, k), q = ring(t, k + 1);
        p.normal = q.normal = c.normal;
        Tri(bone, c, p, q, inside);
      }
    }
  }

  // An ellipsoid around c from latitude lo to hi (radians, -pi/2 at the
  // bottom); the area wraps around it with the front in the middle and the
  // top of the area at the top of the shape.
  void Ellipsoid(int bone, glm::vec3 c, glm::vec3 r, Region region, int sides, int rings, float lo = -kPi / 2,
                 float hi = kPi / 2) {
    // Latitude ph steps from lo to hi over rings rows, and longitude th steps over sides columns.
    // th 0 lies at +Y, the back and the area's seam, and z is up.
    auto point = [&](int i, int k) {
      const float ph = lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(rings);
      const float th = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
      const glm::vec3 unit(std::cos(ph) * std::sin(th), std::cos(ph) * std::cos(th), std::sin(ph));
      Vertex v;
      v.position = c + unit * r;
      // For a point c + unit * r, unit / r points along the ellipsoid's gradient, which is the
      // true surface normal.
      v.normal = glm::normalize(unit / r);
      // down = (pi/2 - ph) / pi gives 0 at the top pole, 0.5 at the equator and 1 at the bottom
      // pole. Shapes cut short use only part of the area's height.
      v.uv = Uv(region, static_cast<float>(k) / static_cast<float>(sides), (kPi / 2 - ph) / kPi);
      return v;
    };
    for (int i = 0; i < rings; ++i)
      for (int k = 0; k < sides; ++k) {
        const Vertex a = point(i, k), b = point(i, k + 1), d = point(i + 1, k), e = point(i + 1, k + 1);
        // At a closed pole the row's two points coincide, so the triangle that would collapse
        // there is skipped. Cut-off ends keep both triangles and stay open. The centre c works as
        // the inside point because the shape is convex around it.
        if (i > 0 || lo > -kPi / 2 + 1e-3f) Tri(bone, a, b, e, c);
        if (i < rings - 1 || hi < kPi / 2 - 1e-3f) Tri(bone, a, e, d, c);
      }
  }

 private:
  Model& m_;
};

}  // namespace

// Indexes the table directly, so region must be one of the areas and not kRegionCount.
RegionRect RegionOf(Region region) { return kRegions[region]; }

// Bones and bind pose are copied from the rig unchanged. All sizes are fractions of build.height,
// z is up, and the front faces -Y because Tube and Ellipsoid put their seams at +Y.
Model MakeBody(const Rig& rig, const Outfit& o, const std::string& material) {
  Model m;
  m.bones = rig.bones;
  m.bind = rig.bind;
  m.material = material;
  Builder add(m);
  const Build& b = rig.build;
  const float h = b.height;
  const auto& j = rig.joints;
  const int n = o.sides;
  const glm::vec3 up(0, 0, 1);

  // Trunk: hips, belly and chest overlap a little so bending opens no gaps.
  const float chestW = b.chest * h, chestD = b.depth * h;
  // Consecutive trunk tubes overlap by 0.02 h to 0.03 h and share the same width where they meet,
  // for example chestW * b.belly * 0.92 at the spine.
  add.Tube(kPelvis, j[kPelvis] - up * (0.07f * h), j[kSpine] + up * (0.01f * h),
           {(b.hips + 0.045f) * h, chestD * 0.85f}, {chestW * b.belly * 0.92f, chestD * 0.9f}, kBelt, n);
  add.Tube(kSpine, j[kSpine] - up * (0.01f * h), j[kChest] + up * (0.02f * h),
           {chestW * b.belly * 0.92f, chestD * 0.9f * b.belly}, {chestW * 0.95f, chestD}, kShirt, n);
  add.Tube(kChest, j[kChest] - up * (0.01f * h), j[kNeck] + up * (0.005f * h), {chestW * 0.95f, chestD},
           {(b.shoulders + 0.01f) * h, chestD * 0.85f}, kShirt, n);
  add.Tube(kNeck, j[kNeck] - up * (0.01f * h), j[kHead] + up * (0.02f * h), {0.03f * h, 0.03f * h},
           {0.028f * h, 0.028f * h}, kNeckSkin, n, false);

  // Head with a nose, so that the face reads from the side.
  const float hr = b.head * h;
  const glm::vec3 headC = j[kHead] + up * (hr * 0.95f);
  // The low-polygon body gets a 6 by 3 head, the others 10 sides by headRings. The radii make the
  // head narrower in x and taller in z.
  add.Ellipsoid(kHead, headC, {hr * 0.88f, hr, hr * 1.1f}, kFace, n == 4 ? 6 : 10, n == 4 ? 3 : o.headRings);
  // The nose is a small four-sided taper pushed forward along -Y and slightly down; low-polygon
  // bodies get none.
  if (n > 4)
    add.Tube(kHead, headC + glm::vec3(0, -hr * 0.9f, -0.05f * hr), headC + glm::vec3(0, -hr * 1.2f, -0.2f * hr),
             {0.14f * hr, 0.14f * hr}, {0.05f * hr, 0.05f * hr}, kNeckSkin, 4);
  // The helmet is a dome from just below the equator (latitude -0.15) to the top, slightly larger
  // than the head and raised by 0.12 hr.
  if (o.helmet)
    add.Ellipsoid(kHead, headC + up * (0.12f * hr), {hr * 1.02f, hr * 1.12f, hr * 1.1f}, kGear, 10, 3, -0.15f,
                  kPi / 2);
  // A thin 12-sided disc 0.07 hr tall forms the brim, then a 10-sided crown rises from the same
  // height and narrows upward.
  if (o.brimmedHat) {
    add.Tube(kHead, headC + up * (0.55f * hr), headC + up * (0.62f * hr), {hr * 1.7f, hr * 1.8f},
             {hr * 1.7f, hr * 1.8f}, kGear, 12);
    add.Tube(kHead, headC + up * (0.55f * hr), headC + up * (1.5f * hr), {hr * 0.95f, hr * 1.05f},
             {hr * 0.8f, hr * 0.9f}, kGear, 10);
  }
  // A box spans the face from -0.8 hr to 0.8 hr in x, in front of the head.
  if (o.visor)
    add.Tube(kHead, headC + glm::vec3(-hr * 0.8f, -hr * 0.75f, 0.2f * hr),
             headC + glm::vec3(hr * 0.8f, -hr * 0.75f, 0.2f * hr), {0.2f * hr, 0.25f * hr}, {0.2f * hr, 0.25f * hr},
             kMetal, 4);

  // Arms hang along the sides; the shoulders are the top of the upper arms.
  const float limb = b.limbs * h;
  for (int side = 0; side < 2; ++side) {
    // Right-side bones are found by adding kRClavicle - kLClavicle to the left upper arm, forearm
    // and hand. The bone order must therefore keep each right-arm bone at that same distance from
    // its left counterpart.
    const int o2 = side == 0 ? 0 : kRClavicle - kLClavicle;
    // Side 1 is the right arm; only its forearm and hand use thick, and the upper arm always uses
    // 1.
    const float thick = side == 1 ? o.rightArm : 1.0f;
    const Region sleeve = o.ironArms ? kMetal : kSleeve;
    const Region arm = o.ironArms ? kMetal : kArm;
    const glm::vec3 s = j[kLUpperArm + o2], e = j[kLForearm + o2], w = j[kLHand + o2];
    add.Tube(kLUpperArm + o2, s + up * (0.025f * h), e - up * (0.01f * h), {0.042f * limb, 0.045f * limb},
             {0.033f * limb, 0.035f * limb}, sleeve, n);
    add.Tube(kLForearm + o2, e + up * (0.01f * h), w, {0.032f * limb * thick, 0.034f * limb * thick},
             {0.025f * limb * thick, 0.026f * limb * thick}, arm, n);
    // The hand is a four-sided block hanging 0.075 h down from the wrist.
    add.Tube(kLHand + o2, w, w - up * (0.075f * h), {0.018f * limb * thick, 0.03f * limb * thick},
             {0.014f * limb * thick, 0.026f * limb * thick}, kHand, 4);
    // Half-dome pads run from latitude -0.3 up over each shoulder.
    if (o.shoulderPads)
      add.Ellipsoid(kLUpperArm + o2, s + up * (0.01f * h), glm::vec3(0.062f, 0.066f, 0.045f) * limb, kGear, 8, 3,
                    -0.3f, kPi / 2);
  }

  // Legs, with boots that reach forward.
  for (int side = 0; side < 2; ++side) {
    // The legs use the same offset rule as the arms, with kRThigh - kLThigh for thigh, calf and
    // foot; the calf joint is the knee.
    const int l = side == 0 ? 0 : kRThigh - kLThigh;
    const glm::vec3 hip = j[kLThigh + l], knee = j[kLCalf + l], ankle = j[kLFoot + l];
    add.Tube(kLThigh + l, hip + up * (0.02f * h), knee - up * (0.01f * h), {0.058f * limb, 0.062f * limb},
             {0.042f * limb, 0.045f * limb}, kThigh, n);
    add.Tube(kLCalf + l, knee + up * (0.01f * h), ankle, {0.041f * limb, 0.044f * limb},
             {0.03f * limb, 0.032f * limb}, kShin, n);
    // The boot starts 0.03 h behind the ankle (+Y) and reaches 0.1 h forward. Its depth half sizes
    // scale with h, not with the limb factor.
    add.Tube(kLFoot + l, ankle + glm::vec3(0, 0.03f * h, 0.01f * h), ankle + glm::vec3(0, -0.1f * h, -0.025f * h),
             {0.034f * limb, 0.035f * h}, {0.032f * limb, 0.02f * h}, kBoot, 4);
  }

  // A flat four-sided slab sits behind the chest, 0.02 h clear of the trunk's depth.
  if (o.backpack)
    add.Tube(kChest, j[kChest] + glm::vec3(0, chestD + 0.02f * h, -0.02f * h),
             j[kChest] + glm::vec3(0, chestD + 0.02f * h, 0.13f * h), {chestW * 0.7f, 0.028f * h},
             {chestW * 0.65f, 0.025f * h}, kGear, 4);
  if (o.cape) {
    // Two-sided cloth from the shoulders to the knees, behind the back.
    const float top = j[kNeck].z, bottom = j[kLCalf].z + 0.03f * h;
    // The cape hangs 0.01 h to 0.07 h behind the chest depth and widens from top to bottom. Its x
    // is measured from 0, so it assumes the body is centred on x = 0.
    const float y0 = chestD + 0.01f * h, y1 = chestD + 0.07f * h;
    const float w0 = (b.shoulders + 0.02f) * h, w1 = (b.shoulders + 0.07f) * h;
    Vertex a, c, d, e;
    a.position = {-w0, y0, top};
    c.position = {w0, y0, top};
    d.position = {w1, y1, bottom};
    e.position = {-w1, y1, bottom};
    a.uv = Uv(kCape, 0, 0);
    c.uv = Uv(kCape, 1, 0);
    d.uv = Uv(kCape, 1, 1);
    e.uv = Uv(kCape, 0, 1);
    // Each pass writes the quad once. The far-off inside point on -Y makes the first copy face +Y,
    // away from the back, and the point on +Y makes the second face the back. The normals are set
    // to match before each pass.
    for (int face = 0; face < 2; ++face) {
      const glm::vec3 inside = face == 0 ? glm::vec3(0, -1000, 0) : glm::vec3(0, 1000, 0);
      for (Vertex* v : {&a, &c, &d, &e}) v->normal = face == 0 ? glm::vec3(0, 1, 0) : glm::vec3(0, -1, 0);
      add.Tri(kChest, a, c, d, inside);
      add.Tri(kChest, a, d, e, inside);
    }
  }
  // Shared vertices are not merged: every triangle carries its own three.
  return m;
}

}  // namespace gamedata::smd
