#pragma once
// Base of the eased operations: holds the ease every step goes through.
#include <utility>

#include "toolkit/Core/EaseMethod.hpp"

namespace SorvelLibrary::Core {

class SorvelOperation {
 public:
  using EaseMethod = Core::EaseMethod;

 protected:
  SorvelOperation() = default;

  const EaseMethod& easeMethod() const { return m_easeMethod; }
  void setEaseMethod(EaseMethod ease) { m_easeMethod = std::move(ease); }

  // The ease the constructors keep: the given one, or EaseLinear when none.
  static EaseMethod OrLinear(EaseMethod ease) { return ease ? ease : Linear(); }
  // Keeps `ease`, or EaseLinear when it is empty, without a temporary.
  void setEaseMethodOrLinear(const EaseMethod& ease) { m_easeMethod = ease ? ease : Linear(); }

 private:
  static EaseMethod Linear();
  EaseMethod m_easeMethod;
};

}  // namespace SorvelLibrary::Core
