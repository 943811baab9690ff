/*
 * Keeps a list of playing voices, oldest first, and adds them together block by block. Play
 * appends a voice; Mix advances each one through its shared samples and removes those that have
 * ended.
 */
#include "engine/audio/AudioMixer.hpp"

#include <algorithm>

namespace eng {

void AudioMixer::Play(std::shared_ptr<const std::vector<float>> samples, float gain) {
  if (!samples || samples->size() < 2 || !(gain > 0)) return;
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
  voices_.push_back({std::move(samples), 0, gain});
}

void AudioMixer::Mix(float* out, std::size_t frames) {
  const std::size_t count = frames * 2;
  std::fill(out, out + count, 0.0f);
  for (auto& v : voices_) {
    const std::vector<float>& s = *v.samples;
    // The position never passes the end, so this subtraction cannot wrap; a voice ending mid-block
    // adds only what it has left.
    const std::size_t n = std::min(count, s.size() - v.next);
    for (std::size_t i = 0; i < n; ++i) out[i] += s[v.next + i] * v.gain;
    v.next += n;
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  std::erase_if(voices_, [](const Voice& v) { return v.next >= v.samples->size(); });
}

}  // namespace eng
