#pragma once
// Counts the coins of a layer that are gone (collected by a magnet or any
// other code that destroys them), logs each one and shows the count.
#include <string>
#include <vector>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Text.hpp"

class CoinCounter : public eng::Behaviour {
  CG_OBJECT(CoinCounter)
 public:
  int coinLayer = 10;            // the project's "Coins"
  eng::Ref<eng::Text> label;     // optional: shows "<prefix><collected>"
  std::string prefix = "Coins ";

  int collected() const { return collected_; }
  int total() const { return static_cast<int>(coins_.size()); }

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void Show();
  std::vector<eng::Ref<eng::SceneObject>> coins_;
  int collected_ = 0;
};
