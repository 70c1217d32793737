// Private to the renderer: its state between calls (no GL header here).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/gpu.h"
#include "platform/render/renderer.h"
#include "platform/scene/cadencer.h"

namespace platform {

class DepthMapRenderer;
class FreeForm;
class HudSprite;
class HudText;
class ParticleManager;
class ShaderProgram;
class Sphere;
class Sprite;
class WaterPlane;
struct Font;

struct Renderer::Impl {
  unsigned particleProgram = 0;
  unsigned flatVao = 0, flatVbo = 0;
  unsigned particleVao = 0, particleVbo = 0;
  gpu::Mesh sphere, plane, quad;  // a plane is a grid, a sprite one quad
  std::unordered_map<const void*, gpu::Mesh> meshes;
  // The revision each kept copy of a free-form's or actor's mesh was made from.
  std::unordered_map<const void*, std::uint64_t> meshRevisions;
  struct WaterSlot {
    gpu::Mesh mesh;
    MeshData scratch;  // the grid as last built
    std::uint64_t revision = ~0ull;
    int resolution = 0;
  };
  std::unordered_map<const WaterPlane*, WaterSlot> waters;
  struct TextureSlot {
    unsigned texture = 0;
    const Image* picture = nullptr;
    float minAlpha = 1, maxAlpha = 1;  // over the picture's texels, 0..1
  };
  std::unordered_map<const Material*, TextureSlot> textures;
  std::unordered_map<const FontAtlas*, unsigned> fontTextures;
  std::map<std::pair<std::string, int>, std::unique_ptr<FontAtlas>> fonts;  // by file and pixel height
  // The atlas last found for a font description, checked without allocating.
  struct FontChoice {
    const Font* font = nullptr;
    std::string name;
    int size = 0, height = 0;
    FontAtlas* atlas = nullptr;
  };
  std::vector<FontChoice> fontChoices;
  std::map<std::pair<unsigned, std::string>, int> uniforms;

