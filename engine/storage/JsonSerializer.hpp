#pragma once
// The JSON serializer of save files: an object's stored fields (the field
// registry's list, base type first) as one compact JSON object, and the
// reverse as an overwrite that keeps the fields the text does not name.
//
// Values are written by the field codecs (engine/reflect/Reflect.hpp):
// floats' NaN and infinities as text, maps as their two lists, assets by
// path, scene objects as {"instanceID": n}, which reads back as null.
#include <string>
#include <string_view>

#include "engine/storage/Result.hpp"

namespace eng {

class Object;

class JsonSerializer {
 public:
  // Fails (EINVAL) only when a stored string is not valid UTF-8.
  static Result<std::string> ToJson(const Object& object);

  // Reads `json` completely into a scratch copy of `object` first, so that
  // `object` changes only when the whole text is good; otherwise it is left
  // as it was and the error names the JSON path of the bad value. Members
  // that are not stored fields of the type are ignored. Asset paths are
  // resolved through the current engine's asset database.
  static Status FromJsonOverwrite(std::string_view json, Object& object);
};

}  // namespace eng
