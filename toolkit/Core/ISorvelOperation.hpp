#pragma once
// What every toolkit operation offers: a timed routine that performs it.
#include "engine/runtime/Routine.hpp"

namespace SorvelLibrary::Core {

class ISorvelOperation {
 public:
  virtual ~ISorvelOperation() = default;

  // A new routine, not yet started, that owns a copy of this operation for as
  // long as it runs. Operations also offer `std::move(op).Execute()`, which
  // moves the operation into the routine instead of copying it.
  virtual eng::Routine Execute() const& = 0;

 protected:
  ISorvelOperation() = default;
  ISorvelOperation(const ISorvelOperation&) = default;
  ISorvelOperation(ISorvelOperation&&) = default;
  ISorvelOperation& operator=(const ISorvelOperation&) = default;
  ISorvelOperation& operator=(ISorvelOperation&&) = default;
};

}  // namespace SorvelLibrary::Core
