/*
 * Builds GL programs from the shader table on first use, caches them by name, variant and kind,
 * and writes material values into their uniforms. Link compiles both stages, records each active
 * uniform with its type and array length, and assigns the texture units once. Get falls back to
 * the default shader of the kind when the wanted one cannot be used, and throws only when that
 * default fails as well. The setters write to whichever program is current, so glUseProgram must
 * come before them.
 */
#include "engine/gl/GlPrograms.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "engine/render/Material.hpp"
#include "engine/render/Shader.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/ShaderSources.hpp"
#include "engine/runtime/Log.hpp"

namespace eng::gl {

namespace {

// Returns a shader the caller must delete. On failure it deletes the shader itself and throws with
// the first 2047 characters of the log.
GLuint CompileStage(GLenum kind, const std::string& src, const std::string& what) {
  GLuint s = glCreateShader(kind);
  const std::string text = ForTarget(src);
  const char* p = text.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error("shader '" + what + "' does not compile: " + log);
  }
  return s;
}

bool IsFloatType(GLenum t) { return t == GL_FLOAT; }
// Bools and samplers are set through glUniform1i, so they count as integers here.
bool IsIntType(GLenum t) { return t == GL_INT || t == GL_BOOL || t == GL_SAMPLER_2D; }

}  // namespace

const Uniform* Program::find(std::string_view n) const {
  auto it = uniforms.find(std::string(n));
  return it == uniforms.end() ? nullptr : &it->second;
}

GlPrograms::~GlPrograms() {
  for (auto& [n, p] : programs_)
    if (p->id) glDeleteProgram(p->id);
}

std::unique_ptr<Program> GlPrograms::compile(const Shader& shader, bool variant, bool skinned) {
  // The sky has no variant, and a skinned vertex stage is made for meshes only; for other kinds
  // the flags have no effect on the source.
  variant = variant && shader.kind() != ShaderKind::Sky;
  const char* vertex = VertexSource(shader.kind());
  auto p = Link(shader.name(), skinned && shader.kind() == ShaderKind::Mesh ? SkinnedVariant(vertex) : vertex,
                FragmentSource(shader, variant));
  p->kind = shader.kind();
  p->shader = &shader;
  return p;
}

std::unique_ptr<Program> GlPrograms::Link(const std::string& n, const std::string& vertex,
                                          const std::string& fragment) {
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, n);
  GLuint fs = 0;
  // The vertex stage already exists when the fragment stage fails, so it is deleted before the
  // error goes on.
  try {
    fs = CompileStage(GL_FRAGMENT_SHADER, fragment, n);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // Attached shaders are only marked here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(prog, sizeof log, nullptr, log);
    glDeleteProgram(prog);
    throw std::runtime_error("shader '" + n + "' does not link: " + log);
  }
  auto p = std::make_unique<Program>();
  p->id = prog;
  p->name = n;
  GLint count = 0;
  glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char buf[128];
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
    std::string un(buf, static_cast<size_t>(len));
    // GL reports an array as "name[0]"; it is stored as "name" so that materials can use the plain
    // name. The location is still looked up with the reported one.
    if (un.size() > 3 && un.ends_with("[0]")) un.resize(un.size() - 3);
    p->uniforms[un] = Uniform{glGetUniformLocation(prog, buf), type, size};
  }
  // Sampler units are program state, so setting them once is enough, but glUniform1i needs the
  // program current. The mesh maps take units 2 to 5 and the shadow map 6.
  glUseProgram(prog);
  if (auto* u = p->find("_MainTex")) glUniform1i(u->location, 0);
  if (auto* u = p->find("uMaskTex")) glUniform1i(u->location, 1);
  // The mesh shaders' other maps, on the units after the mask's.
  for (int i = 0; i < kMeshMapCount; ++i)
    if (auto* u = p->find(kMeshMaps[i])) glUniform1i(u->location, 2 + i);
  if (auto* u = p->find("uShadowMap")) glUniform1i(u->location, kShadowMapUnit);
  if (GLuint block = glGetUniformBlockIndex(prog, "Joints"); block != GL_INVALID_INDEX)
    glUniformBlockBinding(prog, block, kJointsBinding);
  return p;
}

namespace {
const char* FallbackOf(ShaderKind k) {
  switch (k) {
    case ShaderKind::Mesh: return "Standard";
    case ShaderKind::Sky: return "Skybox/Procedural";
    case ShaderKind::Sprite: break;
  }
  return "Sprites/Default";
}
const char* KindName(ShaderKind k) {
  switch (k) {
    case ShaderKind::Mesh: return "meshes";
    case ShaderKind::Sky: return "the sky";
    case ShaderKind::Sprite: break;
  }
  return "sprites";
}
}  // namespace

