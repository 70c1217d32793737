// GLSL programs from files: reading, compiling on first use, parameters.
#include "platform/render/shader_program.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/render/gpu.h"

namespace platform {

namespace {

// Reads through the path resolver; a read failure is rethrown as a LoadError naming the file as
// given, and a file holding only spaces, tabs and line breaks is rejected as empty.
std::string ReadProgramFile(std::string_view file) {
  std::string text;
  try {
    text = ReadFileBytes(ResolvePath(file).string(), FileKind::Shader);
  } catch (const LoadError&) {
    throw LoadError(std::string(file), "the program file cannot be read");
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw LoadError(std::string(file), "the program file is empty");
  return text;
}

// The source with "#define ALPHA_TEST n" on the line after its #version line
// (only comments may come before that), or at its start when it has none.
std::string WithAlphaTest(const std::string& source, int alphaTest) {
  const std::string define = "#define ALPHA_TEST " + std::to_string(alphaTest) + "\n";
  std::size_t at = source.find("#version");
  while (at != std::string::npos && at > 0 && source[at - 1] != '\n') at = source.find("#version", at + 1);
  if (at == std::string::npos) return define + source;
  const std::size_t end = source.find('\n', at);
  // A #version line with no line break after it gets one before the define, so the two never share
  // a line.
  if (end == std::string::npos) return source + "\n" + define;
  return source.substr(0, end + 1) + define + source.substr(end + 1);
}

}  // namespace

ShaderProgram::~ShaderProgram() { Release(); }

void ShaderProgram::Release() {
  // Without a current GL context the handles are only forgotten, not deleted; the cached locations
  // are dropped either way, since they belong to the old programs.
  const bool context = SDL_GL_GetCurrentContext() != nullptr;
  for (int v = 0; v < 2; ++v) {
    if (handles_[v] && context) glDeleteProgram(handles_[v]);
    handles_[v] = 0;
    locations_[v].clear();
  }
}

void ShaderProgram::LoadFromFiles(std::string_view vertexFile, std::string_view fragmentFile) {
  std::string vs = ReadProgramFile(vertexFile);
  std::string fs = ReadProgramFile(fragmentFile);
  // SetSources has just released any compiled programs; without a context here, compilation waits
  // for the first Apply.
  SetSources(std::move(vs), std::move(fs), std::string(vertexFile));
  if (SDL_GL_GetCurrentContext()) Compile();
}

void ShaderProgram::SetSources(std::string vertexSource, std::string fragmentSource, std::string name) {
  vertex_ = std::move(vertexSource);
  fragment_ = std::move(fragmentSource);
  name_ = std::move(name);
  Release();
}

void ShaderProgram::Set(std::string_view name, const Value& value) {
  if (auto it = params_.find(name); it != params_.end()) it->second = value;
  else params_.emplace(std::string(name), value);
}

void ShaderProgram::SetTexture(std::string_view name, int unit, std::uint32_t texture) {
  Set(name, TextureParam{unit, texture});
}

void ShaderProgram::Compile() {
  try {
    for (int v = 0; v < 2; ++v) {
      // The index is also the ALPHA_TEST value: handle 0 gets ALPHA_TEST 0, handle 1 gets
      // ALPHA_TEST 1. Cached locations are cleared because they belonged to the previous program.
      handles_[v] = gpu::CompileProgram(WithAlphaTest(vertex_, v), WithAlphaTest(fragment_, v), name_);
      locations_[v].clear();
    }
  } catch (const LoadError&) {
    enabled = false;  // reported once; its materials fall back to the standard look
    throw;
  }
  Log("RENDER", "program " + name_ + " compiled");
}

int ShaderProgram::Uniform(std::string_view name) {
  // Locations are cached per variant by name, -1 included, so a uniform the program lacks is asked
  // of GL only once per variant.
  auto& locations = locations_[current_];
  auto it = locations.find(name);
  if (it != locations.end()) return it->second;
  const std::string key(name);
  const std::uint32_t handle = handles_[current_];
  int at = handle ? glGetUniformLocation(handle, key.c_str()) : -1;
  locations.emplace(key, at);
  return at;
}

bool ShaderProgram::Apply(bool alphaTested) {
  if (!enabled || !HasSources()) return false;
  // If either handle is zero, for example after SetSources released them, both variants are
  // compiled again.
  if (!handles_[0] || !handles_[1]) Compile();
  // current_ must be set before the parameter loop, because Uniform looks up locations in this
  // variant's cache.
  current_ = alphaTested ? 1 : 0;
  glUseProgram(handles_[current_]);
  // onApply runs before the parameters are sent, so values it sets take effect on this same draw.
  if (onApply) onApply(*this);
  for (const auto& [name, value] : params_) {
    int at = Uniform(name);
    if (at < 0) continue;
    if (auto* f = std::get_if<float>(&value)) glUniform1f(at, *f);
    else if (auto* i = std::get_if<int>(&value)) glUniform1i(at, *i);
    else if (auto* v3 = std::get_if<glm::vec3>(&value)) glUniform3fv(at, 1, glm::value_ptr(*v3));
    else if (auto* v4 = std::get_if<glm::vec4>(&value)) glUniform4fv(at, 1, glm::value_ptr(*v4));
    else if (auto* m = std::get_if<glm::mat4>(&value)) glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(*m));
    else if (auto* t = std::get_if<TextureParam>(&value)) {
      // Each texture is bound on its own unit, the sampler is given that unit, and unit 0 is made
      // active again for the renderer's later binds.
      glActiveTexture(GL_TEXTURE0 + t->unit);
      glBindTexture(GL_TEXTURE_2D, t->texture);
      glUniform1i(at, t->unit);
      glActiveTexture(GL_TEXTURE0);
    }
  }
  return true;
}

void ShaderProgram::UnApply() {
  if (onUnApply) onUnApply(*this);
}

}  // namespace platform
