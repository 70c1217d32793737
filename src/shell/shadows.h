// Depth-map shadows of the level, switched on by the player's answer to the
// shadow question: the light's depth map of the world, the matrices that carry
// eye coordinates into it, the level's materials drawn through the shadow
// program, and the render hooks that keep all of it up to date each frame.
#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/shader_program.h"

namespace platform {
class Camera;
class DepthMapRenderer;
class DirectRender;
class Renderer;
}  // namespace platform
struct T_MainWindow;

// The program files, read from the game folder.
constexpr const char* SHADOW_VERTEX_FILE = "shadowmap_vp.glsl";
constexpr const char* SHADOW_FRAGMENT_FILE = "shadowmap_fp.glsl";
constexpr int SHADOW_MAP_SIZE = 512;  // texels a side
constexpr int SHADOW_MAP_UNIT = 8;    // texture unit of the "ShadowMap" sampler
// The light camera's own cone (28 degrees, near plane 3000) barely reaches
// the ground around the hero: the map is drawn from the same place with a
// cone of about 48 degrees and a nearer near plane, some 3000 units across
// where the hero stands.
constexpr float SHADOW_FOCAL_LENGTH = 57.5f;
constexpr float SHADOW_NEAR = 1000.0f, SHADOW_FAR = 10000.0f;
// The light rig (LightShadow, with the light above and behind it) stays
// where it is while the hero keeps within this distance of it; the depth map
// follows him across the light's still view in whole texels. Once he is
// farther, the rig glides to him at this speed (faster than he runs), so the
// shadows turn slowly instead of all jumping in one frame. A hero who moves
// farther than SHADOW_LIGHT_TELEPORT in one frame was put somewhere new: the
// rig goes to him at once (the whole view changes anyway).
constexpr float SHADOW_LIGHT_REACH = 3000.0f;
constexpr float SHADOW_LIGHT_GLIDE_SPEED = 600.0f;  // units a second
constexpr float SHADOW_LIGHT_TELEPORT = 1000.0f;

// Matrices are glm's (column vectors): EyeToLight applies CameraInverse
// first and BiasMatrix last.
struct T_Shadows {
  platform::DirectRender* Initialize = nullptr;            // first child of the scene root
  platform::DirectRender* PrepareShadowMapping = nullptr;  // after the sky, before the world
  platform::DirectRender* GLDirectOpenGL1 = nullptr;       // under the world; draws nothing
  platform::DepthMapRenderer* ShadowRenderer = nullptr;    // made when the shadows are set up
  platform::Camera* LightCamera = nullptr;  // the map's view: from the light, at the hero
  platform::ShaderProgram GLSLShader1;                     // disabled until then
  glm::mat4 BiasMatrix{1.0f};       // clip space -1..1 to texture space 0..1
  glm::mat4 LightModelView{1.0f};   // the light camera's view while the depth map is drawn
  glm::mat4 LightProjection{1.0f};  // and its projection
  glm::mat4 CameraInverse{1.0f};    // inverse of the main pass's view
  glm::mat4 EyeToLight{1.0f};       // handed to the program as "EyeToLightMatrix"
  // The light rig's following of the hero (MoveShadowLight).
  bool HeroSeen = false;     // a hero position came before
  glm::vec3 LastHero{0.0f};  // the last one
  bool LightGliding = false;  // the rig is on its way to the hero
};

// Makes the three hook objects in their places and binds the program's
// events; nothing is drawn differently until SetupShadows has run.
void CreateShadowHooks(T_MainWindow& form);
// On OK to the shadow question. Reads the program files first: when one is
// missing or does not compile, says so once (log and error box) and leaves
// the level unshadowed. True when the shadows are on.
bool SetupShadows(T_MainWindow& form);
// The level drawn without shadows again (the settings' choice in play).
void ShadowsOff(T_MainWindow& form);
platform::DepthMapRenderer& CreateShadowRenderer(T_MainWindow& form);

// Every frame, with the hero's position: keeps the light rig near the hero
// (see SHADOW_LIGHT_REACH) and centres the depth map on him.
void MoveShadowLight(T_MainWindow& form, const glm::vec3& hero, float dt);

void ShadowBeforeRender(T_MainWindow& form, const glm::mat4& view, const glm::mat4& projection);
void ShadowAfterRender(T_MainWindow& form);
void InitializeRender(T_MainWindow& form);
void PrepareShadowMappingRender(T_MainWindow& form);
void GLSLShader1Apply(T_MainWindow& form, platform::ShaderProgram& shader);
// True when the hooks have work: the game runs and the player took shadows.
bool ShadowsActive(const T_MainWindow& form);
