#pragma once
// An error that a record's after-load step (OnAfterDeserialize) raises about
// one of its own stored fields. The reader adds `field` to the record's JSON
// path, so the log names the list that is wrong and not only its owner.
#include <string>
#include <utility>

namespace eng {

class FieldErrorInfo {
 public:
  explicit FieldErrorInfo(std::string f) : field(std::move(f)) {}
  virtual ~FieldErrorInfo() = default;
  std::string field;  // relative to the record: "valueData", "keyData[1]"
};

// Keeps the standard kind of error: FieldError<std::out_of_range> is still
// an index error to whoever calls the step directly.
template <class StdError>
class FieldError : public StdError, public FieldErrorInfo {
 public:
  FieldError(std::string fieldPath, const std::string& what) : StdError(what), FieldErrorInfo(std::move(fieldPath)) {}
};

}  // namespace eng
