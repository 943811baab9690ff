/*
 * Lists the objects on coinLayer once, on the first frame, and afterwards detects a pickup by a
 * reference that has become empty. The code that destroys a coin therefore needs no call to this
 * class, but coins created later are not counted.
 */
#include "samples/Runner/CoinCounter.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

CG_DEFINE_TYPE(CoinCounter, eng::Behaviour, "CoinCounter") {
  b.field("coinLayer", &CoinCounter::coinLayer);
  b.field("label", &CoinCounter::label);
  b.field("prefix", &CoinCounter::prefix);
}

void CoinCounter::OnFirstFrame() {
  coins_.clear();
  eng::Engine::Of(*this)->visitObjects(false, [&](eng::SceneObject& o) {
    if (o.layer() == coinLayer) coins_.emplace_back(&o);
    return true;
  });
  Show();
}

void CoinCounter::OnFrame() {
  // A destroyed coin's reference reads empty; each is counted once and dropped.
  for (size_t i = 0; i < coins_.size();) {
    if (coins_[i]) {
      ++i;
      continue;
    }
    // The next coin moves into slot i, so i must not advance here.
    coins_.erase(coins_.begin() + static_cast<std::ptrdiff_t>(i));
    ++collected_;
    eng::Log::Info("Coin collected (" + std::to_string(collected_) + ", " + std::to_string(coins_.size()) +
                   " left)");
  }
  Show();
}

void CoinCounter::Show() {
  if (label) label->text = prefix + std::to_string(collected_);
}