  // Mesh programs by variant (see shaders.h), made on first use.
  struct MeshVariant {
    unsigned program = 0;
    int passSerial = -1;  // the pass whose view, light and fog it was given
    int model = -1, view = -1, projection = -1, flip = -1, uvScale = -1, bones = -1, diffuse = -1, texture = -1,
        lightPosition = -1, lightDiffuse = -1, ambient = -1, alphaTest = -1, fogStart = -1, fogEnd = -1,
        fogColor = -1;
  };
  std::unordered_map<int, MeshVariant> meshVariants;
  std::unordered_map<int, unsigned> flatVariants;
  int passSerial = 0;
  unsigned boundProgram = 0;  // 0 after anything else used a program of its own
  // What the next mesh draw needs besides its model matrix (set by UseMaterial and the callers).
  struct MeshState {
    int textureMode = 0;  // 0 none, 1 modulate, 2 replace
    bool lit = true;
    bool fog = true;
    bool sky = false;
    bool skinned = false;
    bool fogToBlack = false;  // additive: fog must add nothing (see FogColorFor)
    float alphaTest = 0;
    glm::vec4 diffuse{1.0f};
    glm::vec2 uvScale{1.0f};
  } state;
  const glm::mat4* boneData = nullptr;  // while a skinned mesh draws
  std::size_t boneCount = 0;
  // The main pass's walk collects its draws: the opaque ones are drawn
  // nearest object first (hidden fragments are then rejected before they are
  // shaded), then the sky, then the see-through ones in the walk's order.
  struct CollectedDraw {
    const gpu::Mesh* mesh = nullptr;
    std::uint32_t first = 0, count = 0;
    Material* material = nullptr;
    const MaterialLibrary* library = nullptr;
    glm::mat4 model{1.0f};
    bool depthWrite = true, lit = true, flip = false;
    int firstBone = -1, boneCount = 0;  // in collectedBones
    RenderPass pass = RenderPass::Effects;
    const MeshChunk* chunk = nullptr;  // the piece of a static mesh drawn, if it is one
    float distance = 0;     // from the eye to the drawn triangles (their mesh's or piece's centre)
    std::size_t order = 0;  // in the walk
  };
  std::vector<CollectedDraw> opaqueDraws, seeThroughDraws;
  std::vector<glm::mat4> collectedBones;
  bool drawingCollected = false;  // drawing what was collected, or the sky: draw, do not collect
  std::vector<Node*> skies;
  // Scratch for screen-space quads and text, kept to spare allocations.
  std::vector<float> flatScratch;
  std::vector<GlyphQuad> glyphScratch;
  unsigned magnifySampler = 0;  // bilinear without mipmaps, for pictures drawn at least at their size
  unsigned blurProgram = 0;
  unsigned stretchProgram = 0;
  // Frame buffers the scene is drawn into (count of them, one size, one
  // depth and stencil buffer between them), their colours read as textures.
  struct SceneTargets {
    int count = 1;
    unsigned frameBuffer[3] = {}, color[3] = {}, depth = 0;
    int width = 0, height = 0;
    bool broken = false;  // they could not be made: never tried again
    // Makes them at this size unless they have it; false, with the log line
    // failure once, when they cannot be made. fresh: they were made now.
    bool Prepare(int width, int height, const char* failure, bool* fresh = nullptr);
    void Free();
  };
  // Motion blur: a blurred frame is drawn into one of three frame buffers in
  // turn and shown mixed with the two before it, in one pass without a copy.
  struct BlurRing {
    SceneTargets targets{.count = 3};
    int current = 0;       // the frame buffer this frame draws into
    int history = 0;       // how many of the others hold the frames just before (0..2)
    bool drawing = false;  // this frame draws into the ring
  } blur;
  // A scene drawn smaller than the frame (and not blurred) goes into this
  // frame buffer, stretched over the frame by FinishScene.
  struct ScaleTarget {
    SceneTargets targets;
    bool drawing = false;
  } scaled;
  // Draws a picture of the scene over the whole frame (bound: frame buffer 0).
  void DrawStretched(unsigned texture);
  // A program drawn over the whole frame (no blending, no depth): Begin
  // uses it with the frame's pixel projection, Draw draws the quad and puts
  // the depth test back.
  void BeginScreenQuad(unsigned program);
  void DrawScreenQuad();
  std::unordered_map<const Material*, ShaderProgram*> programs;

  MaterialLibrary* materials = nullptr;
  MaterialLibrary own;  // made from texture names that no library has

  int width = 1, height = 1;            // the frame's
  int sceneWidth = 1, sceneHeight = 1;  // the 3D scene's (smaller with a render scale)
  ViewSettings view;
  glm::mat4 viewMatrix{1.0f}, projection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  const Light* light = nullptr;
  float alphaTest = 0.0f;
  std::string overrideMaterial;  // a proxy's material over all parts
  FrameStats stats;
  bool passTiming = false;
  RenderPass pass = RenderPass::Other;
  double passWallStart = 0, passCpuStart = 0;
  bool wireframe = false;
  bool depthPass = false;     // drawing a depth map: no colour, no deferred objects
  bool flipNormals = false;   // the current mesh's faces are seen from the other side
  ShaderProgram* activeProgram = nullptr;  // a material's own program, while it draws

  // Met by the walk, drawn later: see-through objects after the solid pass,
  // the screen-space layer after FinishScene's blur.
  std::vector<Node*> deferred;
  struct DeferredKey {
    int group = 0;        // sprites 0, particles 1
    float distance = 0;   // negated: farthest first
    std::size_t index = 0;
  };
  std::vector<DeferredKey> deferredOrder;
  std::vector<Node*> hud;
  RateCounter frames;
  bool framesStarted = false;

