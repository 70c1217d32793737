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

std::string ReadProgramFile(std::string_view file) {
  std::string text;
  try {
    text = ReadFileBytes(ResolvePath(file).string());
  } catch (const LoadError&) {
    throw LoadError(std::string(file), "the program file cannot be read");
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw LoadError(std::string(file), "the program file is empty");
  return text;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (handle_ && SDL_GL_GetCurrentContext()) glDeleteProgram(handle_);
}

void ShaderProgram::LoadFromFiles(std::string_view vertexFile, std::string_view fragmentFile) {
  std::string vs = ReadProgramFile(vertexFile);
  std::string fs = ReadProgramFile(fragmentFile);
  SetSources(std::move(vs), std::move(fs), std::string(vertexFile));
  if (SDL_GL_GetCurrentContext()) Compile();
}

void ShaderProgram::SetSources(std::string vertexSource, std::string fragmentSource, std::string name) {
  vertex_ = std::move(vertexSource);
  fragment_ = std::move(fragmentSource);
  name_ = std::move(name);
  if (handle_ && SDL_GL_GetCurrentContext()) glDeleteProgram(handle_);
  handle_ = 0;
  locations_.clear();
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
    handle_ = gpu::CompileProgram(vertex_, fragment_, name_);
  } catch (const LoadError&) {
    enabled = false;  // reported once; its materials fall back to the standard look
    throw;
  }
  locations_.clear();
  Log("RENDER", "program " + name_ + " compiled");
}

int ShaderProgram::Uniform(std::string_view name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  const std::string key(name);
  int at = handle_ ? glGetUniformLocation(handle_, key.c_str()) : -1;
  locations_.emplace(key, at);
  return at;
}

bool ShaderProgram::Apply() {
  if (!enabled || !HasSources()) return false;
  if (!handle_) Compile();
  glUseProgram(handle_);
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
