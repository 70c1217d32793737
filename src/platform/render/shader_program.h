// GLSL programs read from a vertex and a fragment file, with named uniform
// parameters and textures on units, for materials that draw with their own
// program (the shadow-mapped level). Compiled on first use in a GL context.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform {

// What the renderer hands every program it draws with, by uniform name:
//   mat4 ModelMatrix, ViewMatrix, ModelViewMatrix, ProjectionMatrix;
//   mat3 NormalMatrix (eye space); sampler2D DiffuseMap on unit 0;
//   vec4 DiffuseColor; vec3 LightDirection and LightPosition (eye space,
//   direction towards the light); attributes 0 position, 1 normal, 2 uv;
//   and what the standard program uses for the same look: int TextureMode
//   (0 none, 1 modulate, 2 replace), vec2 UvScale, float AlphaTest (discard
//   below), bool FogOn, float FogStart and FogEnd (eye distance), vec3
//   FogColor, Ambient and LightDiffuse. The standard program flips uv's V.
// Uniforms a program does not declare are skipped.
// Each program is compiled twice, with ALPHA_TEST defined as 1 and as 0
// (right after its #version line): the renderer draws with the second where
// the material's alpha test can drop nothing, so a program that leaves its
// discard out under "#if ALPHA_TEST" lets hidden fragments be rejected early.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Reads both files (through the path resolver). Throws LoadError naming a
  // file that is missing or empty; the program then keeps its old sources.
  // When a GL context is current the program is compiled at once, and a
  // compile error is thrown as LoadError naming the vertex file.
  void LoadFromFiles(std::string_view vertexFile, std::string_view fragmentFile);
  void SetSources(std::string vertexSource, std::string fragmentSource, std::string name);
  const std::string& Name() const { return name_; }
  bool HasSources() const { return !vertex_.empty() && !fragment_.empty(); }

  bool enabled = true;  // a disabled program leaves its materials to the standard one

  // Setting a parameter that is already there allocates nothing: programs
  // are given theirs on every draw.
  void SetFloat(std::string_view name, float v) { Set(name, v); }
  void SetInt(std::string_view name, int v) { Set(name, v); }
  void SetVec3(std::string_view name, const glm::vec3& v) { Set(name, v); }
  void SetVec4(std::string_view name, const glm::vec4& v) { Set(name, v); }
  void SetMat4(std::string_view name, const glm::mat4& v) { Set(name, v); }
  // A 2D texture (a GL texture name, e.g. DepthMapRenderer::DepthTexture())
  // bound to a texture unit for the sampler of that name.
  void SetTexture(std::string_view name, int unit, std::uint32_t texture);

  // Called just before the program draws (to set parameters) and after.
  std::function<void(ShaderProgram&)> onApply, onUnApply;

  // Renderer side: compiles if needed and makes the program current with its
  // parameters (the ALPHA_TEST 1 or 0 variant); false when it has no sources
  // or is disabled. Throws LoadError for a compile error (once: the program
  // is then disabled).
  bool Apply(bool alphaTested);
  void UnApply();
  // Location of a uniform of the program last applied (-1 when absent).
  int Uniform(std::string_view name);

 private:
  void Compile();
  struct TextureParam {
    int unit = 0;
    std::uint32_t texture = 0;
  };
  using Value = std::variant<float, int, glm::vec3, glm::vec4, glm::mat4, TextureParam>;
  void Set(std::string_view name, const Value& value);
  void Release();  // both compiled variants, and their uniform locations
  std::string vertex_, fragment_, name_;
  std::map<std::string, Value, std::less<>> params_;
  // By ALPHA_TEST (0, 1); current_ is the one last applied.
  std::map<std::string, int, std::less<>> locations_[2];
  std::uint32_t handles_[2] = {0, 0};
  int current_ = 1;
};

}  // namespace platform