  struct Resolved {
    Material* material = nullptr;
    const MaterialLibrary* library = nullptr;
  };
  int Uniform(unsigned program, const char* name);
  // Later draws count towards pass p (nothing changes inside a depth pass).
  void EnterPass(RenderPass p);
  void RestartPassClock();
  // Every draw of a mesh range goes through here (counts calls and triangles).
  void Draw(const gpu::Mesh& mesh, std::uint32_t first, std::uint32_t count);
  Resolved Resolve(const std::string& name, const MeshMaterial* fromFile);
  unsigned Texture(const Resolved& res);
  // The texture's picture when it was uploaded (null: none).
  const Image* TexturePicture(const Material* m) const;
  bool Blended(const Material* m) const;
  // Binds the mesh program for the current state and gives it the model
  // matrix and the state's values.
  void ApplyMeshState(const glm::mat4& model);
  MeshVariant& Variant(int key);
  unsigned FlatVariant(int mode, bool alphaTest);
  void UseProgram(unsigned program);
  void DrawSky(Renderer& self);
  bool SkyMagnified(const Sphere& s);
  // Which faces of the solid draws a round draws (see DrawScene).
  enum class Faces { All, TowardsEye, AwayFromEye };
  void DrawCollected(const std::vector<CollectedDraw>& draws, Faces faces);
  // Whether the box (model space) lies wholly outside the view of the
  // matrix (projection * view * model): beyond one side of it.
  static bool OutsideView(const glm::mat4& clip, const Aabb& box);
  // The same for a whole mesh as it is drawn now (posed, when skinned).
  bool MeshOutsideView(const gpu::Mesh& mesh, const glm::mat4& clip) const;
  // Whether, for this draw, the faces of its closed surfaces turned away
  // from the eye are all hidden by their own faces turned towards it.
  bool ClosedSidesHidden(const CollectedDraw& d) const;
  float nearReach = 0;  // from the eye to the near plane's corners; 0 for a parallel projection
  // True while the main pass's walk collects draws instead of drawing.
  bool Collecting() const { return !depthPass && !drawingCollected; }
  // at: where the drawn triangles lie in model space (default: the mesh's centre).
  void Collect(const gpu::Mesh& mesh, std::uint32_t first, std::uint32_t count, const Resolved& res,
               const glm::mat4& model, bool depthWrite, bool lit, const MeshChunk* chunk = nullptr);
  std::vector<Resolved> partMaterials;  // scratch of DrawParts
  std::vector<char> partShown;          // scratch of DrawParts: a piece of the part was collected
  void ApplyBlending(Blending blending, bool depthWrite);
  glm::vec3 FogColorFor(Blending blending) const;
  void UseMaterial(const Resolved& res, bool depthWrite);
  void EndMaterial();
  void BeginMeshPass();
  void SetFog(bool on);
  void SetModel(const glm::mat4& model);
  void DrawParts(const gpu::Mesh& mesh, const glm::mat4& model, const MeshData* data, bool depthWrite);
  void DrawShape(const gpu::Mesh& mesh, const glm::mat4& model, const std::string& material, bool depthWrite);
  void Walk(Renderer& self, Node& node, const glm::mat4* skyShift);
  // Object kinds beyond the simple ones (meshes, actors...); true when the
  // node was one of them. scene_kinds.cpp.
  bool DrawExtraKind(Renderer& self, Node& node, const glm::mat4& model);
  void KeepCopyCurrent(Renderer& self, const void* mesh, std::uint64_t revision);
  void DrawFreeForm(Renderer& self, FreeForm& mesh, const glm::mat4& model);
  // billboards.cpp: world sprites and particles, after the solid pass.
  void DrawDeferred();
  void DrawSprite(Sprite& sprite);
  void DrawParticles(ParticleManager& manager);
  // water_draw.cpp
  void DrawWater(WaterPlane& water, const glm::mat4& model);
  // depth_map.cpp
  void DrawDepthMap(Renderer& self, DepthMapRenderer& depthMap);
  // hud.cpp
  void DrawHud(Renderer& self);
  void BeginFlat(int mode, const glm::vec4& color);
  void DrawFlat(const float* vertices, std::size_t floats);
  bool blendOn = false;  // set by ApplyBlending
  bool skipDraw = false;  // set by UseMaterial: the alpha test would drop every fragment
};

}  // namespace platform
