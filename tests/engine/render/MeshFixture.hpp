/*
 * Builders that put perspective cameras, meshes and lights into the engine RenderTest sets up. The
 * scene objects belong to that engine, so the pointers handed back are good only until TearDown
 * resets it. A test builds its scene, calls Draw, then reads colours through At, which projects a
 * world point and fetches the pixel there.
 */
#pragma once
// Headless 3D drawing: a perspective camera, meshes with materials, lights.
#include <algorithm>

#include "engine/render/Light.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "tests/engine/render/RenderFixture.hpp"

namespace cgtest {

class MeshTest : public RenderTest {
 protected:
  eng::Camera* MakePerspective(eng::Vector3 pos, eng::Vector3 lookAt, eng::Color background = eng::Color::black()) {
    auto* o = engine->CreateObject("Camera");
    o->transform().setPosition(pos);
    // `pos` and `lookAt` must differ, or there is no direction to normalise.
    o->transform().setRotation(eng::Quaternion::LookRotation((lookAt - pos).normalized()));
    auto* c = o->AddComponent<eng::Camera>();
    c->orthographic = false;
    c->fieldOfView = 60;
    c->backgroundColor = background;
    return c;
  }
  eng::Material* Colored(const char* shader, eng::Color c) {
    eng::Material* m = MakeMaterial(shader);
    m->setColor(c);
    return m;
  }
  eng::MeshRenderer* AddMesh(const char* name, eng::Mesh* mesh, eng::Vector3 pos, eng::Material* m = nullptr) {
    auto* o = engine->CreateObject(name);
    o->transform().setPosition(pos);
    o->AddComponent<eng::MeshFilter>()->setMesh(mesh);
    auto* r = o->AddComponent<eng::MeshRenderer>();
    // Without a material the renderer keeps whatever it starts with.
    if (m) r->setSharedMaterial(m);
    return r;
  }
  eng::Light* AddLight(eng::LightType type, eng::Vector3 pos, eng::Vector3 dir, float intensity = 1) {
    auto* o = engine->CreateObject("Light");
    o->transform().setPosition(pos);
    o->transform().setRotation(eng::Quaternion::LookRotation(dir.normalized()));
    auto* l = o->AddComponent<eng::Light>();
    l->lightType = type;
    l->intensity = intensity;
    return l;
  }
  eng::Mesh* Primitive(eng::PrimitiveType t) { return eng::Mesh::Primitive(t); }
  // The pixel where a world point lands for camera `c`.
  Rgba At(eng::Camera* c, eng::Vector3 world) {
    eng::Vector3 s = c->WorldToScreenPoint(world);
    // Pixel does no bounds check, so points off screen are clamped: an s.x of 200 reads column
    // 199, a border colour rather than a failure.
    return Pixel(std::clamp(static_cast<int>(s.x), 0, kW - 1), std::clamp(static_cast<int>(s.y), 0, kH - 1));
  }
  static int Sum(Rgba p) { return p.r + p.g + p.b; }
};

}  // namespace cgtest
