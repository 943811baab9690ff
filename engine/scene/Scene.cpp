/*
 * Keeps a scene's owned objects and its roots in two arrays, with each object storing its index in
 * both so that removal needs no search. Owned objects are unordered, while roots keep their order
 * by leaving null holes that are closed later.
 */
#include "engine/scene/Scene.hpp"

#include <algorithm>

namespace eng {

Scene::~Scene() {
  // Children before parents is not required: objects hold no owning links.
  clearRoots();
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
  // Releasing index 1 of 4 moves entry 3 into the gap and corrects its index; the last entry needs
  // no move.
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
      // Gives up ownership without deleting, since adopt() takes the same pointer again.
      owned.release();
    }
    adopt(o);
    for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
  }
  if (!root->transform().parent()) addRoot(root);
}

void Scene::addRoot(SceneObject* o) {
  if (o->inRootList_) return;
  // With 65 holes, 100 entries are compacted (130 > 100) but 200 are not, so the cost stays spread
  // over many calls.
  if (rootHoles_ > 64 && rootHoles_ * 2 > roots_.size()) compactRoots();
  o->rootIndex_ = roots_.size();
  roots_.push_back(o);
  o->inRootList_ = true;
}

void Scene::removeRoot(SceneObject* o) {
  if (!o->inRootList_) return;
  roots_[o->rootIndex_] = nullptr;
  ++rootHoles_;
  o->inRootList_ = false;
}

void Scene::compactRoots() const {
  size_t n = 0;
  for (SceneObject* r : roots_)
    if (r) {
      // Indices must follow the move, or removeRoot would clear another root's entry.
      r->rootIndex_ = n;
      roots_[n++] = r;
    }
  roots_.resize(n);
  rootHoles_ = 0;
}

void Scene::clearRoots() {
  for (SceneObject* r : roots_)
    if (r) r->inRootList_ = false;
  roots_.clear();
  rootHoles_ = 0;
}

}  // namespace eng
