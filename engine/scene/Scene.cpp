#include "engine/scene/Scene.hpp"

#include <algorithm>

namespace eng {

Scene::~Scene() {
  // Children before parents is not required: objects hold no owning links.
  roots_.clear();
  objects_.clear();
}

void Scene::adopt(SceneObject* o) {
  o->scene_ = this;
  o->sceneIndex_ = objects_.size();
  objects_.emplace_back(o);
}

std::unique_ptr<SceneObject> Scene::release(SceneObject* o) {
  size_t i = o->sceneIndex_;
  std::unique_ptr<SceneObject> out = std::move(objects_[i]);
  if (i + 1 != objects_.size()) {
    objects_[i] = std::move(objects_.back());
    objects_[i]->sceneIndex_ = i;
  }
  objects_.pop_back();
  removeRoot(o);
  o->scene_ = nullptr;
  return out;
}

void Scene::adoptSubtree(SceneObject* root) {
  Scene* from = root->scene_;
  if (from == this) return;
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (from) {
      auto owned = from->release(o);
      owned.release();
    }
    adopt(o);
    for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
  }
  if (!root->transform().parent()) addRoot(root);
}

void Scene::addRoot(SceneObject* o) {
  if (o->inRootList_) return;
  roots_.push_back(o);
  o->inRootList_ = true;
}

void Scene::removeRoot(SceneObject* o) {
  if (!o->inRootList_) return;
  // Recent roots go first, so search from the back.
  auto it = std::find(roots_.rbegin(), roots_.rend(), o);
  if (it != roots_.rend()) roots_.erase(std::next(it).base());
  o->inRootList_ = false;
}

}  // namespace eng