// Looks in the built programs, then in the aliases, and only then compiles. The reference stays
// good for the life of this object: programs are held by pointer and never erased.
const Program& GlPrograms::Get(std::string_view shaderName, bool masked, ShaderKind kind, bool skinned) {
  std::string n(shaderName);
  std::string key = n + (masked ? "#masked" : "") + (skinned ? "#skinned" : "") + "#" + std::to_string(static_cast<int>(kind));
  if (auto it = programs_.find(key); it != programs_.end()) return *it->second;
  if (auto it = aliases_.find(key); it != aliases_.end()) return *it->second;
  const Shader* shader = Shader::Find(shaderName);
  std::unique_ptr<Program> p;
  std::string why = "is not built in";
  if (shader && shader->kind() != kind) {
    why = std::string("does not draw ") + KindName(kind);
  } else if (shader) {
    // A compile or link error is logged and leaves p empty, which leads to the same fallback as an
    // unknown name.
    try {
      p = compile(*shader, masked, skinned);
    } catch (const std::exception& e) {
      Log::Error(e.what());
    }
  }
  if (!p) {
    const char* fallback = FallbackOf(kind);
    if (n != fallback) {
      // Said once per name and kind, whichever variant asks first.
      std::string once = n + "#" + std::to_string(static_cast<int>(kind));
      if (warned_.insert(once).second)
        Log::Error("Shader '" + n + "' " + why + "; drawing with " + fallback);
      // This recurses one level at most, since the fallback asked for under its own name either
      // builds or throws. The alias spares later calls the failed attempt.
      const Program& fb = Get(fallback, masked, kind, skinned);
      aliases_[key] = &fb;
      return fb;
    }
    throw std::runtime_error(std::string("the default shader for ") + KindName(kind) + " cannot be built");
  }
  return *(programs_[key] = std::move(p));
}

// Converts to the uniform's own type, dropping the fraction for an integer: 2.7 becomes 2. A name
// the program lacks is ignored, as GL removes uniforms a shader does not use.
void GlPrograms::SetFloat(const Program& p, std::string_view name, float v) {
  const Uniform* u = p.find(name);
  if (!u) return;
  if (IsFloatType(u->type))
    glUniform1f(u->location, v);
  else if (IsIntType(u->type))
    glUniform1i(u->location, static_cast<int>(v));
}

void GlPrograms::SetInt(const Program& p, std::string_view name, int v) {
  const Uniform* u = p.find(name);
  if (!u) return;
  if (IsIntType(u->type))
    glUniform1i(u->location, v);
  else if (IsFloatType(u->type))
    glUniform1f(u->location, static_cast<float>(v));
}

void GlPrograms::SetColor(const Program& p, std::string_view name, Color c) {
  const Uniform* u = p.find(name);
  if (u && u->type == GL_FLOAT_VEC4) glUniform4f(u->location, c.r, c.g, c.b, c.a);
}

// Uniforms keep their values between draws, so everything is first put back to its default;
// otherwise a material that leaves a property out would show the previous material's value.
// Program p must be current.
void GlPrograms::ApplyMaterial(const Program& p, const Material* m) {
  SetColor(p, "_Color", Color::white());
  static const std::vector<ShaderProperty> kNone;
  const std::vector<ShaderProperty>& props = p.shader ? p.shader->properties() : kNone;
  for (const ShaderProperty& d : props) {
    switch (d.type) {
      // Float and int defaults are kept in the red component of the property's value.
      case ShaderProperty::Type::Float: SetFloat(p, d.name, d.value.r); break;
      case ShaderProperty::Type::Int: SetInt(p, d.name, static_cast<int>(d.value.r)); break;
      case ShaderProperty::Type::Color: SetColor(p, d.name, d.value); break;
    }
  }
  if (!m) return;
  for (auto& [n, v] : m->floats()) SetFloat(p, n, v);
  for (auto& [n, v] : m->ints()) SetInt(p, n, v);
  for (auto& [n, v] : m->colors()) SetColor(p, n, v);
  for (auto& [n, v] : m->vectors()) {
    const Uniform* u = p.find(n);
    if (u && u->type == GL_FLOAT_VEC4) glUniform4f(u->location, v.x, v.y, v.z, v.w);
  }
  for (auto& [n, v] : m->floatArrays()) {
    const Uniform* u = p.find(n);
    if (!u || u->type != GL_FLOAT || v.empty()) continue;
    // Never writes past the array: 20 values for a uniform of length 16 send 16. With only 4
    // values, elements 4 to 15 keep their old contents, which is why the counts are limited below.
    glUniform1fv(u->location, std::min(u->size, static_cast<int>(v.size())), v.data());
  }
  for (auto& [n, v] : m->colorArrays()) {
    const Uniform* u = p.find(n);
    if (!u || u->type != GL_FLOAT_VEC4 || v.empty()) continue;
    static_assert(sizeof(Color) == 4 * sizeof(float));
    glUniform4fv(u->location, std::min(u->size, static_cast<int>(v.size())), &v[0].r);
  }
  // A count beyond the arrays it was given would read values left by another material.
  for (const ShaderProperty& d : props) {
    if (d.counts.empty()) continue;
    int given = -1;
    for (auto& [n, v] : m->ints())
      if (n == d.name) given = v;
    // Searched second, so a float entry replaces an int entry of the same name.
    for (auto& [n, v] : m->floats())
      if (n == d.name) given = static_cast<int>(v);
    // The material gave no count, or a negative one, so what was set above stays.
    if (given < 0) continue;
    size_t have = SIZE_MAX;
    // The shortest array decides: a count of 8 over arrays of 5 and 3 elements is sent as 3. An
    // array may hold floats or colours, so the longer of the two lookups is its length.
    for (const std::string& a : d.counts)
      have = std::min(have, std::max(m->GetFloatArray(a).size(), m->GetColorArray(a).size()));
    SetInt(p, d.name, static_cast<int>(std::min(static_cast<size_t>(given), have)));
  }
}

}  // namespace eng::gl
